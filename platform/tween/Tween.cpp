/*
 * Turns animation requests into plugins that read a start value and write blended ones, and hands
 * them to the current TweenManager under an owner. For node properties that owner is the node,
 * even when a graphic or canvas group is animated, so killing by node reaches them. Simple
 * properties share Make, which wraps a getter and a setter; the scale shake has its own plugin and
 * a delayed call has none. Without a manager, the functions here return an inactive handle, 0 or
 * false.
 */
#include "platform/tween/Tween.h"

#include <cmath>
#include <random>

#include "platform/time/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"

namespace ludo {

using ui::Node;
using ui::Vec2;

namespace {

// Builds a getter and setter tween for the current manager. `get` may be null when the caller
// supplies the start value through From, as both To overloads below do.
template <class T>
TweenHandle Make(Owner target, double duration, std::function<T()> get, std::function<void(const T&)> set, T to) {
    TweenManager* m = TweenManager::CurrentOrNull();
    if (!m) {
        LogLine("Tween: no TweenManager exists; nothing animates");
        return {};
    }
    return m->Create(target, duration, std::make_unique<ValuePlugin<T>>(std::move(get), std::move(set), to));
}

// Shakes around the value captured at start; lands back on it.
class ShakePlugin final : public TweenPlugin {
public:
    // At least one shake, because Capture divides by vibrato_ and Apply indexes up to it. With
    // exactly one, both points are zero and the scale does not move.
    ShakePlugin(Node* node, float strength, int vibrato, float randomness)
        : node_(node), strength_(strength), vibrato_(std::max(1, vibrato)), randomness_(randomness) {}
    // Precomputes the offsets that Apply walks through, relative to the scale found now. The seed
    // depends on vibrato_ alone, so equal settings give the same shake each time.
    void Capture() override {
        origin_ = node_->LocalScale();
        std::mt19937 rng(static_cast<uint32_t>(vibrato_ * 7919));  // repeatable shakes
        std::uniform_real_distribution<float> unit(-1, 1);
        // One point more than there are shakes. The first and last stay zero, which makes the
        // shake begin and end exactly on origin_.
        points_.assign(static_cast<size_t>(vibrato_) + 1, Vec2{});
        for (int k = 1; k < vibrato_; ++k) {
            // Offsets alternate in sign and shrink toward the end. With vibrato 10, strength 1 and
            // randomness 0.5, point 1 has fade 0.9 and sign +1, so each axis lands between 0.225
            // and 0.675; point 2 has fade 0.8 and falls between -0.6 and -0.2.
            const float fade = 1 - static_cast<float>(k) / static_cast<float>(vibrato_);
            const float sign = k % 2 ? 1.0f : -1.0f;
            const float a = sign + randomness_ * unit(rng);
            const float b = sign + randomness_ * unit(rng);
            points_[static_cast<size_t>(k)] = Vec2{a, b} * (strength_ * fade * 0.5f);
        }
    }
    void Apply(float eased, int, bool) override {
        // Progress picks a segment and a place within it: 0.25 with vibrato 10 gives x = 2.5,
        // halfway between points 2 and 3.
        const float x = std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(vibrato_);
        // At progress 1, x equals vibrato_; capping k at the last segment keeps k + 1 inside
        // points_ and blends fully to the final zero point.
        const int k = std::min(static_cast<int>(x), vibrato_ - 1);
        const Vec2 off = ui::Lerp(points_[static_cast<size_t>(k)], points_[static_cast<size_t>(k) + 1], x - static_cast<float>(k));
        node_->SetLocalScale(origin_ + off);
    }

private:
    Node* node_;
    Vec2 origin_;
    std::vector<Vec2> points_;
    float strength_;
    int vibrato_;
    float randomness_;
};

}  // namespace

TweenHandle Tween::Move(Node* node, Vec2 to, double duration) {
    return Make<Vec2>(node, duration, [node] { return node->AnchoredPosition(); },
                      [node](const Vec2& v) { node->SetAnchoredPosition(v); }, to);
}

TweenHandle Tween::MoveX(Node* node, float to, double duration) {
    // The setter reads the other coordinate afresh on each call, so a MoveX and a MoveY on the
    // same node can run together without undoing each other.
    return Make<float>(node, duration, [node] { return node->AnchoredPosition().x; },
                       [node](const float& x) { node->SetAnchoredPosition({x, node->AnchoredPosition().y}); }, to);
}

TweenHandle Tween::MoveY(Node* node, float to, double duration) {
    return Make<float>(node, duration, [node] { return node->AnchoredPosition().y; },
                       [node](const float& y) { node->SetAnchoredPosition({node->AnchoredPosition().x, y}); }, to);
}

TweenHandle Tween::MoveWorld(Node* node, Vec2 worldTo, double duration) {
    return Make<Vec2>(node, duration, [node] { return node->WorldPosition(); },
                      [node](const Vec2& v) { node->SetWorldPosition(v); }, worldTo);
}

TweenHandle Tween::Scale(Node* node, Vec2 to, double duration) {
    return Make<Vec2>(node, duration, [node] { return node->LocalScale(); },
                      [node](const Vec2& v) { node->SetLocalScale(v); }, to);
}

TweenHandle Tween::Scale(Node* node, float to, double duration) { return Scale(node, Vec2{to, to}, duration); }

TweenHandle Tween::Rotate(Node* node, float degrees, double duration) {
    return Make<float>(node, duration, [node] { return node->Rotation(); },
                       [node](const float& a) { node->SetRotation(a); }, degrees);
}

TweenHandle Tween::Size(Node* node, Vec2 to, double duration) {
    return Make<Vec2>(node, duration, [node] { return node->Size(); },
                      [node](const Vec2& v) { node->SetSize(v); }, to);
}

TweenHandle Tween::Fade(ui::CanvasGroup* group, float alpha, double duration) {
    return Make<float>(group->GetNode(), duration, [group] { return group->Alpha(); },
                       [group](const float& a) { group->SetAlpha(a); }, alpha);
}

TweenHandle Tween::Fade(ui::Graphic* graphic, float alpha, double duration) {
    return Make<float>(graphic->GetNode(), duration, [graphic] { return graphic->Alpha(); },
                       [graphic](const float& a) { graphic->SetAlpha(a); }, alpha);
}

TweenHandle Tween::Fade(Node* node, float alpha, double duration) {
    // The group is tried first, so a node with both a CanvasGroup and a graphic fades through the
    // group and the graphic's own alpha is left alone.
    if (auto* g = node->GetBehaviour<ui::CanvasGroup>()) return Fade(g, alpha, duration);
    if (auto* g = node->GetBehaviour<ui::Graphic>()) return Fade(g, alpha, duration);
    LogLine("Tween::Fade: node '" + node->Name() + "' has no CanvasGroup, Image or Text");
    return {};
}

TweenHandle Tween::Color(ui::Graphic* graphic, ui::Color to, double duration) {
    return Make<ui::Color>(graphic->GetNode(), duration, [graphic] { return graphic->GetColor(); },
                           [graphic](const ui::Color& c) { graphic->SetColor(c); }, to);
}

TweenHandle Tween::Fill(ui::Image* image, float to, double duration) {
    return Make<float>(image->GetNode(), duration, [image] { return image->FillAmount(); },
                       [image](const float& f) { image->SetFillAmount(f); }, to);
}

TweenHandle Tween::ShakeScale(Node* node, double duration, float strength, int vibrato, float randomness) {
    TweenManager* m = TweenManager::CurrentOrNull();
    if (!m) return {};
    // Linear keeps the shakes evenly spaced in time; a curve would bunch them up, since Apply maps
    // eased progress straight to the point index.
    return m->Create(node, duration, std::make_unique<ShakePlugin>(node, strength, vibrato, randomness))
        .SetEase(Ease::Linear);
}

TweenHandle Tween::To(Owner owner, float from, float to, double duration, std::function<void(float)> setter) {
    // There is nothing to read a start value from, so the getter is null and From provides it.
    return Make<float>(owner, duration, nullptr, [setter](const float& v) { setter(v); }, to).From(from);
}

TweenHandle Tween::To(Owner owner, Vec2 from, Vec2 to, double duration, std::function<void(Vec2)> setter) {
    return Make<Vec2>(owner, duration, nullptr, [setter](const Vec2& v) { setter(v); }, to).From(from);
}

TweenHandle Tween::DelayedCall(Owner owner, double delay, std::function<void()> fn, bool ignoreTimeScale) {
    TweenManager* m = TweenManager::CurrentOrNull();
    if (!m) return {};
    // A zero-length tween without a plugin: nothing is applied, and it ends on the first advance
    // past its delay, which is when OnComplete calls fn.
    return m->Create(owner, 0, nullptr).SetDelay(delay).SetUpdate(ignoreTimeScale).OnComplete(std::move(fn));
}

Sequence Tween::NewSequence(Owner owner) {
    TweenManager* m = TweenManager::CurrentOrNull();
    if (!m) return {};
    return m->CreateSequence(owner);
}

int Tween::Kill(Owner target, bool complete) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->Kill(target, complete) : 0;
}

int Tween::KillById(std::string_view id, bool complete) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->KillById(id, complete) : 0;
}

bool Tween::IsTweening(Owner target) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m && m->IsTweening(target);
}

}  // namespace ludo
