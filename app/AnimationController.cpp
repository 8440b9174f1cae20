/*
 * Tweens a panel's scale, its x position and its picture's alpha to bring it in or take it out.
 * Opening and closing both kill the panel's running tweens first, so the newest request wins. Each
 * open also resets what an earlier close of the other style may have left behind.
 */
#include "app/AnimationController.h"

#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Tree.h"

namespace ludo {

using ui::Node;

// A panel outside a tree is measured on the current tree, and 1080 stands in when there is none.
float AnimationController::ScreenWidth(const Node* panel) {
    ui::Tree* tree = panel && panel->GetTree() ? panel->GetTree() : ui::Tree::CurrentOrNull();
    return tree ? tree->CanvasSize().x : 1080.0f;
}

void AnimationController::OpenAnimate(Node* panel, AnimationStyle OpenStyle, std::function<void()> OnOpen) {
    if (!panel) return;
    // A Pop close leaves the picture at alpha 0.2; without this a reopened panel would stay faint.
    if (auto* picture = panel->GetBehaviour<ui::Image>()) picture->SetAlpha(1);
    Tween::Kill(panel);
    const ui::NodeRef ref(panel);
    auto run = std::make_shared<std::function<void()>>(std::move(OnOpen));
    if (OpenStyle == AnimationStyle::Pop) {
        Tween::Scale(panel, 1.0f, Speed)
            .From(ui::Vec2{0.5f, 0.5f})
            .SetEase(Ease::OutBack)
            .OnStart([ref, run] {
                // A slide close leaves the panel one screen width aside, so Pop brings x back to 0
                // and keeps y.
                if (Node* p = ref.Get()) p->SetAnchoredPosition(0, p->AnchoredPosition().y);
                if (*run) (*run)();
            });
        return;
    }
    const float width = ScreenWidth(panel);
    const float startX = OpenStyle == AnimationStyle::LeftSlide ? -width : width;
    // Slides never animate the scale, so the 0.5 left by a Pop close is undone here.
    panel->SetLocalScale(1);
    panel->SetAnchoredPosition(startX, panel->AnchoredPosition().y);
    if (*run) (*run)();
    if (!ref) return;  // OnOpen may have destroyed the panel
    Tween::MoveX(panel, 0, Speed).From(startX).SetEase(Ease::OutBack);
}

void AnimationController::CloseAnimate(Node* panel, AnimationStyle CloseStyle, std::function<void()> OnClose) {
    if (!panel) return;
    Tween::Kill(panel);
    if (CloseStyle == AnimationStyle::Pop) {
        Sequence s = Tween::NewSequence(panel);
        s.Append(Tween::Scale(panel, 1.05f, Speed / 2).SetEase(Ease::InBack));
        s.Append(Tween::Scale(panel, 0.5f, Speed / 2).SetEase(Ease::InBack).OnComplete(std::move(OnClose)));
        // The fade lasts about 0.233 s against 0.175 s for the shrink beside it, so OnClose runs
        // before the fade has ended.
        if (auto* picture = panel->GetBehaviour<ui::Image>())
            s.Join(Tween::Fade(static_cast<ui::Graphic*>(picture), 0.2f, Speed / 1.5).SetEase(Ease::Linear));
        return;
    }
    const float width = ScreenWidth(panel);
    const float endX = CloseStyle == AnimationStyle::LeftSlide ? -width : width;
    Tween::MoveX(panel, endX, Speed).SetEase(Ease::InBack).OnComplete(std::move(OnClose));
}

void AnimationController::PopDialog(Node* panel) {
    if (!panel) return;
    Tween::Scale(panel, 1.0f, Speed).From(ui::Vec2{0.9f, 0.9f}).SetEase(Ease::OutBack);
}

void PopDialog::OnEnable() { AnimationController::PopDialog(GetNode()); }

}  // namespace ludo
