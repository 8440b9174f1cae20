#pragma once
// Shared pieces of the sign-in screen's panels: the panel frame (an opaque screen with the logo
// and a dialog frame carrying the title and a back button), clickable switches of buttons, the
// trimmed text of a field, toasts and screen loads. Main thread only.
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Selectable.h"

namespace ludo::account_ui {

struct PanelFrame {
    ui::Node* root;   // hidden until the panel is opened
    ui::Node* panel;  // MainPanel
    ui::Button* btnBack;
};
// A panel covering the screen: `name` is the root's name.
PanelFrame AddPanelFrame(ui::Node* parent, std::string name, std::string title, ui::Vec2 panelSize,
                         ui::Vec2 panelPosition);

// The body both OTP panels share: the hint, the OTP field, the message line and the resend link.
struct OtpPanelBody {
    ui::InputField* inputFieldOtp;
    ui::Text* txtErrorMsg;
    ui::Button* btnResendOtp;
};
OtpPanelBody AddOtpPanelBody(ui::Node* panel);

// Makes a button clickable or not; a button that is not shows dimmed.
void SetClickable(ui::Button* button, bool clickable);

// The text without spaces, tabs and line ends at either end.
std::string Trimmed(std::string_view text);
// The field's text (empty for a missing field), trimmed or as typed.
std::string FieldText(const ui::InputField* field);
std::string TrimmedText(const ui::InputField* field);
void Clear(ui::InputField* field);
// Characters (code points) of a text.
int Characters(std::string_view text);

void Toast(const std::string& message);
void LoadScreen(std::string_view name);

}  // namespace ludo::account_ui
