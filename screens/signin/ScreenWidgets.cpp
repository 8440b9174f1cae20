/*
 * Builds ready-made widgets as nodes under a parent given by the caller, and keeps a screen's
 * content fitted to its canvas. The input field, check box and link builders stack images and
 * texts from the dialog builders, then add the behaviour that makes the piece work to the node
 * holding them. The fitting runs from the frame's own enable and update, so a screen need not call
 * it.
 */
#include "screens/signin/ScreenWidgets.h"

namespace ludo::screen_ui {

namespace dui = dialog_ui;
using ui::Node;
using ui::Vec2;

// Uses the smaller of the width and height ratios, so the whole design fits. A 1080 x 2400 canvas
// gives scale 1 and a node of 1080 x 2400; on 1600 x 1920 the width ratio 1.48 would leave only
// 1296 units of height, so the height ratio 1 is used and the node becomes 1600 x 1920.
void DesignFrame::Fit() {
    Node* n = GetNode();
    Node* parent = n ? n->Parent() : nullptr;
    if (!parent) return;
    const Vec2 canvas = parent->Size();
    // A canvas without a size must stop here because the scale is a divisor below; it is not
    // remembered, so a later frame tries again.
    if (canvas == fittedFor_ || canvas.x <= 0 || canvas.y <= 0) return;
    fittedFor_ = canvas;
    float scale = canvas.x / kDesign.x;
    if (canvas.y / scale < kDesign.y) scale = canvas.y / kDesign.y;
    n->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    n->SetPivot({0.5f, 0.5f});
    n->SetAnchoredPosition(0, 0);
    n->SetSizeDelta(canvas / scale);
    n->SetLocalScale(scale);
}

Node* AddDesignFrame(Node* root) {
    Node* content = root->CreateChild("Content");
    content->SetSizeDelta(DesignFrame::kDesign);
    content->AddBehaviour<DesignFrame>();
    return content;
}

ui::Image* AddBackground(Node* root, std::string_view sprite) {
    Node* n = root->CreateChild("ImgBackground");
    n->StretchToParent();
    auto* image = n->AddBehaviour<ui::Image>(std::string(sprite));
    image->SetRaycastTarget(false);
    return image;
}

ui::InputField* AddInputField(Node* parent, std::string name, std::string placeholder, ui::ContentType type,
                              int characterLimit, Vec2 size, Vec2 position) {
    Node* n = dui::AddImage(parent, std::move(name), kInputField, size, position)->GetNode();
    // Leaves 32 units free at the left and right and 8 above and below; typed text and hint share
    // this box, so they line up.
    const Vec2 inner = size - Vec2{64, 16};
    ui::Text* shown = dui::AddText(n, "Text", "", 44, inner, {0, 0}, kInk);
    shown->SetAlignment(ui::TextAnchor::MiddleLeft);
    shown->SetWrap(false);
    ui::Text* hint = dui::AddText(n, "Placeholder", std::move(placeholder), 42, inner, {0, 0},
                                  ui::Color{0.45f, 0.42f, 0.55f, 1});
    hint->SetAlignment(ui::TextAnchor::MiddleLeft);
    hint->SetWrap(false);
    auto* field = n->AddBehaviour<ui::InputField>();
    field->SetContentType(type);
    field->SetCharacterLimit(characterLimit);
    field->SetTextComponent(shown);
    field->SetPlaceholder(hint->GetNode());
    return field;
}

ui::Toggle* AddCheckBox(Node* parent, std::string name, std::string label, Vec2 position, float labelWidth,
                        int fontSize) {
    const float box = 72;
    const float width = box + 20 + labelWidth;
    // The whole row takes the press, so the label can be tapped as well as the box.
    ui::Image* row = dui::AddImage(parent, std::move(name), "", {width, box + 8}, position);
    row->SetColor(ui::Color::Clear());
    Node* n = row->GetNode();
    // With the default label width of 560 the row is 652 wide: the box centre lies at -290, the
    // label centre at 46, and the label ends at 326, the row's right edge.
    const float boxX = -width / 2 + box / 2;
    dui::AddImage(n, "ImgOff", kCheckOff, {box, box}, {boxX, 0})->SetRaycastTarget(false);
    ui::Image* tick = dui::AddImage(n, "ImgOn", kCheckOn, {box, box}, {boxX, 0});
    tick->SetRaycastTarget(false);
    ui::Text* text = dui::AddText(n, "TxtLabel", std::move(label), fontSize, {labelWidth, box},
                                  {boxX + box / 2 + 20 + labelWidth / 2, 0});
    text->SetAlignment(ui::TextAnchor::MiddleLeft);
    auto* toggle = n->AddBehaviour<ui::Toggle>();
    toggle->SetGraphic(tick->GetNode());
    return toggle;
}

ui::Button* AddLinkButton(Node* parent, std::string name, std::string caption, int fontSize, Vec2 size,
                          Vec2 position, ui::Color colour) {
    // Worked out before the name is moved into the image: "BtnTerms" gives "TxtTerms", and a name
    // without that prefix is kept whole after "Txt".
    const std::string captionName = "Txt" + (name.rfind("Btn", 0) == 0 ? name.substr(3) : name);
    ui::Image* area = dui::AddImage(parent, std::move(name), "", size, position);
    area->SetColor(ui::Color::Clear());
    ui::Text* text = dui::AddText(area->GetNode(), captionName, std::move(caption), fontSize, size, {0, 0}, colour);
    text->SetBold(true);
    return area->GetNode()->AddBehaviour<ui::Button>();
}

ui::Button* AddIconButton(Node* parent, std::string name, std::string_view sprite, Vec2 position, float size) {
    return dui::AddButton(parent, std::move(name), sprite, "", {size, size}, position);
}

ui::Text* AddHeading(Node* parent, std::string name, std::string content, int fontSize, Vec2 size, Vec2 position,
                     ui::Color colour) {
    // The name and content are copied here because the front label below moves them away.
    ui::Text* shadow = dui::AddText(parent, name + "Shadow", content, fontSize, size, position + Vec2{0, -4},
                                    ui::Color{0.106f, 0.063f, 0.212f, 0.7f});
    shadow->SetBold(true);
    ui::Text* text = dui::AddText(parent, std::move(name), std::move(content), fontSize, size, position, colour);
    text->SetBold(true);
    return text;
}

}  // namespace ludo::screen_ui
