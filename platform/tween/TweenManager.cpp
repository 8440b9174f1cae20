/*
 * Keeps tweens and sequences as records in reusable slots and advances the top-level ones in
 * Animate. Allocate makes a slot Active, MarkDone ends it, and Release frees it and raises its
 * generation so that old handles no longer match. Animate and the kill functions hold a Depth
 * guard; ended slots queue in toRelease_ until the outermost guard flushes them, because callbacks
 * may re-enter the manager at almost any step. WantsFrames and NextDueDelay report whether frames
 * are needed now and when the next event falls due.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/time/Log.h"

namespace ludo {

namespace {
TweenManager* g_currentTweens = nullptr;
}  // namespace

// Keeps released slots from being reused while callbacks of the current pass may still run.
struct TweenManager::Depth {
    TweenManager& m;
    explicit Depth(TweenManager& manager) : m(manager) { ++m.depth_; }
    ~Depth() {
        // Guards nest: a Kill called from a callback inside Animate goes from depth 1 to 2 and
        // back, and only the end of Animate reaches 0 and flushes.
        if (--m.depth_ == 0) m.Flush();
    }
};

TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    engine_.AttachSystem(this);
    previous_ = g_currentTweens;
    g_currentTweens = this;
}

TweenManager::~TweenManager() {
    KillAll();
    engine_.DetachSystem(this);
    if (g_currentTweens == this) g_currentTweens = previous_;
}

TweenManager& TweenManager::Current() {
    assert(g_currentTweens && "no TweenManager exists; construct one (or a Runtime) first");
    return *g_currentTweens;
}

TweenManager* TweenManager::CurrentOrNull() { return g_currentTweens; }

// --- records -------------------------------------------------------------------------------

TweenManager::Record* TweenManager::Get(uint32_t slot, uint32_t generation) {
    if (slot >= records_.size()) return nullptr;
    Record& r = records_[slot];
    // Generations start at 1 and Release skips 0 on wrap-around, so a default handle never
    // matches. Done records are still returned; callers test for Active themselves.
    return r.generation == generation && r.state != State::Free ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Get(uint32_t slot, uint32_t generation) const {
    return const_cast<TweenManager*>(this)->Get(slot, generation);
}

uint32_t TweenManager::Allocate(Owner target, Kind kind) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[slot];
    // The generation must survive the reset, or a reused slot would start again at 1 and match old
    // handles.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.state = State::Active;
    r.kind = kind;
    r.target = target;
    r.createdFrame = engine_.Time().frameCount;
    if (kind == Kind::Sequence) r.ease = Ease::Linear;
    if (target) ++targets_[target];
    return slot;
}

void TweenManager::MarkDone(Record& r) {
    // Makes the call idempotent, so the per-target count drops once per record even when Release
    // marks it again. The entry is erased at zero because IsTweening only tests for its presence.
    if (r.state != State::Active) return;
    r.state = State::Done;
    if (r.target) {
        auto it = targets_.find(r.target);
        if (it != targets_.end() && --it->second <= 0) targets_.erase(it);
    }
}

TweenHandle TweenManager::Create(Owner target, double duration, std::unique_ptr<TweenPlugin> plugin) {
    const uint32_t slot = Allocate(target, Kind::Value);
    Record& r = records_[slot];
    r.duration = std::max(0.0, duration);
    r.plugin = std::move(plugin);
    active_.push_back(slot);
    return TweenHandle(this, slot, r.generation);
}

Sequence TweenManager::CreateSequence(Owner target) {
    const uint32_t slot = Allocate(target, Kind::Sequence);
    active_.push_back(slot);
    return Sequence(this, slot, records_[slot].generation);
}

double TweenManager::Span(const Record& r) const {
    // Delay 0.5, duration 2 and 3 loops give 6.5; endless loops give 2.5, a finite length a parent
    // sequence can use.
    return r.delay + (r.loops < 0 ? r.duration : r.duration * r.loops);
}

void TweenManager::Start(Record& r, bool callbacks) {
    r.started = true;
    // The start value is captured before OnStart runs, so changes the callback makes to the target
    // do not alter it.
    if (r.plugin) r.plugin->Capture();
    if (callbacks && r.onStart) {
        // Moved to a local first, since the callback may replace OnStart on its own tween while it
        // is running.
        auto fn = std::move(r.onStart);
        r.onStart = nullptr;
        fn();
    }
}

void TweenManager::Finish(uint32_t slot) {
    Record& r = records_[slot];
    // Marked done before the callbacks, so inside them the handle is already inactive and killing
    // it again does nothing. Both callbacks are taken out first, and OnKill follows OnComplete.
    MarkDone(r);
    auto complete = std::move(r.onComplete);
    auto kill = std::move(r.onKill);
    r.onComplete = nullptr;
    r.onKill = nullptr;
    toRelease_.push_back(slot);
    if (complete) complete();
    if (kill) kill();
}

void TweenManager::KillSlot(uint32_t slot, bool complete) {
    Record& r = records_[slot];
    if (r.state != State::Active) return;
    if (complete) {
        if (!r.started) Start(r, true);
        // OnStart may have killed this very tween.
        if (records_[slot].state != State::Active) return;
        if (records_[slot].loops < 0) {
            // An endless tween has no final end, so it jumps to the end of its current loop.
            SetPosition(slot, records_[slot].completedLoops, records_[slot].duration, true);
        } else {
            AdvanceTo(slot, Span(records_[slot]));
        }
        if (records_[slot].state == State::Active && !records_[slot].inSequence) Finish(slot);
        return;
    }
    MarkDone(r);
    auto kill = std::move(r.onKill);
    r.onKill = nullptr;
    if (!r.inSequence) toRelease_.push_back(slot);  // children go with their sequence
    if (kill) kill();
}

void TweenManager::Release(uint32_t slot) {
    Record& r = records_[slot];
    if (r.state == State::Free) return;
    MarkDone(r);
    // Taken out before the reset wipes the record, as the children are released afterwards, nested
    // sequences included.
    std::vector<Item> items = std::move(r.items);
    const uint32_t generation = r.generation + 1;
    r = Record{};
    r.generation = generation == 0 ? 1 : generation;
    free_.push_back(slot);
    for (const Item& item : items)
        if (!item.callback) Release(item.slot);
}

void TweenManager::Flush() {
    if (toRelease_.empty()) return;
    // Drop finished entries from the active list before their slots can be reused.
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [&](uint32_t s) {
                                     const Record& r = records_[s];
                                     return r.state != State::Active || r.inSequence;
                                 }),
                  active_.end());
    std::vector<uint32_t> batch;
    // Swapped out so that slots queued while records are being destroyed go into a fresh list, not
    // the one being walked.
    batch.swap(toRelease_);
    for (uint32_t s : batch) Release(s);
}

// --- frame ---------------------------------------------------------------------------------

void TweenManager::Animate() {
    Depth guard(*this);
    const TimeFacts& time = engine_.Time();
    // Callbacks may append to active_, so the loop uses indices and a fixed count; tweens they
    // create wait for a later frame. The guard keeps the list from shrinking meanwhile.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = active_[i];
        const Record& r = records_[slot];
        if (r.state != State::Active || r.inSequence || r.paused || r.createdFrame == time.frameCount) continue;
        AdvanceTo(slot, r.t + (r.unscaled ? time.unscaledDeltaTime : time.deltaTime));
    }
    // Flush only trims the list when something is queued for release; this removes tweens that
    // merely moved into a sequence.
    if (active_.size() > 64 && toRelease_.empty()) {
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [&](uint32_t s) { return records_[s].state != State::Active || records_[s].inSequence; }),
                      active_.end());
    }
}

bool TweenManager::WantsFrames() const {
    const bool scaledTimeStopped = engine_.TimeScale() <= 0;  // frozen tweens need no frames
    for (uint32_t slot : active_) {
        const Record& r = records_[slot];
        if (r.state != State::Active || r.inSequence || r.paused || (scaledTimeStopped && !r.unscaled)) continue;
        // A tween still in its delay needs no frames; at t 0.2 with delay 1, NextDueDelay reports
        // the remaining 0.8 instead.
        if (r.t + kTimeEpsilon >= r.delay) return true;
    }
    return false;
}

double TweenManager::NextBoundary(const Record& r) const {
    // Returns seconds on the tween's own clock. With delay 0.5, duration 2, one completed loop and
    // t 3, e is 2.5 and the loop ends in 1.5; a sequence item at 1 is nearer, since p is 0.5, and
    // gives 0.5.
    const double L = r.duration;
    if (L <= kTimeEpsilon) return 0;
    const double e = std::max(0.0, r.t - r.delay);
    double d = (r.completedLoops + 1) * L - e;
    if (r.kind == Kind::Sequence) {
        // Odd Yoyo loops play backwards, so item times do not lie ahead in the usual sense and
        // only the loop end counts.
        const bool forward = !(r.loopType == LoopType::Yoyo && r.completedLoops % 2 == 1);
        const double p = e - r.completedLoops * L;
        if (forward) {
            for (const Item& item : r.items) {
                if (item.at > p + kTimeEpsilon) d = std::min(d, item.at - p);
                if (!item.callback) {
                    const double end = item.at + Span(records_[item.slot]);
                    if (end > p + kTimeEpsilon) d = std::min(d, end - p);
                }
            }
        }
    }
    return std::max(0.0, d);
}

double TweenManager::NextDueDelay() const {
    double best = kNever;
    const double now = engine_.Time().time;
    for (uint32_t slot : active_) {
        const Record& r = records_[slot];
        if (r.state != State::Active || r.inSequence || r.paused) continue;
        const double own = r.t + kTimeEpsilon < r.delay ? r.delay - r.t : NextBoundary(r);
        // Scaled tweens count in game time, so their due time is converted to a clock delay;
        // unscaled ones need no conversion.
        best = std::min(best, r.unscaled ? own : engine_.ClockDelayUntilScaled(now + own));
    }
    return best;
}

// --- killing -------------------------------------------------------------------------------

int TweenManager::Kill(Owner target, bool complete) {
    if (!targets_.count(target)) return 0;
    Depth guard(*this);
    int killed = 0;
    // Scans all records because sequence children are dropped from active_.
    for (uint32_t slot = 0; slot < records_.size(); ++slot) {
        Record& r = records_[slot];
        if (r.state != State::Active || r.target != target) continue;
        // A child belongs to its sequence: a completing kill leaves it alone, and neither kind
        // adds it to the returned count.
        if (r.inSequence) {
            if (!complete) MarkDone(r);  // its sequence skips it from now on
            continue;
        }
        KillSlot(slot, complete);
        ++killed;
    }
    return killed;
}

int TweenManager::KillById(std::string_view id, bool complete) {
    Depth guard(*this);
    int killed = 0;
    // Callbacks can grow active_ during the loop, so a copy is walked and each state is checked
    // again.
    const std::vector<uint32_t> snapshot = active_;
    for (uint32_t slot : snapshot) {
        const Record& r = records_[slot];
        if (r.state == State::Active && !r.inSequence && r.id == id) {
            KillSlot(slot, complete);
            ++killed;
        }
    }
    return killed;
}

void TweenManager::KillAll() {
    Depth guard(*this);
    const std::vector<uint32_t> snapshot = active_;
    for (uint32_t slot : snapshot)
        if (!records_[slot].inSequence) KillSlot(slot, false);
}

void TweenManager::OwnerReleased(Owner owner) { Kill(owner, false); }

bool TweenManager::IsTweening(Owner target) const { return targets_.count(target) > 0; }

int TweenManager::ActiveCount() const {
    int n = 0;
    // Ended and adopted tweens can stay listed until the next trim, so the list size is not the
    // count.
    for (uint32_t slot : active_)
        if (records_[slot].state == State::Active && !records_[slot].inSequence) ++n;
    return n;
}

void TweenManager::KillFromHandle(uint32_t slot, bool complete) {
    Depth guard(*this);
    KillSlot(slot, complete);
}

// --- sequences -----------------------------------------------------------------------------

void TweenManager::AddItem(uint32_t sequence, Item item, uint32_t childSlot) {
    Record& s = records_[sequence];
    if (!item.callback) {
        Record& c = records_[childSlot];
        c.inSequence = true;
        // The child's length is read once, here: later changes to its delay or loops do not widen
        // the sequence. A child at 1 with delay 0.5 and duration 2 needs 3.5.
        s.duration = std::max(s.duration, item.at + Span(c));
    } else {
        s.duration = std::max(s.duration, item.at);
    }
    s.lastAddedAt = item.at;
    // Inserts after items with an equal time, so entries at the same moment keep the order they
    // were added in.
    auto at = std::upper_bound(s.items.begin(), s.items.end(), item.at,
                               [](double t, const Item& i) { return t < i.at; });
    s.items.insert(at, std::move(item));
}

}  // namespace ludo
