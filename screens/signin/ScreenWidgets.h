#pragma once
// ScreenWidgets: builders for the client screens' node trees (sign-in, lobby, set-up dialogs),
// on top of the dialog builders of the app shell. Sizes and positions are design units of the
// 1080 x 1920 portrait canvas; a position is the node's centre relative to its parent's centre.
// Sprites are resource paths under assets/pictures. Texts never take presses.
#include <string>
#include <string_view>

#include "app/DialogBuilder.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Selectable.h"

namespace ludo::screen_ui {

// Pictures shared by the client screens (see assets/README.md).
inline constexpr std::string_view kInputField = "UI/Dialog/input_field";
inline constexpr std::string_view kPanelDark = "UI/Dialog/panel_bg";
inline constexpr std::string_view kCheckOn = "UI/Buttons/checkbox_on";
inline constexpr std::string_view kCheckOff = "UI/Buttons/checkbox_off";
inline constexpr std::string_view kButtonSecondary = "UI/Buttons/btn_rect_secondary";
inline constexpr std::string_view kButtonPurple = "UI/Buttons/btn_rect_purple";
inline constexpr std::string_view kButtonWarning = "UI/Buttons/btn_rect_warning";
inline constexpr std::string_view kButtonDisabled = "UI/Buttons/btn_rect_disabled";
inline constexpr std::string_view kButtonBack = "UI/Buttons/btn_back";

// Text colours on the violet art.
inline constexpr ui::Color kGold{1.0f, 0.784f, 0.239f, 1};      // #FFC83D
inline constexpr ui::Color kSoftWhite{0.90f, 0.87f, 1.0f, 1};   // secondary lines
inline constexpr ui::Color kInk{0.106f, 0.063f, 0.212f, 1};     // #1B1036, text in light fields

// DesignFrame: fits a screen's 1080 x 1920 design to whatever canvas the scale manager gives
// (its table factor makes the canvas larger than the design): the node is scaled so that the
// design's width fills the canvas (or its height, on a canvas wider than 9:16), and it grows in
// the other direction to cover the canvas, so nodes anchored to its edges sit at the screen's
// edges. It checks the canvas every frame (a compare; it refits only on a change).
class DesignFrame final : public ui::Behaviour {
public:
    static constexpr ui::Vec2 kDesign{1080, 1920};
    void Fit();

protected:
    void OnEnable() override { Fit(); }
    void Update() override { Fit(); }

private:
    ui::Vec2 fittedFor_{-1, -1};
};

// A node "Content" covering the screen through a DesignFrame; build the screen under it.
ui::Node* AddDesignFrame(ui::Node* root);

// A picture covering the whole screen, behind everything else; it takes no presses.
ui::Image* AddBackground(ui::Node* root, std::string_view sprite);

// A one-line text field on the field picture, with its shown text "Text" and its placeholder
// "Placeholder" (both children).
ui::InputField* AddInputField(ui::Node* parent, std::string name, std::string placeholder, ui::ContentType type,
                              int characterLimit, ui::Vec2 size, ui::Vec2 position);

// A check box with its label to the right; the tick shows while the toggle is on.
ui::Toggle* AddCheckBox(ui::Node* parent, std::string name, std::string label, ui::Vec2 position,
                        float labelWidth = 560, int fontSize = 38);

// A text that acts as a button (links such as "Forgot PIN?"): an invisible press area with the
// caption "Txt" + name without "Btn".
ui::Button* AddLinkButton(ui::Node* parent, std::string name, std::string caption, int fontSize, ui::Vec2 size,
                          ui::Vec2 position, ui::Color colour = kGold);

// A round icon button (112 x 112 art) drawn at `size`.
ui::Button* AddIconButton(ui::Node* parent, std::string name, std::string_view sprite, ui::Vec2 position,
                          float size = 124);

// A bold label with a soft shadow line under it, as the screens' headings use.
ui::Text* AddHeading(ui::Node* parent, std::string name, std::string content, int fontSize, ui::Vec2 size,
                     ui::Vec2 position, ui::Color colour = dialog_ui::kTitleColour);

}  // namespace ludo::screen_ui
