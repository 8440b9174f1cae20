#pragma once
// LoginDialogController: the login panel of the "_Login" screen. The panel is shown whenever the
// screen is loaded and never hidden, so its showing steps run once per visit: the lobby's notice
// flag is set, the stored credentials and profile and the gift list are cleared, the loader is
// hidden, the mobile-number and PIN fields are emptied, the version text is set, the handlers
// are attached and the connectivity check runs.
//
// The connectivity check (ValidateInternetConnection, also the first step of the login, register
// and forgotten-PIN buttons) offers offline play when the device has no network: the
// confirmation "No Internet" whose "Yes" signs in a guest (a fresh profile, offline mode on,
// "_Lobby"). BtnGuest does the same at once, for a person whose network is up but whose back end
// cannot be reached. The other buttons open the linked panels (SetLinks: OTP login, registration,
// forgotten PIN) and run the Google sign-up (GoogleSignUp); a hook below, when set, takes the
// place of its panel (tools and tests). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class ForgotPasswordDialogController;
class OtpLoginVerificationDialogController;
class RegistrationDialogController;

class LoginDialogController final : public DialogBase {
public:
    // Builds the panel (named "LoginDialog") under `parent` and returns its controller.
    static LoginDialogController* Build(ui::Node* parent);

    // Shows the panel (it is shown already while the screen is loaded) and brings it to the front.
    void InitDialog();
    // True when the device is online; otherwise shows the "No Internet" offer and gives false.
    bool ValidateInternetConnection();
    // Stores a fresh guest profile, switches offline mode on and loads "_Lobby".
    static void PlayAsGuest();

    // Set by the start-up screen when it moves on without reaching the back end: the next showing
    // keeps the stored credentials (only the profile is cleared), so a registered user who starts
    // once without network is signed in automatically at the next start. Cleared when used.
    static inline bool KeepCredentialsOnNextShow = false;

    // The panels the buttons open (any may be null: the button then only logs).
    struct Links {
        OtpLoginVerificationDialogController* otpLogin = nullptr;
        RegistrationDialogController* registration = nullptr;
        ForgotPasswordDialogController* forgotPin = nullptr;
    };
    void SetLinks(const Links& links);

    // --- hooks that take the place of a panel or facility when set ---
    // The OTP-login panel with the trimmed mobile number, the remember flag and the OTP.
    static inline std::function<void(const std::string& mobile, bool isRememberMe, const std::string& otp)>
        OpenOtpLogin;
    static inline std::function<void()> OpenRegistration;
    static inline std::function<void()> OpenForgotPin;
    static inline std::function<void()> GoogleSignUp;

    struct Parts {
        ui::Node* mainPanel;
        ui::Text* txtAppVersion;
        ui::InputField* inputFieldMobileNo;
        ui::InputField* inputFieldPin;
        ui::Button* btnGoogle;
        ui::Button* btnLogin;
        ui::Button* btnRegister;
        ui::Button* btnForgotPin;
        ui::Button* btnContactUs;
        ui::Button* btnGuest;
        ui::Toggle* toggleRememberMe;
        ui::Toggle* toggleUserAgreement;
        ui::Button* btnPrivacyPolicy;
        ui::Button* btnUserAgreement;
    };
    explicit LoginDialogController(const Parts& parts);

    ui::Text* TxtAppVersion() const { return parts_.txtAppVersion; }

    static constexpr const char* kNoInternetTitle = "No Internet";
    static constexpr const char* kNoInternetMessage = "Please proceed to play offline game!";
    static constexpr const char* kInvalidMobileOrPin = "Invalid Mobile No. or PIN!";
    static constexpr const char* kAgreeToTerms = "Please agree to the terms and conditions before Registering!";

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void RunShowingSteps();
    void OnLogin();
    static void OpenLink(const std::string& url);

    Parts parts_;
    ui::Ref<OtpLoginVerificationDialogController> otpLogin_;
    ui::Ref<RegistrationDialogController> registration_;
    ui::Ref<ForgotPasswordDialogController> forgotPin_;
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> toggleBindings_;
    ListenerId internetListener_ = 0;
};

}  // namespace ludo
