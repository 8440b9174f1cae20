// Graphics, canvas groups and the pressable widgets.
#include <algorithm>

#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tree.h"

namespace ludo::ui {

// --- graphics ------------------------------------------------------------------------------

void Graphic::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    Tree::MarkChanged();
}

void Image::SetSprite(std::string_view sprite) {
    sprite_.assign(sprite.data(), sprite.size());
    Tree::MarkChanged();
}
void Image::SetFillMethod(FillMethod method) {
    fillMethod_ = method;
    Tree::MarkChanged();
}
void Image::SetFillAmount(float amount) {
    // Clamped before the comparison, so 1.5 on an already full image counts as no change and marks
    // nothing.
    const float clamped = std::clamp(amount, 0.0f, 1.0f);
    if (clamped == fillAmount_) return;
    fillAmount_ = clamped;
    Tree::MarkChanged();
}
void Image::SetFillOrigin(FillOrigin origin) {
    fillOrigin_ = origin;
    Tree::MarkChanged();
}
void Image::SetFillClockwise(bool clockwise) {
    fillClockwise_ = clockwise;
    Tree::MarkChanged();
}
void Image::SetPreserveAspect(bool on) {
    preserveAspect_ = on;
    Tree::MarkChanged();
}

void Text::SetText(std::string content) {
    if (content == content_) return;
    content_ = std::move(content);
    Tree::MarkChanged();
}
void Text::SetFontSize(int size) {
    fontSize_ = std::max(1, size);
    Tree::MarkChanged();
}
void Text::SetFont(std::string font) {
    font_ = std::move(font);
    Tree::MarkChanged();
}
void Text::SetAlignment(TextAnchor anchor) {
    alignment_ = anchor;
    Tree::MarkChanged();
}
void Text::SetBold(bool bold) {
    bold_ = bold;
    Tree::MarkChanged();
}
void Text::SetWrap(bool wrap) {
    wrap_ = wrap;
    Tree::MarkChanged();
}
void Text::SetTruncate(bool truncate) {
    truncate_ = truncate;
    Tree::MarkChanged();
}
void Text::SetBestFit(bool on, int minSize, int maxSize) {
    bestFit_ = on;
    // Keeps 1 <= min <= max by raising the maximum: sizes 20 and 10 are stored as 20 and 20.
    bestFitMin_ = std::max(1, minSize);
    bestFitMax_ = std::max(bestFitMin_, maxSize);
    Tree::MarkChanged();
}

void CanvasGroup::SetAlpha(float alpha) {
    const float clamped = std::clamp(alpha, 0.0f, 1.0f);
    if (clamped == alpha_) return;
    alpha_ = clamped;
    Tree::MarkChanged();
}

float EffectiveGroupAlpha(const Node* node) {
    float alpha = 1;
    for (const Node* n = node; n; n = n->Parent())
        if (const CanvasGroup* g = n->GetBehaviour<CanvasGroup>(); g && g->Enabled()) alpha *= g->Alpha();
    return alpha;
}

// One enabled non-interactable group on the node or above it is a veto that inner groups cannot
// lift.
bool GroupsAllowInteraction(const Node* node) {
    for (const Node* n = node; n; n = n->Parent())
        if (const CanvasGroup* g = n->GetBehaviour<CanvasGroup>(); g && g->Enabled() && !g->Interactable())
            return false;
    return true;
}

// --- selectables ---------------------------------------------------------------------------

void Selectable::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    Tree::MarkChanged();
}

bool Selectable::IsInteractable() const {
    return interactable_ && IsActiveAndEnabled() && GetNode() && GroupsAllowInteraction(GetNode());
}

bool Button::Tap() {
    if (!IsInteractable()) return false;
    onClick.Invoke();  // may destroy this button's node; nothing touches `this` afterwards
    return true;
}

// Returning true takes the press even while the button is not interactable, so it does not pass to
// an ancestor; Tap makes the interactable test at click time.
bool Button::OnPointerDown(const PointerEvent& e) {
    onPress.Invoke();
    return true;
}

void Button::OnPointerUp(const PointerEvent& e) { onRelease.Invoke(); }

void Button::OnPointerClick(const PointerEvent& e) { Tap(); }

// --- toggles -------------------------------------------------------------------------------

Toggle::~Toggle() {
    if (group_) {
        auto& list = group_->toggles_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    const bool before = isOn_;
    // Stored before the group is asked, so that AnyTogglesOn sees the new state. Turning B on
    // while A is on then calls A.Set(false), which finds B on and leaves A off. With notify set,
    // A's event comes before B's.
    isOn_ = on;
    if (group_) {
        // The last toggle on in a group that allows none off stays on.
        if (isOn_ || (!group_->AnyTogglesOn() && !group_->allowSwitchOff_)) {
            isOn_ = true;
            group_->NotifyToggleOn(this, notify);
        }
    }
    ShowGraphic();
    Tree::MarkChanged();
    // Compared with the value at entry: the last toggle on in a group that allows none off, when
    // tapped, goes off and back on and raises no event.
    if (notify && isOn_ != before) onValueChanged.Invoke(isOn_);
}

bool Toggle::Tap() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

// Joining while on turns the other members off without events; joining while off changes no
// values, even if none is on. Null just leaves the current group.
void Toggle::SetGroup(ToggleGroup* group) {
    if (group == group_) return;
    if (group_) {
        auto& list = group_->toggles_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    group_ = group;
    if (!group_) return;
    group_->toggles_.push_back(this);
    if (isOn_) group_->NotifyToggleOn(this, false);
}

void Toggle::SetGraphic(Node* graphic) {
    graphic_ = NodeRef(graphic);
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Node* g = graphic_.Get()) g->SetActive(isOn_);
}

std::unique_ptr<Behaviour> Toggle::Clone() const {
    auto copy = std::make_unique<Toggle>(*this);
    return copy;  // group_ still names the original's group; Remap joins the right one
}

void Toggle::Remap(const CloneContext& context) {
    ToggleGroup* original = group_;
    // With group_ still set, SetGroup would return early if Map gave back the same group, and the
    // copy would never get on its list.
    group_ = nullptr;  // the copy was never registered with it
    graphic_ = context.Map(graphic_);
    SetGroup(context.Map(original));
}

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->group_ = nullptr;
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn_; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn_) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = allowSwitchOff_;
    // Lifted for the loop; otherwise the last toggle would switch itself back on in Set. The
    // previous setting is put back afterwards.
    allowSwitchOff_ = true;
    for (Toggle* t : std::vector<Toggle*>(toggles_)) t->Set(false, notify);
    allowSwitchOff_ = allow;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Walks a copy of the list, since a value handler may add or remove members meanwhile.
    for (Toggle* t : std::vector<Toggle*>(toggles_))
        if (t != toggle) t->Set(false, notify);
}

// The member list is left out of the copy: a cloned Toggle joins its group from its own Remap.
std::unique_ptr<Behaviour> ToggleGroup::Clone() const {
    auto copy = std::make_unique<ToggleGroup>();
    copy->allowSwitchOff_ = allowSwitchOff_;
    copy->SetEnabled(Enabled());
    return copy;
}

}  // namespace ludo::ui
