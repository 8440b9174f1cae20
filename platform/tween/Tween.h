#pragma once
// Tween: the fluent entry points for animating nodes and values.
//
//   Tween::Scale(panel, 1.0f, 0.35).SetEase(Ease::OutBack).OnComplete([this] { Opened(); });
//   Tween::Move(pawn, cellPosition, 0.35).SetEase(Ease::Linear);
//   Sequence s = Tween::NewSequence(toast);
//   s.Append(Tween::Scale(toast, 1.0f, 0.35).From(0.6f).SetEase(Ease::OutBounce))
//    .AppendInterval(3).Append(Tween::Fade(toast, 0, 0.35).SetEase(Ease::Linear))
//    .AppendCallback([toast = NodeRef(toast)] { if (toast) toast->Destroy(); });
//
// Node tweens belong to the node: destroying it kills them, as does Tween::Kill(node).
// Durations and delays in seconds; positions and sizes in canvas units; angles in degrees.
// Every entry point uses TweenManager::Current(). Main thread only.
#include <functional>
#include <string_view>

#include "platform/tween/TweenManager.h"
#include "platform/ui/Geometry.h"

namespace ludo {

namespace ui {
class CanvasGroup;
class Graphic;
class Image;
class Node;
}  // namespace ui

template <>
inline ui::Color TweenMix(const ui::Color& a, const ui::Color& b, float t) { return ui::Lerp(a, b, t); }
template <>
inline ui::Color TweenAdd(const ui::Color& a, const ui::Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

class Tween {
public:
    // Anchored position to `to`.
    static TweenHandle Move(ui::Node* node, ui::Vec2 to, double duration);
    static TweenHandle MoveX(ui::Node* node, float to, double duration);
    static TweenHandle MoveY(ui::Node* node, float to, double duration);
    // Pivot position in canvas space to `worldTo` (moves across parents).
    static TweenHandle MoveWorld(ui::Node* node, ui::Vec2 worldTo, double duration);
    static TweenHandle Scale(ui::Node* node, ui::Vec2 to, double duration);
    static TweenHandle Scale(ui::Node* node, float to, double duration);
    // Z rotation (degrees, counter-clockwise) to `degrees`.
    static TweenHandle Rotate(ui::Node* node, float degrees, double duration);
    static TweenHandle Size(ui::Node* node, ui::Vec2 to, double duration);
    // Opacity of the node's CanvasGroup, else its Image, else its Text. Inactive handle if none.
    static TweenHandle Fade(ui::Node* node, float alpha, double duration);
    static TweenHandle Fade(ui::Graphic* graphic, float alpha, double duration);
    static TweenHandle Fade(ui::CanvasGroup* group, float alpha, double duration);
    static TweenHandle Color(ui::Graphic* graphic, ui::Color to, double duration);
    // Image fill amount (0..1), as the turn-timer ring uses.
    static TweenHandle Fill(ui::Image* image, float to, double duration);
    // Shakes the scale around its current value and returns to it: `vibrato` shakes over the
    // duration, each up to `strength` (fading out), randomness 0..1 mixing random directions.
    static TweenHandle ShakeScale(ui::Node* node, double duration, float strength = 1, int vibrato = 10,
                                  float randomness = 0.5f);

    // A float or point from `from` to `to`, handed to `setter` every frame.
    static TweenHandle To(Owner owner, float from, float to, double duration, std::function<void(float)> setter);
    static TweenHandle To(Owner owner, ui::Vec2 from, ui::Vec2 to, double duration,
                          std::function<void(ui::Vec2)> setter);
    // Any value with a getter (read at start) and a setter.
    template <class T>
    static TweenHandle To(Owner owner, std::function<T()> getter, std::function<void(const T&)> setter, T to,
                          double duration) {
        return TweenManager::Current().Create(
            owner, duration, std::make_unique<ValuePlugin<T>>(std::move(getter), std::move(setter), to));
    }
    // Calls fn after `delay` seconds (unscaled time with ignoreTimeScale); killed with its owner.
    static TweenHandle DelayedCall(Owner owner, double delay, std::function<void()> fn, bool ignoreTimeScale = false);
    static Sequence NewSequence(Owner owner = nullptr);

    // Kills the tweens of `target` (a node or any owner); complete jumps them to their end first.
    static int Kill(Owner target, bool complete = false);
    static int KillById(std::string_view id, bool complete = false);
    static bool IsTweening(Owner target);
};

}  // namespace ludo
