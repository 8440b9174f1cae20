#pragma once
// OtpVerificationDialogController: the OTP panel of a registration ("OtpVerificationDialog").
//
// InitDialog(registerReqModel) keeps the pending registration, empties the OTP field, brings the
// panel to the front and restarts the 60 s resend countdown. BtnResendOtp asks for a new code
// ("getotp" with MobNo, UName, PIN and OTPType "Reg"); a successful reply restarts the countdown.
// BtnSignup needs a 4-character OTP ("Invalid OTP!"), puts it into the request and sends
// "registeruser"; once the RPC layer has signed the new user in, "_Lobby" is loaded. No credential
// record is stored, so the next start asks for a login again. BtnBack hides the panel.
// Main thread only.
#include "screens/signin/OtpResendCountdown.h"
#include "app/DialogBase.h"
#include "core/wire/RpcAccountRecords.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"

namespace ludo {

class OtpVerificationDialogController final : public DialogBase {
public:
    static OtpVerificationDialogController* Build(ui::Node* parent);

    void InitDialog(const RegisterReqModel& registerReqModel);
    void HideDialog();

    static constexpr const char* kInvalidOtp = "Invalid OTP!";

    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnBack;
        ui::Button* btnSignup;
        ui::Button* btnResendOtp;
        ui::InputField* inputFieldOtp;
        ui::Text* txtErrorMsg;
    };
    explicit OtpVerificationDialogController(const Parts& parts);

    const RegisterReqModel& PendingRequest() const { return registerReqModel_; }

protected:
    void BindButtons() override;

private:
    void OnResend();
    void OnSignup();

    Parts parts_;
    OtpResendCountdown countdown_;
    RegisterReqModel registerReqModel_;
};

}  // namespace ludo
