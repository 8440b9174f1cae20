/*
 * Applies visual changes to nodes and graphics either as tweens or as immediate end states.
 * Refresh sets one static flag from the engine and tween system, and the helpers consult it on
 * each call. Null targets are ignored throughout, and one-shot helpers also skip the tween when
 * the duration is zero or less. Completion callbacks hold a NodeRef instead of a raw pointer,
 * because the node may be gone by the time they run.
 */
#include "game/Motion.h"

#include "platform/time/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace ludo {

void Motion::Refresh() {
    // In-between pictures matter only to a renderer; headless runs jump to the end states.
    Engine* engine = Engine::CurrentOrNull();
    // With no engine the test stops before HasDrawHook is called, and the result is false.
    animated_ = engine && engine->HasDrawHook() && TweenManager::CurrentOrNull() != nullptr;
}

void Motion::MoveTo(ui::Node* node, ui::Vec2 target, double seconds) {
    if (!node) return;
    // Linear easing, used for the tween below, keeps the speed constant over the whole move.
    if (Animated() && seconds > 0)
        Tween::Move(node, target, seconds).SetEase(Ease::Linear);
    else
        node->SetAnchoredPosition(target);
}

void Motion::ScaleTo(ui::Node* node, float scale, double seconds) { ScaleTo(node, ui::Vec2{scale, scale}, seconds); }

void Motion::ScaleTo(ui::Node* node, ui::Vec2 scale, double seconds) {
    if (!node) return;
    if (Animated() && seconds > 0)
        Tween::Scale(node, scale, seconds);
    else
        node->SetLocalScale(scale);
}

void Motion::Hop(ui::Node* node, float peak, double seconds) {
    if (!node) return;
    // Without animation the peak is skipped and the node ends at scale 1, the same end state as
    // the tween.
    if (!Animated() || seconds <= 0) {
        node->SetLocalScale(1);
        return;
    }
    ui::NodeRef ref = node;
    // The way back starts only when the way up completes: for 0.2 seconds, 0.1 up and then 0.1
    // down.
    Tween::Scale(node, peak, seconds / 2).OnComplete([ref, seconds] {
        if (ui::Node* n = ref.Get()) Tween::Scale(n, 1.0f, seconds / 2);
    });
}

void Motion::RotateTo(ui::Node* node, float degrees, double seconds) {
    if (!node) return;
    if (Animated() && seconds > 0)
        Tween::Rotate(node, degrees, seconds);
    else
        node->SetRotation(degrees);
}

void Motion::FadeTo(ui::Graphic* graphic, float alpha, double seconds) {
    if (!graphic) return;
    if (Animated() && seconds > 0)
        Tween::Fade(graphic, alpha, seconds);
    else
        graphic->SetAlpha(alpha);
}

void Motion::FadeTo(ui::CanvasGroup* group, float alpha, double seconds) {
    if (!group) return;
    if (Animated() && seconds > 0)
        Tween::Fade(group, alpha, seconds);
    else
        group->SetAlpha(alpha);
}

void Motion::PulseScale(ui::Node* node, float from, float to, double halfSeconds, bool restart) {
    if (!node) return;
    // Set before the check, so a headless node rests at the starting scale and a tween begins from
    // it. The loop count of -1 repeats until stopped; with halfSeconds 0.5 a yoyo cycle takes 1
    // second, a restart cycle 0.5.
    node->SetLocalScale(from);
    if (!Animated()) return;
    if (restart)
        Tween::Scale(node, to, halfSeconds).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Restart);
    else
        Tween::Scale(node, to, halfSeconds).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void Motion::RepeatFade(ui::Graphic* graphic, float from, float to, double seconds) {
    if (!graphic) return;
    graphic->SetAlpha(from);
    if (Animated()) Tween::Fade(graphic, to, seconds).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
}

void Motion::Splash(ui::Graphic* graphic, double seconds) {
    if (!graphic) return;
    ui::Node* node = graphic->GetNode();
    // An earlier fade left running would reach its end and hide the node in the middle of the new
    // splash.
    Stop(node);
    if (!Animated() || seconds <= 0) {
        node->SetActive(false);
        return;
    }
    node->SetActive(true);
    ui::NodeRef ref = node;
    Tween::Fade(graphic, 0, seconds).SetEase(Ease::InQuad).OnComplete([ref] {
        if (ui::Node* n = ref.Get()) n->SetActive(false);
    });
}

void Motion::Burst(ui::Graphic* graphic, float from, float to, double seconds) {
    if (!graphic) return;
    ui::Node* node = graphic->GetNode();
    Stop(node);
    if (!Animated() || seconds <= 0) {
        node->SetActive(false);
        return;
    }
    node->SetActive(true);
    // Scale and opacity are reset because a previous burst leaves the node grown and transparent.
    node->SetLocalScale(from);
    graphic->SetAlpha(1);
    Tween::Scale(node, to, seconds).SetEase(Ease::OutCubic);
    ui::NodeRef ref = node;
    // Both tweens last equally long, so hiding the node at the end of the fade also ends the
    // growth.
    Tween::Fade(graphic, 0, seconds).SetEase(Ease::InQuad).OnComplete([ref] {
        if (ui::Node* n = ref.Get()) n->SetActive(false);
    });
}

void Motion::SwingX(ui::Node* node, float x, double halfSeconds) {
    if (node && Animated()) Tween::MoveX(node, x, halfSeconds).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void Motion::Stop(ui::Node* node) {
    // The manager is looked up again because it may have gone since Refresh set the flag.
    if (node && animated_ && TweenManager::CurrentOrNull()) Tween::Kill(node);
}

}  // namespace ludo
