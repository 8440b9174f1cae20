#pragma once
// The widgets the lobby's set-up dialogs share: the dialog frame with its title and back
// button, one-of-n pill options in a toggle group, and the section labels. Main thread only.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Selectable.h"

namespace ludo {

struct SetupFrame {
    ui::Node* root;   // the dialog (hidden), full screen with a shade
    ui::Node* panel;  // its MainPanel with the title
};

SetupFrame MakeSetupFrame(ui::Node* parent, std::string name, std::string title, ui::Vec2 panelSize);
ui::Button* AddSetupBack(ui::Node* panel);
// A pill option of a one-of-n choice: grey when off, blue with its caption when on.
ui::Toggle* AddSetupOption(ui::Node* parent, std::string name, std::string caption, ui::Vec2 size,
                           ui::Vec2 position, ui::ToggleGroup* group);
ui::ToggleGroup* AddSetupGroup(ui::Node* panel, std::string name, float y);
ui::Text* AddSetupLabel(ui::Node* panel, std::string name, std::string text, float y);

}  // namespace ludo
