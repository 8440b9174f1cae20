/*
 * Builds the parts the sign-in panels have in common and gives their controllers small helpers for
 * reading fields, dimming buttons, showing toasts and changing screens. A panel's Build first
 * takes a hidden frame from here, fills it, and then attaches its controller to the frame's root.
 * The helpers hold no state, and where a manager or a control is absent they do nothing, return
 * empty text or write to the log.
 */
#include "screens/signin/AccountPanels.h"

#include "screens/signin/OtpResendCountdown.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/DialogHelpers.h"
#include "app/ApplicationManager.h"
#include "app/DialogBuilder.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo::account_ui {

namespace dui = dialog_ui;
namespace sui = screen_ui;

PanelFrame AddPanelFrame(ui::Node* parent, std::string name, std::string title, ui::Vec2 panelSize,
                         ui::Vec2 panelPosition) {
    ui::Node* root = parent->AddChild(dui::FullScreen(std::move(name)));
    root->SetActive(false);
    // Opaque, so the panel underneath neither shows nor takes taps.
    sui::AddBackground(root, "UI/Backgrounds/login_bg")->SetRaycastTarget(true);
    dui::AddImage(root, "ImgLogo", dui::kAppLogo, {640, 448}, {0, 690})->SetRaycastTarget(false);
    // Position and size are the caller's; the logo above keeps its place whatever the panel's
    // size.
    ui::Node* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, panelSize, panelPosition)->GetNode();
    dui::AddTitle(panel, std::move(title));
    const ui::Vec2 half = panelSize / 2;
    // Placed from the panel's centre: for a 960 x 760 panel the halves are 480 and 380, so the
    // button sits at (-410, 290).
    ui::Button* back = sui::AddIconButton(panel, "BtnBack", sui::kButtonBack, {-half.x + 70, half.y - 90}, 112);
    return {root, panel, back};
}

void SetClickable(ui::Button* button, bool clickable) {
    if (!button) return;
    button->SetInteractable(clickable);
    // The tint replaces whatever colour the image had. A button with a colour of its own has to
    // set it again afterwards, as the change-PIN dialog does for its shade.
    if (auto* image = button->GetNode()->GetBehaviour<ui::Image>())
        image->SetColor(clickable ? ui::Color::White() : ui::Color{0.55f, 0.55f, 0.6f, 1});
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // A text of blanks alone ends here; substr would throw for a start of npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // Both ends are inclusive, hence the + 1: " 98 " has first 1 and last 2, which gives 2
    // characters, "98".
    return std::string(text.substr(first, last - first + 1));
}

std::string FieldText(const ui::InputField* field) { return field ? field->GetText() : std::string(); }
std::string TrimmedText(const ui::InputField* field) { return Trimmed(FieldText(field)); }

void Clear(ui::InputField* field) {
    // Emptied without notifying, so clearing does not count as the user's typing.
    if (field) field->SetTextWithoutNotify("");
}

// Counted in code points rather than bytes, so a length rule treats an accented letter as one
// character.
int Characters(std::string_view text) { return ui::CountCodePoints(text); }

void Toast(const std::string& message) {
    if (ApplicationManager::Instance) ApplicationManager::Instance->ShowToast(message, true);
    else LogLine("toast: " + message);
}

void LoadScreen(std::string_view name) {
    auto* screens = ScreenManager::CurrentOrNull();
    if (!screens) return;
    if (auto loaded = screens->LoadScreen(name); !loaded) LogLine("account: " + loaded.error());
}

OtpPanelBody AddOtpPanelBody(ui::Node* panel) {
    OtpPanelBody b{};
    dui::AddText(panel, "TxtOtpInfo", "Enter the 4-digit OTP sent to your mobile number", 40, {800, 120}, {0, 240});
    b.inputFieldOtp = sui::AddInputField(panel, "InputFieldOtp", "OTP", ui::ContentType::PhoneDigits, 4,
                                         {560, 124}, {0, 90});
    b.txtErrorMsg = dui::AddText(panel, "TxtErrorMsg", "", 38, {800, 70}, {0, -30});
    b.btnResendOtp = sui::AddLinkButton(panel, "BtnResendOtp", OtpResendCountdown::kResendLabel, 40, {420, 80},
                                        {0, -120});
    b.btnResendOtp->GetNode()->AddBehaviour<ButtonPopController>();
    return b;
}

}  // namespace ludo::account_ui
