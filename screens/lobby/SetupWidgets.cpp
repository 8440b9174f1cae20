// The shared widgets of the lobby's set-up dialogs.
#include "screens/lobby/SetupWidgets.h"

#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

// Starts hidden before its children are added, so a half-built dialog is not on screen. The shade
// is added before the panel, which puts it behind. The caller fills `panel` and shows or hides the
// dialog through `root`.
SetupFrame MakeSetupFrame(Node* parent, std::string name, std::string title, Vec2 panelSize) {
    Node* root = parent->AddChild(dui::FullScreen(std::move(name)));
    root->SetActive(false);
    dui::AddShade(root, "ImgShade");
    Node* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, panelSize)->GetNode();
    dui::AddTitle(panel, std::move(title));
    return {root, panel};
}

// The offsets count from the panel's centre: a 960 x 1200 panel has half sizes 480 and 600, so the
// button's centre lands at (-410, 510), near the top left corner.
ui::Button* AddSetupBack(Node* panel) {
    const Vec2 half = panel->SizeDelta() / 2;
    return sui::AddIconButton(panel, "BtnBack", sui::kButtonBack, {-half.x + 70, half.y - 90}, 112);
}

// A pill option of a one-of-n choice: grey when off, blue with its caption when on.
ui::Toggle* AddSetupOption(Node* parent, std::string name, std::string caption, Vec2 size, Vec2 position,
                      ui::ToggleGroup* group) {
    ui::Image* off = dui::AddImage(parent, std::move(name), sui::kButtonDisabled, size, position);
    Node* n = off->GetNode();
    ui::Image* on = dui::AddImage(n, "ImgOn", sui::kButtonSecondary, size);
    // Taps have to fall through to the grey image below, whose node carries the toggle.
    on->SetRaycastTarget(false);
    ui::Text* text = dui::AddText(n, "TxtLabel", std::move(caption), 42, size - Vec2{40, 24}, {0, 4});
    text->SetBold(true);
    text->SetBestFit(true, 26, 42);
    auto* toggle = n->AddBehaviour<ui::Toggle>();
    // The toggle switches just the blue layer; the grey image under it stays.
    toggle->SetGraphic(on->GetNode());
    toggle->SetGroup(group);
    return toggle;
}

// A panel-wide row; its group is what AddSetupOption takes as `group`.
ui::ToggleGroup* AddSetupGroup(Node* panel, std::string name, float y) {
    Node* row = dui::AddNode(panel, std::move(name), {panel->SizeDelta().x, 130}, {0, y});
    return row->AddBehaviour<ui::ToggleGroup>();
}

ui::Text* AddSetupLabel(Node* panel, std::string name, std::string text, float y) {
    ui::Text* label = dui::AddText(panel, std::move(name), std::move(text), 44, {820, 70}, {0, y}, sui::kGold);
    label->SetBold(true);
    return label;
}

}  // namespace ludo
