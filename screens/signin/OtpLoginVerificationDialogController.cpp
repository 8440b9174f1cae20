/*
 * Runs a login by one-time code, from the request for the code to the loaded lobby. InitDialog
 * stores the number and asks for a code, and the reply to that request starts the countdown that
 * governs the resend button. OnLogin then checks the typed code, connects, and sends the login
 * from inside the connect callback, so each step waits for the one before it. The stored number
 * serves both the code requests and the login itself.
 */
#include "screens/signin/OtpLoginVerificationDialogController.h"

#include "screens/signin/AccountPanels.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/DialogHelpers.h"
#include "app/PreferenceManager.h"
#include "net/RpcController.h"
#include "net/ServerManager.h"
#include "platform/time/Log.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using namespace account_ui;

// The behaviour sits on the frame's root while mainPanel is the inner panel, so GetNode() in
// InitDialog and HideDialog reorders the whole dialog among its siblings.
OtpLoginVerificationDialogController* OtpLoginVerificationDialogController::Build(ui::Node* parent) {
    PanelFrame f = AddPanelFrame(parent, "OtpLoginVerificationDialog", "Verify OTP", {960, 860}, {0, -80});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = f.btnBack;
    OtpPanelBody body = AddOtpPanelBody(f.panel);
    p.inputFieldOtp = body.inputFieldOtp;
    p.txtErrorMsg = body.txtErrorMsg;
    p.btnResendOtp = body.btnResendOtp;
    p.btnLogin = dui::AddButton(f.panel, "BtnLogin", dui::kButtonPrimary, "LOGIN", {640, 136}, {0, -270});
    return f.root->AddBehaviour<OtpLoginVerificationDialogController>(p);
}

OtpLoginVerificationDialogController::OtpLoginVerificationDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel), parts_(parts), countdown_(parts.txtErrorMsg, parts.btnResendOtp) {}

void OtpLoginVerificationDialogController::InitDialog(const std::string& mobileNo, bool rememberMe,
                                                      const std::string& otp) {
    mobile = mobileNo;
    isRememberMe = rememberMe;
    if (parts_.inputFieldOtp) parts_.inputFieldOtp->SetTextWithoutNotify(Trimmed(otp));
    // "OTP sent successfully!" and the countdown wait for the server's success (RequestOtp's
    // reply); until then, or when no answer comes, the panel offers to send it again.
    countdown_.Clear(*this);
    // A timer left from an earlier opening would otherwise fire during this one and offer the
    // resend too early.
    CancelInvoke("OfferResend");
    // Fallback for a request that gets no answer. If a reply has already started the countdown,
    // the IsRunning test leaves it alone; otherwise the button, locked by Clear, becomes clickable
    // again.
    Invoke("OfferResend", ServerManagerText::ConnectTimeoutSeconds, [this] {
        if (!countdown_.IsRunning(*this)) countdown_.OfferResend();
    });
    RequestOtp(/*withType=*/true);
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    ShowNow();
}

void OtpLoginVerificationDialogController::HideDialog() {
    if (ui::Node* root = GetNode()) root->SetAsFirstSibling();
    HideNow();
}

void OtpLoginVerificationDialogController::RequestOtp(bool withType) {
    auto* rpc = RpcController::Instance();
    if (!rpc) {
        LogLine("otp login: no RPC controller");
        return;
    }
    OtpReqModel request;
    request.MobNo = Trimmed(mobile);
    if (withType) request.OTPType = "Login";
    // The reply can arrive after the panel is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    const ui::Ref<OtpLoginVerificationDialogController> self(this);
    rpc->GetOtp(request, [self](const OtpResModel&) {
        // A reply that comes after the user went back must not start a countdown on a hidden
        // panel.
        if (self && self->IsShown()) self->countdown_.Restart(*self.Get());
    });
}

void OtpLoginVerificationDialogController::OnLogin() {
    const std::string otp = FieldText(parts_.inputFieldOtp);
    // Checked before any network work: "123" counts 3 characters, so the toast appears and neither
    // the offline mode nor the connection is touched.
    if (otp.empty() || Characters(otp) != 4) {
        Toast(kInvalidOtp);
        return;
    }
    LoginReqModel request;
    request.MobNo = Trimmed(mobile);
    request.Pin = Trimmed(otp);
    request.DeviceId = ApplicationManager::GetDeviceId();
    request.DeviceToken = PreferenceManager::GetFcmToken();
    // A guest session leaves offline mode on, so it is ended before connecting. It stays off
    // whether or not the connection succeeds.
    if (ApplicationManager::IsOfflineMode()) ApplicationManager::SetOfflineMode(false);
    auto* server = ServerManager::Instance();
    if (!server) {
        Toast(kFailedToConnect);
        return;
    }
    // Copied so that the callbacks below capture values and not the panel; the login can then
    // finish even if the panel is hidden or destroyed meanwhile.
    const bool remember = isRememberMe;
    server->Connect(
        [request, remember] {
            auto* rpc = RpcController::Instance();
            if (!rpc) return;
            rpc->LoginUser(
                request,
                [request, remember](const UserProfileModel&) {
                    // Stored credentials change after a successful login, so a refused code leaves
                    // an earlier record as it was. The code is saved in the Pin field, just as it
                    // was sent.
                    if (remember) {
                        LoginReqModel credentials;
                        credentials.MobNo = request.MobNo;
                        credentials.Pin = request.Pin;
                        // A failed save is logged and does not stop the login; the lobby loads all
                        // the same.
                        if (auto saved = PreferenceManager::SaveLoginCred(credentials); !saved)
                            LogLine("otp login: the credentials were not stored: " + saved.error());
                    } else {
                        PreferenceManager::ClearLoginCred();
                    }
                    LoadScreen(Constant::SCENE_LOBBY);
                },
                [] {});  // the refusal's message is the RPC layer's toast; the panel stays
        },
        [](const std::string& error) {
            LogLine("otp login: " + error);
            Toast(kFailedToConnect);
        });
}

void OtpLoginVerificationDialogController::BindButtons() {
    Bind(parts_.btnBack, [this] { HideDialog(); });
    Bind(parts_.btnResendOtp, [this] { RequestOtp(/*withType=*/false); });
    Bind(parts_.btnLogin, [this] { OnLogin(); });
}

}  // namespace ludo
