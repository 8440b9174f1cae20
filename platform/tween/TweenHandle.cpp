// TweenHandle and Sequence: thin views on TweenManager records.
#include <algorithm>

#include "platform/time/Log.h"
#include "platform/tween/TweenManager.h"

namespace ludo {

// Expands to two statements, so it must stand at block scope, not as the body of an if. A Done
// record keeps its slot and generation until released, hence the state test after Get: without it,
// handles could still change a finished tween.
#define LUDO_TWEEN_RECORD(r)                                     \
    auto* r = manager_ ? manager_->Get(slot_, generation_) : nullptr; \
    if (r && r->state != TweenManager::State::Active) r = nullptr

bool TweenHandle::IsActive() const {
    LUDO_TWEEN_RECORD(r);
    return r != nullptr;
}

bool TweenHandle::IsPlaying() const {
    LUDO_TWEEN_RECORD(r);
    return r && !r->paused && r->t + kTimeEpsilon >= r->delay;
}

double TweenHandle::Elapsed() const {
    LUDO_TWEEN_RECORD(r);
    return r ? r->t : 0;
}

double TweenHandle::TotalDuration() const {
    LUDO_TWEEN_RECORD(r);
    if (!r) return 0;
    // With delay 1, duration 2 and 3 loops this gives 7.
    return r->loops < 0 ? kNever : r->delay + r->duration * r->loops;
}

TweenPlugin* TweenHandle::Plugin() const {
    LUDO_TWEEN_RECORD(r);
    return r ? r->plugin.get() : nullptr;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetDelay(double seconds) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->delay = std::max(0.0, seconds);
    return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    LUDO_TWEEN_RECORD(r);
    if (r) {
        // Zero becomes 1 and every negative count becomes -1, so endless has a single stored form.
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool independentOfTimeScale) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->unscaled = independentOfTimeScale;
    return *this;
}

TweenHandle TweenHandle::SetId(std::string id) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->id = std::move(id);
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    LUDO_TWEEN_RECORD(r);
    // Timers and sequences have no plugin. ValuePlugin reads the flag only in Capture, so it must
    // be set before the tween starts to affect the end value.
    if (r && r->plugin) r->plugin->SetRelative(relative);
    return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> fn) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->onStart = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> fn) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->onUpdate = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnStepComplete(std::function<void()> fn) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->onStepComplete = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->onComplete = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnKill(std::function<void()> fn) const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->onKill = std::move(fn);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    LUDO_TWEEN_RECORD(r);
    // KillFromHandle takes only the slot, so the generation check above is what keeps an old
    // handle from killing the slot's next tween.
    if (r) manager_->KillFromHandle(slot_, complete);
}

void TweenHandle::Pause() const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->paused = true;
}

void TweenHandle::Play() const {
    LUDO_TWEEN_RECORD(r);
    if (r) r->paused = false;
}

// --- Sequence ------------------------------------------------------------------------------

namespace {
bool UsableChild(TweenManager* m, const TweenHandle& seq, const TweenHandle& child, bool childOk) {
    if (!childOk) {
        LogLine("Sequence: ignored a tween that is stale, already in a sequence, or the sequence itself");
        return false;
    }
    return m != nullptr && seq.IsActive();
}
}  // namespace

Sequence Sequence::Insert(double atSeconds, const TweenHandle& tween) const {
    LUDO_TWEEN_RECORD(s);
    if (!s) return *this;
    // Slots index one manager's records, so a handle from another manager must not be looked up
    // here.
    auto* c = tween.manager_ == manager_ ? manager_->Get(tween.slot_, tween.generation_) : nullptr;
    // A tween may have one parent only, as its slot is released together with that parent.
    const bool ok = c && c->state == TweenManager::State::Active && !c->inSequence && !(tween == *this);
    if (!UsableChild(manager_, *this, tween, ok)) return *this;
    TweenManager::Item item;
    item.at = std::max(0.0, atSeconds);
    item.slot = tween.slot_;
    manager_->AddItem(slot_, std::move(item), tween.slot_);
    return *this;
}

Sequence Sequence::Append(const TweenHandle& tween) const {
    LUDO_TWEEN_RECORD(s);
    // A sequence of length 2 given a tween with delay 0.5 and duration 1 places it at 2 and grows
    // to 3.5.
    return s ? Insert(s->duration, tween) : *this;
}

Sequence Sequence::Join(const TweenHandle& tween) const {
    LUDO_TWEEN_RECORD(s);
    // AddItem sets lastAddedAt for callbacks too, so a Join after a callback at 3 starts at 3.
    return s ? Insert(s->lastAddedAt, tween) : *this;
}

Sequence Sequence::AppendInterval(double seconds) const {
    LUDO_TWEEN_RECORD(s);
    // An interval is no item, just extra length: the next Append starts later, while Join still
    // uses the last item's time.
    if (s) s->duration += std::max(0.0, seconds);
    return *this;
}

Sequence Sequence::PrependInterval(double seconds) const {
    LUDO_TWEEN_RECORD(s);
    if (!s) return *this;
    const double shift = std::max(0.0, seconds);
    // Moving each item by the same amount keeps the list sorted by time, which AddItem's binary
    // search relies on.
    for (auto& item : s->items) item.at += shift;
    s->lastAddedAt += shift;
    s->duration += shift;
    return *this;
}

Sequence Sequence::InsertCallback(double atSeconds, std::function<void()> fn) const {
    LUDO_TWEEN_RECORD(s);
    // AddItem takes an item without a callback for a tween, so an empty function must stop here or
    // slot 0 would be adopted as a child.
    if (!s || !fn) return *this;
    TweenManager::Item item;
    item.at = std::max(0.0, atSeconds);
    item.callback = std::move(fn);
    manager_->AddItem(slot_, std::move(item), 0);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
    LUDO_TWEEN_RECORD(s);
    return s ? InsertCallback(s->duration, std::move(fn)) : *this;
}

#undef LUDO_TWEEN_RECORD

}  // namespace ludo
