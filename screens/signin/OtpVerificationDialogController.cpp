/*
 * Finishes a registration by checking the typed code and sending the stored request. InitDialog
 * receives the request filled in by the registration panel; OnResend reads the number, name and
 * PIN from it, and OnSignup adds the code to it and sends it. The user's entries therefore have to
 * be complete before this panel opens, since nothing here asks for them again.
 */
#include "screens/signin/OtpVerificationDialogController.h"

#include "screens/signin/AccountPanels.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/Constant.h"
#include "app/DialogHelpers.h"
#include "net/RpcController.h"
#include "platform/time/Log.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using namespace account_ui;

OtpVerificationDialogController* OtpVerificationDialogController::Build(ui::Node* parent) {
    PanelFrame f = AddPanelFrame(parent, "OtpVerificationDialog", "Verify OTP", {960, 860}, {0, -80});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = f.btnBack;
    OtpPanelBody body = AddOtpPanelBody(f.panel);
    p.inputFieldOtp = body.inputFieldOtp;
    p.txtErrorMsg = body.txtErrorMsg;
    p.btnResendOtp = body.btnResendOtp;
    p.btnSignup = dui::AddButton(f.panel, "BtnSignup", dui::kButtonPrimary, "SIGN UP", {640, 136}, {0, -270});
    return f.root->AddBehaviour<OtpVerificationDialogController>(p);
}

OtpVerificationDialogController::OtpVerificationDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel), parts_(parts), countdown_(parts.txtErrorMsg, parts.btnResendOtp) {}

// The request is copied, so later changes in the registration panel do not reach it.
void OtpVerificationDialogController::InitDialog(const RegisterReqModel& registerReqModel) {
    registerReqModel_ = registerReqModel;
    Clear(parts_.inputFieldOtp);
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    ShowNow();
    // The countdown starts without waiting for a reply, unlike in the login panel, because the
    // registration panel opens this one from a successful "getotp" reply: the first code has
    // already been requested.
    countdown_.Restart(*this);
}

void OtpVerificationDialogController::HideDialog() {
    if (ui::Node* root = GetNode()) root->SetAsFirstSibling();
    HideNow();
}

void OtpVerificationDialogController::OnResend() {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    OtpReqModel request;
    request.MobNo = registerReqModel_.MobNo;
    request.UName = registerReqModel_.UName;
    request.PIN = registerReqModel_.PIN;
    request.OTPType = "Reg";
    // The Ref guards against a reply that outlives the panel, and the IsShown test against one
    // that arrives after the user went back.
    const ui::Ref<OtpVerificationDialogController> self(this);
    rpc->GetOtp(request, [self](const OtpResModel&) {
        if (self && self->IsShown()) self->countdown_.Restart(*self.Get());
    });
}

void OtpVerificationDialogController::OnSignup() {
    const std::string otp = FieldText(parts_.inputFieldOtp);
    if (otp.empty() || Characters(otp) != 4) {
        Toast(kInvalidOtp);
        return;
    }
    auto* rpc = RpcController::Instance();
    if (!rpc) {
        LogLine("registration: no RPC controller");
        return;
    }
    // Written into the stored request, so a second try after a refusal replaces the old code and
    // keeps the other fields.
    registerReqModel_.Otp = Trimmed(otp);
    // The callback captures nothing from the panel, so the lobby loads even if the panel has been
    // hidden by then. This method does nothing on a refusal, so the panel stays open for another
    // try.
    rpc->RegisterUser(registerReqModel_, [](const UserProfileModel&) { LoadScreen(Constant::SCENE_LOBBY); });
}

void OtpVerificationDialogController::BindButtons() {
    Bind(parts_.btnBack, [this] { HideDialog(); });
    Bind(parts_.btnResendOtp, [this] { OnResend(); });
    Bind(parts_.btnSignup, [this] { OnSignup(); });
}

}  // namespace ludo
