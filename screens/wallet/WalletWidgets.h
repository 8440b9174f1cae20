#pragma once
// Builders shared by the money dialogs' node trees: the sliding frame with its close buttons,
// labelled lines, method toggles and text lines of a row. Design units of the 1080 x 1920 canvas.
#include <string>
#include <string_view>

#include "screens/signin/ScreenWidgets.h"

namespace ludo::wallet_ui {

struct Frame {
    ui::Node* root;   // the dialog (hidden)
    ui::Node* panel;  // MainPanel
    ui::Button* btnOff;    // the shade around the panel: a tap there closes
    ui::Button* btnClose;  // the close button in the panel's corner
};
Frame MakeFrame(ui::Node* parent, std::string name, std::string title, ui::Vec2 panelSize);

// A text of one line, left-aligned unless `centred`.
ui::Text* AddLine(ui::Node* parent, std::string name, std::string text, int fontSize, ui::Vec2 size, ui::Vec2 position,
                  ui::Color colour = dialog_ui::kMessageColour, bool centred = false);

// A one-of-n option: grey when off, blue with its caption when on.
ui::Toggle* AddOption(ui::Node* parent, std::string name, std::string caption, ui::Vec2 size, ui::Vec2 position,
                      ui::ToggleGroup* group);

// The behaviour T of the first descendant of `row` named `name` (rows made from a template).
template <class T>
T* FindPart(const ui::Node* row, std::string_view name) {
    ui::Node* n = row ? row->FindInChildren(name) : nullptr;
    return n ? n->GetBehaviour<T>() : nullptr;
}

}  // namespace ludo::wallet_ui
