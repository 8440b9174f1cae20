#include "game/Motion.h"

namespace ludo {

void Motion::MoveTo(ui::Node* node, ui::Vec2 target, double) {
    if (node) node->SetAnchoredPosition(target);
}

void Motion::ScaleTo(ui::Node* node, float scale, double) {
    if (node) node->SetLocalScale(scale);
}

void Motion::ScaleTo(ui::Node* node, ui::Vec2 scale, double) {
    if (node) node->SetLocalScale(scale);
}

void Motion::RotateTo(ui::Node* node, float degrees, double) {
    if (node) node->SetRotation(degrees);
}

void Motion::FadeTo(ui::Graphic* graphic, float alpha, double) {
    if (graphic) graphic->SetAlpha(alpha);
}

void Motion::FadeTo(ui::CanvasGroup* group, float alpha, double) {
    if (group) group->SetAlpha(alpha);
}

void Motion::PulseScale(ui::Node* node, float from, float, double, bool) {
    if (node) node->SetLocalScale(from);
}

void Motion::RepeatFade(ui::Graphic* graphic, float from, float, double) {
    if (graphic) graphic->SetAlpha(from);
}

void Motion::SwingX(ui::Node*, float, double) {}

void Motion::Stop(ui::Node*) {}

}  // namespace ludo
