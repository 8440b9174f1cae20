/*
 * Builds the common pieces of the money dialogs as node trees. MakeFrame makes a hidden root with
 * a tappable shade and a titled panel, and returns the nodes a caller fills and wires. The text
 * and option helpers then add content under such a node.
 */
#include "screens/wallet/WalletWidgets.h"

#include <algorithm>

namespace ludo::wallet_ui {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

Frame MakeFrame(Node* parent, std::string name, std::string title, Vec2 panelSize) {
    Frame f{};
    f.root = parent->AddChild(dui::FullScreen(std::move(name)));
    f.root->SetActive(false);
    ui::Image* shade = dui::AddShade(f.root, "BtnOff");
    f.btnOff = shade->GetNode()->AddBehaviour<ui::Button>();
    f.panel = dui::AddImage(f.root, "MainPanel", dui::kDialogFrame, panelSize)->GetNode();
    dui::AddTitle(f.panel, std::move(title));
    const Vec2 half = panelSize / 2;
    // Measured from the panel's centre: a 980 x 1500 panel puts the button at (420, 670).
    f.btnClose = sui::AddIconButton(f.panel, "BtnClose", dui::kButtonClose, {half.x - 70, half.y - 80}, 112);
    return f;
}

ui::Text* AddLine(Node* parent, std::string name, std::string text, int fontSize, Vec2 size, Vec2 position,
                  ui::Color colour, bool centred) {
    ui::Text* t = dui::AddText(parent, std::move(name), std::move(text), fontSize, size, position, colour);
    if (!centred) t->SetAlignment(ui::TextAnchor::MiddleLeft);
    t->SetWrap(false);
    // The smallest size is two thirds in whole numbers, but at least 16: size 38 may shrink to 25.
    t->SetBestFit(true, std::max(16, fontSize * 2 / 3), fontSize);  // long names shrink to fit
    return t;
}

ui::Toggle* AddOption(Node* parent, std::string name, std::string caption, Vec2 size, Vec2 position,
                      ui::ToggleGroup* group) {
    ui::Image* off = dui::AddImage(parent, std::move(name), sui::kButtonDisabled, size, position);
    Node* n = off->GetNode();
    ui::Image* on = dui::AddImage(n, "ImgOn", sui::kButtonSecondary, size);
    // Lets taps pass through to the node that holds the toggle.
    on->SetRaycastTarget(false);
    ui::Text* text = dui::AddText(n, "TxtLabel", std::move(caption), 40, size - Vec2{30, 20}, {0, 4});
    text->SetBold(true);
    text->SetBestFit(true, 24, 40);
    auto* toggle = n->AddBehaviour<ui::Toggle>();
    toggle->SetGraphic(on->GetNode());
    toggle->SetGroup(group);
    return toggle;
}

}  // namespace ludo::wallet_ui
