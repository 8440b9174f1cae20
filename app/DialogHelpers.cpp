/*
 * Small behaviours that sit on a node and animate, toggle or resize it. The button helpers start
 * their listeners or tweens in OnEnable and undo them in OnDisable, keeping the listener ids or
 * the sequence handle in between. The height controllers use no listeners: Update compares a child
 * count with the last one seen and calls Refresh when it differs.
 */
#include "app/DialogHelpers.h"

#include <cmath>
#include <random>

#include "app/AudioManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Selectable.h"

namespace ludo {

using ui::Node;
using ui::Vec2;

// --- press pop ----------------------------------------------------------------------------

void ButtonPopController::OnEnable() {
    auto* button = GetNode()->GetBehaviour<ui::Button>();
    if (!button) return;
    Node* node = GetNode();
    // The node is expected to rest at scale 1, because release tweens to 1 whatever the scale was
    // before the press.
    press_ = button->onPress.AddListener([node] { Tween::Scale(node, PressedScale, Seconds); });
    release_ = button->onRelease.AddListener([node] { Tween::Scale(node, 1.0f, Seconds); });
}

void ButtonPopController::OnDisable() {
    if (auto* button = GetNode()->GetBehaviour<ui::Button>()) {
        button->onPress.RemoveListener(press_);
        button->onRelease.RemoveListener(release_);
    }
    press_ = release_ = 0;
}

// --- attention shake ----------------------------------------------------------------------

namespace button_shake {

// One shake out and back along a slightly random direction, landing on the rest scale.
class OneShake final : public TweenPlugin {
public:
    OneShake(Node* node, Vec2 rest, float strength, float randomness)
        : node_(node), rest_(rest), strength_(strength), randomness_(randomness) {}
    void Capture() override {
        std::uniform_real_distribution<float> unit(-1, 1);
        // Each axis gets (1 ± randomness) / 2. With a randomness of 0.2 that is 0.4 to 0.6, so
        // both axes grow together but not quite equally.
        direction_ = Vec2{1 + randomness_ * unit(rng_), 1 + randomness_ * unit(rng_)} * 0.5f;
    }
    void Apply(float eased, int, bool) override {
        // Half a sine wave: 0 at the start, 1 midway and back to 0 at the end. With rest 1,
        // direction 0.5 and strength 0.2 the scale peaks at 1.1. The clamp keeps an overshooting
        // ease from swinging past the rest scale.
        const float out = std::sin(3.14159265f * std::clamp(eased, 0.0f, 1.0f));
        node_->SetLocalScale(rest_ + direction_ * (strength_ * out));
    }

private:
    Node* node_;
    Vec2 rest_;
    Vec2 direction_;
    float strength_;
    float randomness_;
    std::minstd_rand rng_{12345};  // repeatable shakes
};

}  // namespace button_shake

void ButtonAnimation::OnEnable() {
    Node* node = GetNode();
    // Read before the early return below, because OnDisable writes it back even when no shake was
    // started.
    restScale_ = node->LocalScale();
    TweenManager* tweens = TweenManager::CurrentOrNull();
    if (!tweens) return;
    TweenHandle shake = tweens->Create(
        node, ShakeSeconds, std::make_unique<button_shake::OneShake>(node, restScale_, Strength, Randomness));
    // Linear, so the sine in Apply alone shapes the movement.
    shake.SetEase(Ease::Linear);
    shaking_ = Tween::NewSequence(node);
    // The interval comes first, so a newly enabled button waits before its first shake.
    shaking_.AppendInterval(IntervalSeconds).Append(shake).SetLoops(-1);
}

void ButtonAnimation::OnDisable() {
    // Killed before the scale is restored, so that a shake cut off midway cannot write over it.
    shaking_.Kill();
    shaking_ = {};
    GetNode()->SetLocalScale(restScale_);
}

// --- two-state button ---------------------------------------------------------------------

ButtonFilterToggle::ButtonFilterToggle(bool initialOn, Node* imgOn, Node* imgOff)
    : imgOn_(imgOn), imgOff_(imgOff), isOn_(initialOn) {}

void ButtonFilterToggle::Remap(const ui::CloneContext& context) {
    // A cloned toggle must switch its own pictures, so both references are exchanged for their
    // counterparts in the clone.
    imgOn_ = context.Map(imgOn_);
    imgOff_ = context.Map(imgOff_);
}

void ButtonFilterToggle::ShowState() {
    if (Node* n = imgOn_.Get()) n->SetActive(isOn_);
    if (Node* n = imgOff_.Get()) n->SetActive(!isOn_);
}

void ButtonFilterToggle::SetIsOn(bool on) {
    // Compared before isOn_ is overwritten. Setting the same value refreshes the pictures but
    // notifies nobody, and listeners run last, when the new state is already stored and shown.
    const bool changed = on != isOn_;
    isOn_ = on;
    ShowState();
    if (changed) onValueChanged.Invoke(isOn_);
}

void ButtonFilterToggle::OnEnable() {
    ShowState();
    if (auto* button = GetNode()->GetBehaviour<ui::Button>())
        click_ = button->onClick.AddListener([this] {
            AudioManager::PlayClickSound();
            SetIsOn(!isOn_);
        });
}

void ButtonFilterToggle::OnDisable() {
    if (auto* button = GetNode()->GetBehaviour<ui::Button>()) button->onClick.RemoveListener(click_);
    click_ = 0;
}

// --- list heights -------------------------------------------------------------------------

void GridHeightController::Refresh() {
    Node* node = GetNode();
    lastCount_ = node->ChildCount();
    const int columns = std::max(1, columns_);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give height 0.
    // Inactive children count too, and the minimum of one column prevents a division by zero.
    const int rows = (lastCount_ + columns - 1) / columns;
    node->SetSize({node->Size().x, static_cast<float>(rows) * cellHeight_});
}

void GridHeightController::Update() {
    if (GetNode()->ChildCount() != lastCount_) Refresh();
}

int VerticalLayoutHeightController::VisibleChildren() const {
    int count = 0;
    const Node* node = GetNode();
    for (int i = 0; i < node->ChildCount(); ++i)
        if (node->Child(i)->ActiveSelf()) ++count;
    return count;
}

void VerticalLayoutHeightController::Refresh() {
    Node* node = GetNode();
    lastVisible_ = VisibleChildren();
    // With an extra height of 20, active children of 100 and 60 and a hidden one of 80, the result
    // is 180.
    float height = ExtraHeight;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (Node* child = node->Child(i); child->ActiveSelf()) height += child->Size().y;
    node->SetSize({node->Size().x, height});
}

void VerticalLayoutHeightController::Update() {
    // Only a change in the number of active children triggers this; a child that merely changes
    // its height does not.
    if (VisibleChildren() != lastVisible_) Refresh();
}

}  // namespace ludo
