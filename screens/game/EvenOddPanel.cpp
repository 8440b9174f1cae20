/*
 * Fills two nodes of the game screen with switches and hands the created widgets to the match
 * controller through its public fields. Both parts share AddSwitch, which puts a toggle on the off
 * picture and lets it drive the on picture lying above. The two nodes are tested separately, so a
 * missing one leaves its own controller fields untouched and the other part is still built.
 */
#include "screens/game/EvenOddPanel.h"

#include "app/DialogBuilder.h"
#include "game/LGameController.h"
#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

namespace {

// A switch with its caption: the off picture, the on picture over it while on.
ui::Toggle* AddSwitch(Node* parent, std::string name, std::string caption, Vec2 position, ui::ToggleGroup* group) {
    ui::Image* off = dui::AddImage(parent, std::move(name), "UI/Buttons/toggle_off", {120, 64}, position);
    ui::Image* on = dui::AddImage(off->GetNode(), "ImgOn", "UI/Buttons/toggle_on", {120, 64});
    // The on picture and the caption ignore touches, so a press lands on the off picture, which
    // carries the toggle.
    on->SetRaycastTarget(false);
    dui::AddText(off->GetNode(), "TxtCaption", std::move(caption), 28, {160, 40}, {0, -52})->SetRaycastTarget(false);
    auto* toggle = off->GetNode()->AddBehaviour<ui::Toggle>();
    toggle->SetGraphic(on->GetNode());
    if (group) toggle->SetGroup(group);
    return toggle;
}

}  // namespace

void BuildEvenOddPanel(LGameController& c) {
    // Both sit in the strip under the seat panels, clear of the seats' dice and names.
    if (Node* panel = c.EvenOddPanel) {
        panel->SetSizeDelta({520, 150});
        panel->SetAnchoredPosition({-60, -880});
        // Scales the children too: the 520 by 150 panel appears as 442 by 127.5.
        panel->SetLocalScale(0.85f);
        dui::AddImage(panel, "ImgPanel", sui::kPanelDark, {520, 150})->SetRaycastTarget(false);
        c.BtnEvenOdd = sui::AddIconButton(panel, "BtnEvenOdd", "UI/Buttons/btn_even_odd", {-190, 10}, 100);
        c.txtEvenOddStatus = dui::AddText(panel, "txtEvenOddStatus", "0 Left", 26, {140, 36}, {-190, -55}, sui::kGold);
        Node* choices = dui::AddNode(panel, "EvenOddChoices", {320, 140}, {70, 15});
        auto* group = choices->AddBehaviour<ui::ToggleGroup>();
        // Lets both switches be off, so having chosen neither even nor odd is a valid state.
        group->SetAllowSwitchOff(true);
        // Centres 160 apart and pictures 120 wide leave a gap of 40.
        c.toggleEven = AddSwitch(choices, "toggleEven", "Even", {-80, 10}, group);
        c.toggleOdd = AddSwitch(choices, "toggleOdd", "Odd", {80, 10}, group);
        c.toggleEven->SetInteractable(false);
        c.toggleOdd->SetInteractable(false);
    }
    if (Node* autoRoll = c.AutoDiceRollToggle) {
        autoRoll->SetAnchoredPosition({380, -860});
        c.toggleAutoDiceRoll = AddSwitch(autoRoll, "toggleAutoDiceRoll", "Auto Roll", {0, 10}, nullptr);
    }
}

}  // namespace ludo
