#pragma once
// RegistrationDialogController: the registration panel ("RegistrationDialog").
//
// Shown: the user name, mobile number and PIN fields start empty (the referral code keeps its
// text), BtnGetOtp is not clickable, the version text is set and the handlers are attached.
//   - every change of the user name runs FilterUserName (core/text) on it;
//   - emptying the referral field makes BtnGetOtp not clickable; ending its edit with more than
//     2 characters sends "validatereferral" with the trimmed code: a confirmed code makes
//     BtnGetOtp clickable, a refused one shows the server's message and keeps it disabled;
//   - BtnGetOtp (no click sound): "All fields are mandatory!" without mobile number or user name,
//     "Please agree to the terms and conditions before Registering!" without the agreement,
//     "Invalid Mobile No.!" unless the number has 10 characters; then "getotp" with MobNo, UName,
//     PIN and ReferralCode (trimmed, no OTPType); a successful reply opens the registration OTP
//     panel with the pending RegisterReqModel;
//   - BtnBack hides the panel; BtnLoginNow brings the login panel to the front; the two link
//     buttons open the contact data's PrivacyPolicyUrl and TermsUrl.
// Hidden: the user name, mobile number and PIN fields are emptied. The filtered name is written
// back when a blocked word was taken out (not for the bare trimming, which would eat the space
// between two typed names; the name is sent trimmed). Main thread only.
#include <vector>

#include "app/DialogBase.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class LoginDialogController;
class OtpVerificationDialogController;

class RegistrationDialogController final : public DialogBase {
public:
    static RegistrationDialogController* Build(ui::Node* parent);

    void InitDialog();
    void HideDialog();
    void SetLinks(LoginDialogController* login, OtpVerificationDialogController* otp);

    static constexpr const char* kAllFieldsMandatory = "All fields are mandatory!";
    static constexpr const char* kAgreeToTerms = "Please agree to the terms and conditions before Registering!";
    static constexpr const char* kInvalidMobile = "Invalid Mobile No.!";

    struct Parts {
        ui::Node* mainPanel;
        ui::Text* txtAppVersion;
        ui::Button* btnBack;
        ui::InputField* inputFieldUsername;
        ui::InputField* inputFieldMobileNo;
        ui::InputField* inputFieldPin;
        ui::InputField* inputFieldReferral;
        ui::Button* btnGetOtp;
        ui::Button* btnLoginNow;
        ui::Toggle* toggleUserAgreement;
        ui::Button* btnPrivacyPolicy;
        ui::Button* btnUserAgreement;
    };
    explicit RegistrationDialogController(const Parts& parts);

    ui::Button* BtnGetOtp() const { return parts_.btnGetOtp; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void OnUserNameChanged(const std::string& text);
    void OnReferralChanged(const std::string& text);
    void OnReferralEndEdit(const std::string& text);
    void OnGetOtp();
    void ClearFields();

    Parts parts_;
    ui::Ref<LoginDialogController> login_;
    ui::Ref<OtpVerificationDialogController> otp_;
    std::string privacyPolicyUrl_;
    std::string termsUrl_;
    std::vector<std::function<void()>> unbind_;
};

}  // namespace ludo
