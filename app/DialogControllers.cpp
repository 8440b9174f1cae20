/*
 * Builds the shell's modal dialogs and wires their buttons. Each Build makes a hidden frame, fills
 * a Parts record with the widgets and adds the controller to the frame's root. The info and
 * confirmation dialogs then store the caller's actions and texts when shown, while the exit dialog
 * takes its texts from language keys. BindButtons, called by DialogBase whenever the dialog is
 * enabled, connects taps to hiding the dialog and running what was stored.
 */
#include "app/DialogControllers.h"

#include "app/ApplicationManager.h"
#include "app/DialogBuilder.h"
#include "app/LocalizationManager.h"

namespace ludo {

namespace dui = dialog_ui;
using ui::Node;

namespace dialog_frames {

// The root of a dialog (hidden, full screen) with its shade and its panel.
struct DialogFrame {
    Node* root;
    Node* shade;
    Node* panel;
};

DialogFrame MakeFrame(Node* parent, std::string name, ui::Vec2 panelSize) {
    Node* root = parent->AddChild(dui::FullScreen(std::move(name)));
    // Switched off before the controller is added, so a built dialog stays hidden until one of the
    // show methods activates its root.
    root->SetActive(false);
    // The shade must be created before the panel: later siblings lie in front, so in the other
    // order it would cover the panel and take the presses meant for its buttons.
    Node* shade = dui::AddShade(root, "ImgShade")->GetNode();
    Node* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, panelSize)->GetNode();
    return {root, shade, panel};
}

// A label that shows a text of the language files each time it is shown.
ui::Text* Localised(ui::Text* text, std::string key) {
    // Returns the same text, so a creation call can be wrapped directly. The text must not be
    // null.
    text->GetNode()->AddBehaviour<LocalizationUIText>(std::move(key));
    return text;
}

}  // namespace dialog_frames

using dialog_frames::DialogFrame;
using dialog_frames::Localised;
using dialog_frames::MakeFrame;

// --- info ---------------------------------------------------------------------------------

InfoDialogController* InfoDialogController::Build(Node* parent) {
    DialogFrame f = MakeFrame(parent, "InfoDialog", {920, 820});
    Parts parts{};
    parts.mainPanel = f.panel;
    parts.txtTitle = dui::AddTitle(f.panel, "");
    // On this panel, 820 high, the icon spans y 90 to 250 and the message -170 to 90, so they meet
    // without overlapping. The button spans -365 to -235, clear of the bottom edge at -410.
    parts.imgIcon = dui::AddImage(f.panel, "ImgIcon", dui::kAlertIcon, {160, 160}, {0, 170});
    parts.txtMessage = dui::AddText(f.panel, "TxtMessage", "", 44, {780, 260}, {0, -40});
    parts.btnAction = dui::AddButton(f.panel, "BtnAction", dui::kButtonPrimary, "OK", {420, 130}, {0, -300});
    return f.root->AddBehaviour<InfoDialogController>(parts);
}

InfoDialogController::InfoDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel),
      txtTitle_(parts.txtTitle),
      txtMessage_(parts.txtMessage),
      imgIcon_(parts.imgIcon),
      btnAction_(parts.btnAction) {}

void InfoDialogController::ShowInfoDialog(std::string_view title, std::string_view message,
                                          std::string_view buttonText, std::function<void()> action,
                                          std::string_view icon) {
    // Replaces the action of an earlier call; with an empty one the button just closes the dialog.
    OnClickActionButton = std::move(action);
    InitDialog();
    if (ui::Text* caption = dui::ButtonCaption(btnAction_.Get())) caption->SetText(std::string(buttonText));
    if (ui::Text* t = txtTitle_.Get()) t->SetText(std::string(title));
    if (ui::Text* t = txtMessage_.Get()) t->SetText(std::string(message));
    if (ui::Image* image = imgIcon_.Get()) {
        // An empty path hides the picture's node but leaves its old sprite set; a later call with
        // a path shows the node again and replaces the sprite.
        image->GetNode()->SetActive(!icon.empty());
        if (!icon.empty()) image->SetSprite(std::string(icon));
    }
}

void InfoDialogController::BindButtons() {
    Bind(btnAction_.Get(), [this] {
        // Copied first: the action may show the dialog again with a new one.
        auto action = OnClickActionButton;
        // Closing starts before the action runs. The other way round, a dialog reopened by its own
        // action would be told to close straight afterwards.
        HideDialog();
        if (action) action();
    });
}

// --- confirmation -------------------------------------------------------------------------

ConfirmationDialogController* ConfirmationDialogController::Build(Node* parent) {
    DialogFrame f = MakeFrame(parent, "ConfirmationDialog", {920, 760});
    f.shade->SetName("BtnOff");  // the area around the panel closes the dialog
    // Zeroed, so a part that is not filled in stays null; Bind ignores a null button.
    Parts parts{};
    parts.mainPanel = f.panel;
    parts.btnOff = f.shade->AddBehaviour<ui::Button>();
    parts.txtTitle = dui::AddTitle(f.panel, "");
    parts.txtMessage = dui::AddText(f.panel, "TxtMessage", "", 44, {780, 340}, {0, 40});
    // The panel's corner is at (460, 380). The button spans x 344 to 456 and y 264 to 376, so it
    // sits 4 units inside both edges.
    parts.btnClose = dui::AddButton(f.panel, "BtnClose", dui::kButtonClose, "", {112, 112}, {400, 320});
    // Centres at -200 and 200 with a width of 340 leave a gap of 60 between the two buttons, from
    // x -30 to 30.
    parts.btnConfirm = dui::AddButton(f.panel, "BtnConfirm", dui::kButtonPrimary, "Yes", {340, 120}, {-200, -270});
    parts.btnCancel = dui::AddButton(f.panel, "BtnCancel", dui::kButtonDanger, "No", {340, 120}, {200, -270});
    return f.root->AddBehaviour<ConfirmationDialogController>(parts);
}

ConfirmationDialogController::ConfirmationDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel),
      txtTitle_(parts.txtTitle),
      txtMessage_(parts.txtMessage),
      btnConfirm_(parts.btnConfirm),
      btnCancel_(parts.btnCancel),
      btnClose_(parts.btnClose),
      btnOff_(parts.btnOff) {}

void ConfirmationDialogController::ShowConfirmationDialog(std::string_view title, std::string_view message,
                                                          std::string_view confirmText, std::string_view cancelText,
                                                          std::function<void()> confirmAction,
                                                          std::function<void()> cancelAction,
                                                          ui::TextAnchor /*alignment*/) {
    // Actions and texts are all replaced before ShowNow, which makes the dialog visible without an
    // animation to cover a late change.
    OnConfirmClick = std::move(confirmAction);
    OnCancelClick = std::move(cancelAction);
    if (ui::Text* t = txtTitle_.Get()) t->SetText(std::string(title));
    if (ui::Text* t = txtMessage_.Get()) {
        t->SetText(std::string(message));
        t->SetAlignment(ui::TextAnchor::MiddleCenter);
    }
    if (ui::Text* c = dui::ButtonCaption(btnConfirm_.Get())) c->SetText(std::string(confirmText));
    if (ui::Text* c = dui::ButtonCaption(btnCancel_.Get())) c->SetText(std::string(cancelText));
    ShowNow();
}

// The action arrives as a copy, so it may show this dialog again and overwrite the stored actions
// while it is still running. Hiding comes first for the same reason: a dialog reopened by the
// action stays up.
void ConfirmationDialogController::Close(std::function<void()> action) {
    HideNow();
    if (action) action();
}

void ConfirmationDialogController::BindButtons() {
    // The stored action is read at the tap, not at binding, so a call that changes it while the
    // dialog is already visible still takes effect.
    Bind(btnConfirm_.Get(), [this] { Close(OnConfirmClick); });
    Bind(btnCancel_.Get(), [this] { Close(OnCancelClick); });
    Bind(btnClose_.Get(), [this] { Close({}); });
    Bind(btnOff_.Get(), [this] { Close({}); });
}

// --- exit ---------------------------------------------------------------------------------

ExitGameDialogController* ExitGameDialogController::Build(Node* parent) {
    DialogFrame f = MakeFrame(parent, "ExitGameDialog", {920, 700});
    Localised(dui::AddTitle(f.panel, ""), "exit_title");
    Localised(dui::AddText(f.panel, "TxtMessage", "", 46, {780, 260}, {0, 40}), "exit_message");
    Parts parts{};
    parts.mainPanel = f.panel;
    parts.btnConfirm = dui::AddButton(f.panel, "BtnConfirm", dui::kButtonPrimary, "Yes", {340, 120}, {-200, -240});
    parts.btnCancel = dui::AddButton(f.panel, "BtnCancel", dui::kButtonDanger, "No", {340, 120}, {200, -240});
    // ButtonCaption finds a text here only because both buttons were built with a caption. An
    // empty caption would create none, and Localised would be handed null.
    Localised(dui::ButtonCaption(parts.btnConfirm), "exit_confirm");
    Localised(dui::ButtonCaption(parts.btnCancel), "exit_cancel");
    return f.root->AddBehaviour<ExitGameDialogController>(parts);
}

ExitGameDialogController::ExitGameDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel), btnConfirm_(parts.btnConfirm), btnCancel_(parts.btnCancel) {}

void ExitGameDialogController::BindButtons() {
    Bind(btnConfirm_.Get(), [this] {
        ApplicationManager::Quit();
    });
    Bind(btnCancel_.Get(), [this] { HideDialog(); });
}

}  // namespace ludo
