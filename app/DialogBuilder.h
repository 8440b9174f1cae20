#pragma once
// DialogBuilder: small helpers that build the shell's dialog node trees in code. Sizes and
// positions are design units of the 1080 x 1920 canvas; a position is the node's centre relative
// to its parent's centre (anchors and pivot at the middle) unless the helper says otherwise.
// Sprites are resource paths under assets/pictures ("UI/Dialog/dialog_frame").
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Selectable.h"

namespace ludo::dialog_ui {

// Pictures of the shell's dialogs (see assets/README.md).
inline constexpr std::string_view kDialogFrame = "UI/Dialog/dialog_frame";
inline constexpr std::string_view kTitleRibbon = "UI/Dialog/title_ribbon";
inline constexpr std::string_view kToastBackground = "UI/Dialog/toast_bg";
inline constexpr std::string_view kSpinner = "UI/Dialog/loader_spinner";
inline constexpr std::string_view kAlertIcon = "UI/Dialog/alert_icon";
inline constexpr std::string_view kNetworkIcon = "UI/Dialog/network_icon";
inline constexpr std::string_view kAppLogo = "UI/logo";
inline constexpr std::string_view kButtonPrimary = "UI/Buttons/btn_rect_primary";
inline constexpr std::string_view kButtonDanger = "UI/Buttons/btn_rect_danger";
inline constexpr std::string_view kButtonClose = "UI/Buttons/btn_close";

// Colours of the shell's texts and shades.
inline constexpr ui::Color kShade{0, 0, 0, 0.6f};
inline constexpr ui::Color kTitleColour{1, 1, 1, 1};
inline constexpr ui::Color kMessageColour{1, 1, 1, 1};  // on the violet dialog frame

// A detached node covering its parent (anchors at the corners).
std::unique_ptr<ui::Node> FullScreen(std::string name);

// A child of `parent` of `size`, centred at `position`.
ui::Node* AddNode(ui::Node* parent, std::string name, ui::Vec2 size, ui::Vec2 position = {});
ui::Image* AddImage(ui::Node* parent, std::string name, std::string_view sprite, ui::Vec2 size,
                    ui::Vec2 position = {});
ui::Text* AddText(ui::Node* parent, std::string name, std::string content, int fontSize, ui::Vec2 size,
                  ui::Vec2 position = {}, ui::Color colour = kMessageColour);
// A full-size shade that takes every press behind the dialog.
ui::Image* AddShade(ui::Node* parent, std::string name, ui::Color colour = kShade);
// A button picture with its caption as the child "Txt" + name without its "Btn" prefix
// ("BtnConfirm" -> "TxtConfirm"); an empty caption adds no text.
ui::Button* AddButton(ui::Node* parent, std::string name, std::string_view sprite, std::string caption,
                      ui::Vec2 size, ui::Vec2 position = {});
// The caption of a button made by AddButton, or null.
ui::Text* ButtonCaption(const ui::Button* button);
// The title ribbon at the top of a dialog panel, with its text TxtTitle.
ui::Text* AddTitle(ui::Node* panel, std::string title);

}  // namespace ludo::dialog_ui
