// TweenManager: putting tweens and sequences at a point of their timeline.
// AdvanceTo moves forward and runs callbacks (loop ends, completion, sequence callbacks);
// SeekTo jumps anywhere without callbacks (sequences going backwards, rewinds, completes).
#include <algorithm>
#include <cmath>

#include "platform/tween/TweenManager.h"

namespace ludo {

// --- evaluation ----------------------------------------------------------------------------

void TweenManager::SetPosition(uint32_t slot, int loop, double position, bool callbacks) {
    Record& r = records_[slot];
    // Odd Yoyo loops run backwards. A value tween then eases 1 - u, retracing the same curve: a
    // quarter into loop 1 shows what loop 0 showed at three quarters.
    const bool forward = !(r.loopType == LoopType::Yoyo && loop % 2 == 1);
    const double L = r.duration;
    if (r.kind == Kind::Value) {
        if (!r.plugin) return;
        // A zero-length tween has no progress to divide out, so it goes straight to its end value.
        const float u = L > kTimeEpsilon ? static_cast<float>(std::clamp(position / L, 0.0, 1.0)) : 1.0f;
        r.plugin->Apply(EaseValue(r.ease, forward ? u : 1 - u), loop, r.loopType == LoopType::Incremental);
        return;
    }
    SequenceGoto(slot, forward ? position : L - position, callbacks && forward);
}

// Moves a sequence's playhead from its last position to p and places the children accordingly.
// Going forward visits items first to last, going back last to first, so where children drive the
// same property the earlier one has the final word on the way back. Records are looked up by slot
// again after calls that may run callbacks.
void TweenManager::SequenceGoto(uint32_t slot, double p, bool callbacks) {
    const double last = records_[slot].position;
    const size_t count = records_[slot].items.size();
    if (p >= last) {
        for (size_t i = 0; i < count && i < records_[slot].items.size(); ++i) {
            if (records_[slot].state != State::Active) return;  // a callback killed the sequence
            const Item& item = records_[slot].items[i];
            const double at = item.at;
            if (item.callback) {
                // Fires only when the playhead crosses the item. Moving from 0.2 to 0.5 runs a
                // callback at 0.5; the next step starts with last = 0.5 and does not run it again.
                if (callbacks && last < at - kTimeEpsilon && at <= p + kTimeEpsilon) {
                    auto fn = item.callback;  // a copy: the callback may add items
                    fn();
                }
                continue;
            }
            const uint32_t child = item.slot;
            if (records_[child].state != State::Active) continue;
            const double local = p - at;
            if (local < -kTimeEpsilon) continue;
            // Capped at the child's own span, so a long frame that jumps past a child still leaves
            // it exactly at its end.
            const double target = std::clamp(local, 0.0, Span(records_[child]));
            if (callbacks)
                AdvanceTo(child, target);
            else
                SeekTo(child, target);
        }
    } else {
        for (size_t k = count; k-- > 0;) {
            if (k >= records_[slot].items.size()) continue;
            const Item& item = records_[slot].items[k];
            if (item.callback) continue;
            const uint32_t child = item.slot;
            const double at = item.at;
            if (records_[child].state != State::Active) continue;
            const double local = p - at;
            if (local < 0) {
                // A child that never started has nothing to undo, and seeking it could start it.
                if (records_[child].started) SeekTo(child, 0);
                continue;
            }
            SeekTo(child, std::min(local, Span(records_[child])));
        }
    }
    records_[slot].position = p;
}

// Prepares a sequence for another loop by returning its children to their start, last to first, so
// that the first child's start value is what remains on a shared property.
void TweenManager::Rewind(uint32_t slot) {
    const size_t count = records_[slot].items.size();
    for (size_t k = count; k-- > 0;) {
        const Item& item = records_[slot].items[k];
        if (item.callback) continue;
        const uint32_t child = item.slot;
        Record& c = records_[child];
        if (c.state != State::Active) continue;
        if (c.started) SeekTo(child, 0);
        Record& again = records_[child];
        again.t = 0;
        again.completedLoops = 0;
        // SeekTo returns early for a zero-length child and leaves this flag set. Without the reset
        // AdvanceTo would treat the child as done and skip its onComplete in the next loop.
        again.finished = false;
        if (again.kind == Kind::Sequence) again.position = -1;
    }
    // Before zero, so that a callback placed at 0 counts as crossed when the next loop begins.
    records_[slot].position = -1;
}

// newT includes the delay. Every loop end between the old and new time is visited in turn, and
// since a callback may kill the tween, the state is checked again after each one.
void TweenManager::AdvanceTo(uint32_t slot, double newT) {
    Record& r = records_[slot];
    if (r.state != State::Active) return;
    // The parent keeps advancing children it has already passed; only the time is noted, so
    // onComplete does not repeat.
    if (r.inSequence && r.finished) {
        r.t = newT;
        return;
    }
    if (newT < r.t) {
        SeekTo(slot, newT);
        return;
    }
    r.t = newT;
    const double e = newT - r.delay;
    if (e < -kTimeEpsilon) return;  // still in its delay
    if (!r.started) {
        Start(r, true);
        if (records_[slot].state != State::Active) return;
    }
    const double L = r.duration;
    bool ended = false;
    if (L <= kTimeEpsilon) {
        SetPosition(slot, 0, L, true);
        ended = true;  // nothing to loop over: a zero-length tween ends at once
        records_[slot].completedLoops = std::max(1, records_[slot].loops);
    } else {
        const double total = r.loops < 0 ? kNever : L * r.loops;
        const double e1 = std::min(std::max(0.0, e), total);
        int loop = r.completedLoops;
        // With length 0.5, 3 loops, no delay and a step from 0.4 to 1.2, loops 0 and 1 are each
        // taken to their end with onStepComplete, then loop 2 is set to position 0.2.
        for (;;) {
            const double loopEnd = (loop + 1) * L;
            if (e1 + kTimeEpsilon < loopEnd) {
                SetPosition(slot, loop, e1 - loop * L, true);
                break;
            }
            SetPosition(slot, loop, L, true);
            if (records_[slot].state != State::Active) return;
            records_[slot].completedLoops = ++loop;
            if (records_[slot].onStepComplete) {
                records_[slot].onStepComplete();
                if (records_[slot].state != State::Active) return;
            }
            Record& now = records_[slot];
            if (now.loops >= 0 && loop >= now.loops) {
                ended = true;
                break;
            }
            // A Yoyo sequence plays back from where it stands; the other loop types jump to the
            // start first.
            if (now.kind == Kind::Sequence && now.loopType != LoopType::Yoyo) Rewind(slot);
            if (e1 - loopEnd <= kTimeEpsilon) {
                SetPosition(slot, loop, 0, true);  // exactly on a loop boundary: the next loop's start
                break;
            }
        }
    }
    if (records_[slot].state != State::Active) return;
    if (records_[slot].onUpdate) {
        records_[slot].onUpdate();  // released slots wait for the end of the pass, so this is safe
        if (records_[slot].state != State::Active) return;
    }
    if (!ended) return;
    Record& done = records_[slot];
    if (!done.inSequence) {
        Finish(slot);
    } else {
        // Only flagged, not passed to Finish: the child must stay Active so its sequence can
        // rewind and replay it.
        done.finished = true;
        if (done.onComplete) done.onComplete();
    }
}

void TweenManager::SeekTo(uint32_t slot, double t) {
    Record& r = records_[slot];
    if (r.state != State::Active) return;
    r.t = t;
    const double e = t - r.delay;
    if (e < -kTimeEpsilon) {
        if (r.started) SetPosition(slot, 0, 0, false);
        Record& back = records_[slot];
        back.completedLoops = 0;
        back.finished = false;
        return;
    }
    if (!r.started) Start(r, false);
    const double L = r.duration;
    if (L <= kTimeEpsilon) {
        SetPosition(slot, 0, L, false);
        return;
    }
    const double total = r.loops < 0 ? kNever : L * r.loops;
    const double clamped = std::clamp(e, 0.0, total);
    // The tolerance keeps rounding from landing one loop short: with length 0.5, a time of
    // 0.9999999999 counts as loop 2 at position 0, not the end of loop 1.
    int loop = static_cast<int>(std::floor(clamped / L + kTimeEpsilon));
    double position;
    if (r.loops >= 0 && loop >= r.loops) {
        // At the very end, show the last loop's end rather than the start of one more: 3 loops of
        // 0.5 at time 1.5 give loop 2, position 0.5.
        loop = r.loops - 1;
        position = L;
    } else {
        position = std::max(0.0, clamped - loop * L);
    }
    SetPosition(slot, loop, position, false);
    Record& after = records_[slot];
    // AdvanceTo resumes from this loop, so earlier loop ends that were jumped over do not call
    // onStepComplete afterwards.
    after.completedLoops = loop;
    after.finished = r.loops >= 0 && clamped >= total - kTimeEpsilon;
}

}  // namespace ludo
