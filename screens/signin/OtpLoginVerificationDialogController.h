#pragma once
// OtpLoginVerificationDialogController: the OTP panel of a login ("OtpLoginVerificationDialog").
//
// InitDialog(mobile, isRememberMe, otp) keeps the number and the remember flag, puts the trimmed
// `otp` into the field, asks for a login OTP ("getotp", OTPType "Login"), brings the panel to the
// front and restarts the 60 s resend countdown. BtnResendOtp asks again with the number only;
// every successful "getotp" reply restarts the countdown. BtnLogin needs a 4-character OTP
// ("Invalid OTP!"), switches offline mode off, connects to the server ("Failed to Connect to
// server" when it cannot) and sends "loginuser" with {MobNo, Pin = OTP, DeviceId, DeviceToken}.
// When the RPC layer has signed the user in, the credential record {MobNo, Pin = OTP} is stored
// (the remember flag is always set by the login panel; without it the record is deleted), which
// the next start signs in with automatically, and "_Lobby" is loaded. A refusal is the RPC
// layer's toast; the panel stays. BtnBack hides the panel. Main thread only.
#include <string>

#include "screens/signin/OtpResendCountdown.h"
#include "app/DialogBase.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"

namespace ludo {

class OtpLoginVerificationDialogController final : public DialogBase {
public:
    static OtpLoginVerificationDialogController* Build(ui::Node* parent);

    void InitDialog(const std::string& mobile, bool isRememberMe, const std::string& otp);
    void HideDialog();

    static constexpr const char* kInvalidOtp = "Invalid OTP!";
    static constexpr const char* kFailedToConnect = "Failed to Connect to server";

    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnBack;
        ui::Button* btnLogin;
        ui::Button* btnResendOtp;
        ui::InputField* inputFieldOtp;
        ui::Text* txtErrorMsg;
    };
    explicit OtpLoginVerificationDialogController(const Parts& parts);

    const std::string& Mobile() const { return mobile; }
    bool IsRememberMe() const { return isRememberMe; }

protected:
    void BindButtons() override;

private:
    void RequestOtp(bool withType);
    void OnLogin();

    Parts parts_;
    OtpResendCountdown countdown_;
    std::string mobile;
    bool isRememberMe = false;
};

}  // namespace ludo
