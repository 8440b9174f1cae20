/*
 * Asks the server to send a new PIN for a registered mobile number. The panel covers the login
 * screen from the shared frame, empties its field whenever it is shown or hidden, and closes as
 * soon as a well-formed number has been handed over, without waiting for the reply. Opening and
 * closing also move it to the front or the back of its siblings.
 */
#include "screens/signin/ForgotPasswordDialogController.h"

#include "screens/signin/AccountPanels.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/ApplicationManager.h"
#include "net/RpcController.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using namespace account_ui;

ForgotPasswordDialogController* ForgotPasswordDialogController::Build(ui::Node* parent) {
    PanelFrame f = AddPanelFrame(parent, "ForgotPasswordDialog", "Forgot PIN", {960, 760}, {0, -60});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = f.btnBack;
    dui::AddText(f.panel, "TxtInfo", "Enter your registered mobile number to get a new PIN", 40, {800, 120},
                 {0, 190});
    p.inputFieldMobileNo = sui::AddInputField(f.panel, "InputFieldMobileNo", "Mobile Number",
                                              ui::ContentType::PhoneDigits, 10, {800, 124}, {0, 30});
    p.btnSend = dui::AddButton(f.panel, "BtnSend", dui::kButtonPrimary, "SEND", {640, 136}, {0, -170});
    // Belongs to the root, not the panel, so it stands below the dialog frame: the panel's lower
    // edge is at -60 - 380 = -440, this line at -880.
    p.txtAppVersion = dui::AddText(f.root, "TxtAppVersion", "", 34, {600, 60}, {0, -880}, sui::kSoftWhite);
    return f.root->AddBehaviour<ForgotPasswordDialogController>(p);
}

ForgotPasswordDialogController::ForgotPasswordDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel), parts_(parts) {}

void ForgotPasswordDialogController::InitDialog() {
    // Siblings added later lie on top, so the panel goes last in order to cover the login panel.
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    ShowNow();
}

void ForgotPasswordDialogController::HideDialog() {
    if (ui::Node* root = GetNode()) root->SetAsFirstSibling();
    HideNow();
}

void ForgotPasswordDialogController::OnEnable() {
    // Runs before the base class attaches the handlers, so the panel starts from an empty field.
    Clear(parts_.inputFieldMobileNo);
    if (parts_.txtAppVersion) parts_.txtAppVersion->SetText(ApplicationManager::GetAppVersion());
    DialogBase::OnEnable();
}

void ForgotPasswordDialogController::OnDisable() {
    Clear(parts_.inputFieldMobileNo);
    DialogBase::OnDisable();
}

void ForgotPasswordDialogController::OnSend() {
    const std::string mobile = FieldText(parts_.inputFieldMobileNo);
    // Ten code points are required; nine digits, for example, bring the toast and leave the panel
    // open for a correction.
    if (mobile.empty() || Characters(mobile) != 10) {
        Toast(kInvalidMobile);
        return;
    }
    // The empty second argument means this panel does nothing with the reply. Without an RPC
    // controller no request is sent, yet the panel still closes.
    if (auto* rpc = RpcController::Instance()) rpc->RetrievePin({Trimmed(mobile)}, {});
    HideDialog();
}

void ForgotPasswordDialogController::BindButtons() {
    Bind(parts_.btnBack, [this] { HideDialog(); });
    Bind(parts_.btnSend, [this] { OnSend(); });
}

}  // namespace ludo
