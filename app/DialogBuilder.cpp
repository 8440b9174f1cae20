/*
 * Builds dialog node trees piece by piece: AddNode creates and places a child, AddImage and
 * AddText put a graphic on such a child, and AddButton and AddTitle combine the two. Parents are
 * used unchecked and must not be null. Only FullScreen returns a node the caller owns and still
 * has to attach.
 */
#include "app/DialogBuilder.h"

namespace ludo::dialog_ui {

using ui::Node;
using ui::Vec2;

std::unique_ptr<Node> FullScreen(std::string name) {
    auto node = Node::Create(std::move(name));
    node->StretchToParent();
    return node;
}

Node* AddNode(Node* parent, std::string name, Vec2 size, Vec2 position) {
    Node* n = parent->CreateChild(std::move(name));
    n->SetSizeDelta(size);
    n->SetAnchoredPosition(position);
    return n;
}

ui::Image* AddImage(Node* parent, std::string name, std::string_view sprite, Vec2 size, Vec2 position) {
    return AddNode(parent, std::move(name), size, position)->AddBehaviour<ui::Image>(std::string(sprite));
}

ui::Text* AddText(Node* parent, std::string name, std::string content, int fontSize, Vec2 size, Vec2 position,
                  ui::Color colour) {
    auto* text = AddNode(parent, std::move(name), size, position)->AddBehaviour<ui::Text>(std::move(content));
    text->SetFontSize(fontSize);
    text->SetColor(colour);
    text->SetRaycastTarget(false);  // texts never take presses from the widget under them
    return text;
}

ui::Image* AddShade(Node* parent, std::string name, ui::Color colour) {
    Node* n = parent->CreateChild(std::move(name));
    n->StretchToParent();
    auto* image = n->AddBehaviour<ui::Image>();
    image->SetColor(colour);
    return image;
}

ui::Button* AddButton(Node* parent, std::string name, std::string_view sprite, std::string caption, Vec2 size,
                      Vec2 position) {
    // Worked out before name is moved into AddImage. A name without the prefix is kept whole, so
    // "Close" gives "TxtClose".
    const std::string captionName =
        "Txt" + (name.rfind("Btn", 0) == 0 ? name.substr(3) : name);
    ui::Image* picture = AddImage(parent, std::move(name), sprite, size, position);
    Node* n = picture->GetNode();
    if (!caption.empty()) {
        // The text box is inset from the picture: a 420 x 130 button leaves 380 x 106 for its
        // caption.
        ui::Text* text = AddText(n, captionName, std::move(caption), 44, size - Vec2{40, 24}, {0, 4}, kTitleColour);
        text->SetBold(true);
        text->SetBestFit(true, 24, 44);
    }
    return n->AddBehaviour<ui::Button>();
}

ui::Text* ButtonCaption(const ui::Button* button) {
    if (!button) return nullptr;
    Node* n = button->GetNode();
    // Only direct children are searched and the first text found wins.
    for (int i = 0; i < n->ChildCount(); ++i)
        if (auto* t = n->Child(i)->GetBehaviour<ui::Text>()) return t;
    return nullptr;
}

ui::Text* AddTitle(Node* panel, std::string title) {
    // Half the height is the panel's top edge: for a height of 820 the ribbon is centred at 410 -
    // 20 = 390 and spans 320 to 460, straddling the edge.
    const float top = panel->SizeDelta().y / 2;
    ui::Image* ribbon = AddImage(panel, "ImgTitle", kTitleRibbon, {720, 140}, {0, top - 20});
    ui::Text* text = AddText(ribbon->GetNode(), "TxtTitle", std::move(title), 56, {520, 100}, {0, 6}, kTitleColour);
    text->SetBold(true);
    text->SetBestFit(true, 28, 56);
    return text;
}

}  // namespace ludo::dialog_ui
