/*
 * Lets the user replace the PIN: the three fields are checked on the device, then the request goes
 * out, and a successful answer closes the dialog. A listener on screen changes builds one hidden
 * dialog into the lobby, and Open finds it there through the current screen, so callers need no
 * pointer to it. Whether the change is mandatory is decided at each opening and shows in the shade
 * and the close button.
 */
#include "screens/signin/ChangePasswordDialogController.h"

#include "screens/signin/AccountPanels.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "net/RpcController.h"
#include "platform/screens/ScreenManager.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using namespace account_ui;

ChangePasswordDialogController* ChangePasswordDialogController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dui::FullScreen("ChangePasswordDialog"));
    // Hidden while it is being built, and it stays so until Open or InitDialog shows it.
    root->SetActive(false);
    Parts p{};
    ui::Image* shade = dui::AddShade(root, "BtnOff");
    // The shade doubles as a button, so a tap beside the panel can close the dialog.
    p.btnOff = shade->GetNode()->AddBehaviour<ui::Button>();
    ui::Node* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, {960, 940}, {0, 0})->GetNode();
    p.mainPanel = panel;
    dui::AddTitle(panel, "Change PIN");
    p.btnClose = dui::AddButton(panel, "BtnClose", dui::kButtonClose, "", {112, 112}, {400, 390});
    p.inputFieldCurrentPin = sui::AddInputField(panel, "InputFieldCurrentPin", "Current PIN", ui::ContentType::Pin, 6,
                                                {800, 124}, {0, 230});
    p.inputFieldNewPin =
        sui::AddInputField(panel, "InputFieldNewPin", "New PIN", ui::ContentType::Pin, 6, {800, 124}, {0, 86});
    p.inputFieldReenterNewPin = sui::AddInputField(panel, "InputFieldReenterNewPin", "Re-enter New PIN",
                                                   ui::ContentType::Pin, 6, {800, 124}, {0, -58});
    p.btnOk = dui::AddButton(panel, "BtnOk", dui::kButtonPrimary, "OK", {640, 136}, {0, -260});
    // Attached last, when `p` holds all the controls the controller works with.
    return root->AddBehaviour<ChangePasswordDialogController>(p);
}

ChangePasswordDialogController::ChangePasswordDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

ChangePasswordDialogController* ChangePasswordDialogController::Find() {
    auto* screens = ScreenManager::CurrentOrNull();
    ui::Node* root = screens ? screens->ScreenRoot() : nullptr;
    // The argument true makes the search include inactive nodes; the dialog is hidden until it is
    // opened and would be missed otherwise.
    return root ? root->GetBehaviourInChildren<ChangePasswordDialogController>(true) : nullptr;
}

// False tells the caller that nothing was opened, either because no screen is loaded or because
// the screen has no such dialog.
bool ChangePasswordDialogController::Open(bool isMandatory) {
    auto* dialog = Find();
    if (dialog) dialog->InitDialog(isMandatory);
    return dialog != nullptr;
}

void ChangePasswordDialogController::InitDialog(bool IsMandatory) {
    // Set at every opening in both directions, so a mandatory opening leaves no trace on a later
    // optional one.
    SetClickable(parts_.btnOff, !IsMandatory);
    if (parts_.btnOff) {
        // The shade keeps its own look; only its press changes.
        if (auto* image = parts_.btnOff->GetNode()->GetBehaviour<ui::Image>()) image->SetColor(dui::kShade);
    }
    // With the close button hidden and the shade not clickable, a mandatory dialog has neither of
    // its two ways to be dismissed; a successful change still closes it.
    if (parts_.btnClose) parts_.btnClose->GetNode()->SetActive(!IsMandatory);
    DialogBase::InitDialog();
}

void ChangePasswordDialogController::OnOk() {
    const std::string current = FieldText(parts_.inputFieldCurrentPin);
    const std::string next = FieldText(parts_.inputFieldNewPin);
    const std::string again = FieldText(parts_.inputFieldReenterNewPin);
    // The checks run from the general to the specific and stop at the first that fails, so the
    // user gets one message at a time.
    if (current.empty() || next.empty() || again.empty()) {
        Toast(kAllFieldsMandatory);
        return;
    }
    if (Characters(next) != 6) {
        Toast(kPinLength);
        return;
    }
    if (Trimmed(next) != Trimmed(again)) {
        Toast(kMismatch);
        return;
    }
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    ChangePinReqModel request;
    // Without a stored profile an empty one stands in, and the UserId is then empty.
    request.UserId = Trimmed(PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId);
    request.CurrentPin = Trimmed(current);
    request.NewPin = Trimmed(next);
    // The answer can come after the lobby and this dialog are gone. The Ref then tests false, so
    // the toast still shows but no dead dialog is touched.
    const ui::Ref<ChangePasswordDialogController> self(this);
    rpc->ChangePassword(request, [self](const ChangePinResModel&) {
        Toast(kChanged);
        if (self) self->HideDialog();
    });
}

void ChangePasswordDialogController::BindButtons() {
    Bind(parts_.btnOk, [this] { OnOk(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
    Bind(parts_.btnOff, [this] { HideDialog(); });
}

void InstallAccountDialogs(ScreenManager& screens) {
    // The listener keeps a reference to `screens`, which therefore has to outlive it. It reacts to
    // changes only: a lobby already loaded at the time of the call gets no dialog from it.
    screens.onScreenChanged.AddListener([&screens](const std::string&, const std::string& now) {
        if (now != Constant::SCENE_LOBBY) return;
        ui::Node* root = screens.ScreenRoot();
        // A lobby that already has the dialog, hidden or not, does not get a second one.
        if (!root || root->GetBehaviourInChildren<ChangePasswordDialogController>(true)) return;
        // In the lobby's design frame when it has one, so the dialog fits the canvas as the
        // lobby does.
        ui::Node* parent = root;
        // Only direct children are looked at; with several design frames the last one is taken,
        // and with none the screen root stays the parent.
        for (int i = 0; i < root->ChildCount(); ++i)
            if (root->Child(i)->GetBehaviour<screen_ui::DesignFrame>()) parent = root->Child(i);
        ChangePasswordDialogController::Build(parent);
    });
}

}  // namespace ludo
