/*
 * Runs coroutines as tasks in reusable slots and resumes them when their waits end. An awaitable
 * parks its task through Park, which files an entry in a queue for that kind of wait; RunDue and
 * RunEndOfFrame later pick the entries and call Resume. Stopping a task doesn't search the queues:
 * entries carry a serial, and those that no longer match a live task are dropped when met.
 */
#include "platform/time/Routine.h"

#include <algorithm>
#include <string>

#include "platform/time/Log.h"

namespace ludo {

// --- Routine -------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    // Destroying a frame destroys the routines it awaits (they are temporaries inside it).
    if (handle_) handle_.destroy();
}

// Hands control straight to the awaiting routine and makes it the leaf again, so the next wake
// resumes the right frame. A root has no parent, so the no-op handle returns control to Resume,
// which finds the root suspended at its end and can still read its error.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        if (p.task) p.task->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

// A routine starts suspended, so its first run begins here by returning its handle. It inherits
// the caller's task, which lets waits inside it park the whole chain.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& c = child.promise();
    c.parent = parent;
    c.task = parent.promise().task;
    if (c.task) c.task->leaf = child;
    return child;
}

// Rethrowing inside the caller lets it catch the child's error; uncaught, the error climbs level
// by level to the root, where Resume logs it.
void Routine::ChildAwaiter::await_resume() const {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    RoutineTask* task = h.promise().task;
    task->runner->Park(*task, kind, seconds, nullptr, true);
}

void PredicateAwaiter::await_suspend(Routine::Handle h) {
    RoutineTask* task = h.promise().task;
    task->runner->Park(*task, WaitKind::Predicate, 0, std::move(predicate), resumeWhen);
}

// --- RoutineRunner -------------------------------------------------------------------------

RoutineRunner::~RoutineRunner() { StopEverything(); }

RoutineHandle RoutineRunner::Start(Owner owner, Routine routine, std::shared_ptr<void> keepAlive) {
    if (!routine.Valid()) return {};
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        // A deque keeps references to its elements valid when it grows at the end. Task pointers
        // in promises, and references held while a routine starts another, depend on that.
        slot = static_cast<uint32_t>(tasks_.size());
        tasks_.emplace_back();
    }
    RoutineTask& t = tasks_[slot];
    t.runner = this;
    t.slot = slot;
    t.owner = owner;
    t.root = t.leaf = routine.Release();
    t.root.promise().task = &t;
    t.keepAlive = std::move(keepAlive);
    t.kind = WaitKind::None;
    t.live = true;
    t.running = false;
    t.stopRequested = false;
    ++running_;
    // Taken before Resume, because a routine that finishes in its first run is freed there and its
    // generation moves on; the caller then gets a handle that already reads as stale.
    RoutineHandle handle{slot, t.generation};
    Resume(slot);
    return handle;
}

void RoutineRunner::Resume(uint32_t slot) {
    RoutineTask& t = tasks_[slot];
    t.kind = WaitKind::None;
    t.predicate = nullptr;
    t.running = true;
    t.leaf.resume();
    RoutineTask& after = tasks_[slot];
    after.running = false;
    if (after.root.done()) {
        if (after.root.promise().error) {
            try {
                std::rethrow_exception(after.root.promise().error);
            } catch (const std::exception& e) {
                LogLine(std::string("routine ended by an exception: ") + e.what());
            } catch (...) {
                LogLine("routine ended by an exception");
            }
        }
        Free(slot);
    } else if (after.stopRequested) {
        Free(slot);
    }
}

// The slot is marked dead and its generation raised before the frame is destroyed, so destructors
// of locals already see old handles as stale. keepAlive goes after the frame, which may still use
// the lambda's captures, and the slot joins free_ last so nothing can reuse it midway.
void RoutineRunner::Free(uint32_t slot) {
    RoutineTask& t = tasks_[slot];
    if (!t.live) return;
    t.live = false;
    --running_;
    ++t.generation;
    // Generation 0 means no routine in a RoutineHandle, so a counter that wraps skips it.
    if (t.generation == 0) t.generation = 1;
    t.kind = WaitKind::None;
    t.predicate = nullptr;
    Routine::Handle root = std::exchange(t.root, {});
    t.leaf = {};
    root.destroy();  // may run destructors of locals; the slot is already released
    t.keepAlive.reset();
    free_.push_back(slot);
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (handle.slot >= tasks_.size()) return;
    RoutineTask& t = tasks_[handle.slot];
    if (!t.live || t.generation != handle.generation) return;
    if (t.running) {
        t.stopRequested = true;  // its frame is on the stack; freed when it next suspends
        return;
    }
    Free(handle.slot);
}

void RoutineRunner::StopAll(Owner owner) {
    if (running_ == 0) return;
    // The size is read again on each pass because Free can run destructors that start routines and
    // lengthen tasks_.
    for (uint32_t i = 0; i < tasks_.size(); ++i) {
        RoutineTask& t = tasks_[i];
        if (!t.live || t.owner != owner) continue;
        if (t.running)
            t.stopRequested = true;
        else
            Free(i);
    }
}

void RoutineRunner::StopEverything() {
    for (uint32_t i = 0; i < tasks_.size(); ++i) {
        if (!tasks_[i].live) continue;
        if (tasks_[i].running)
            tasks_[i].stopRequested = true;
        else
            Free(i);
    }
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    if (handle.slot >= tasks_.size()) return false;
    const RoutineTask& t = tasks_[handle.slot];
    return t.live && !t.stopRequested && t.generation == handle.generation;
}

void RoutineRunner::Park(RoutineTask& task, WaitKind kind, double seconds,
                         std::function<bool()> predicate, bool resumeWhen) {
    task.kind = kind;
    // A fresh serial for each wait makes entries from earlier waits invalid and settles the order
    // of equal due times.
    task.serial = nextSerial_++;
    task.predicate = std::move(predicate);
    task.resumeWhen = resumeWhen;
    Entry e{0, task.serial, task.slot, time_.frameCount};
    switch (kind) {
        case WaitKind::Scaled:
            e.due = time_.time + std::max(0.0, seconds);
            task.due = e.due;
            scaled_.push_back(e);
            // With Later as the comparison, the standard max-heap keeps the earliest due entry at
            // the front.
            std::push_heap(scaled_.begin(), scaled_.end(), Later);
            break;
        case WaitKind::Realtime:
            e.due = time_.realtimeSinceStartup + std::max(0.0, seconds);
            task.due = e.due;
            realtime_.push_back(e);
            std::push_heap(realtime_.begin(), realtime_.end(), Later);
            break;
        case WaitKind::NextFrame:
        case WaitKind::Predicate:
            frameWaits_.push_back(e);
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(e);
            break;
        case WaitKind::None:
            break;
    }
}

// Removes stale entries from the front only; those deeper in the heap stay until they surface, so
// the front is all a caller may rely on.
void RoutineRunner::Clean(std::vector<Entry>& heap) const {
    while (!heap.empty() && !Valid(heap.front())) {
        std::pop_heap(heap.begin(), heap.end(), Later);
        heap.pop_back();
    }
}


void RoutineRunner::RunDue() {
    // Most frames resume nothing: leave before building the batches.
    const bool scaledDue = !scaled_.empty() && scaled_.front().due <= time_.time + kTimeEpsilon;
    const bool realtimeDue = !realtime_.empty() && realtime_.front().due <= time_.realtimeSinceStartup + kTimeEpsilon;
    if (!scaledDue && !realtimeDue && frameWaits_.empty()) return;
    const uint64_t limit = nextSerial_;
    const uint64_t frame = time_.frameCount;
    // The batch is complete before anything resumes, so a routine that parks again during this
    // pass waits for a later one.
    std::vector<Entry> ready;
    auto collect = [&](std::vector<Entry>& heap, double now) {
        std::vector<Entry> later;
        while (!heap.empty() && heap.front().due <= now + kTimeEpsilon) {
            std::pop_heap(heap.begin(), heap.end(), Later);
            Entry e = heap.back();
            heap.pop_back();
            if (!Valid(e)) continue;
            if (e.serial >= limit)
                later.push_back(e);
            else
                ready.push_back(e);
        }
        for (const Entry& e : later) {
            heap.push_back(e);
            std::push_heap(heap.begin(), heap.end(), Later);
        }
    };
    collect(scaled_, time_.time);
    collect(realtime_, time_.realtimeSinceStartup);
    if (!frameWaits_.empty()) {
        std::vector<Entry> keep;
        for (Entry e : frameWaits_) {
            if (!Valid(e)) continue;
            // A wait parked earlier in this same frame is held back: NextFrame() awaited from a
            // scheduled call in frame 7 stays queued in that frame's routine stage and resumes in
            // frame 8.
            if (e.frame >= frame) {
                keep.push_back(e);
                continue;
            }
            const RoutineTask& t = tasks_[e.slot];
            if (t.kind == WaitKind::Predicate && t.predicate() != t.resumeWhen) {
                keep.push_back(e);
                continue;
            }
            e.due = -kNever;  // frame waits resume before timed ones, in the order they parked
            ready.push_back(e);
        }
        frameWaits_.swap(keep);
    }
    std::sort(ready.begin(), ready.end(), [](const Entry& a, const Entry& b) { return Later(b, a); });
    // Checked again just before resuming, since a routine resumed earlier in the batch may have
    // stopped this one.
    for (const Entry& e : ready)
        if (Valid(e)) Resume(e.slot);
}

void RoutineRunner::RunEndOfFrame() {
    if (endOfFrame_.empty()) return;
    const uint64_t limit = nextSerial_;
    std::vector<Entry> batch;
    // Emptying the queue first means a routine that loops on EndOfFrame() parks into the new queue
    // and runs once per frame.
    batch.swap(endOfFrame_);
    for (const Entry& e : batch) {
        if (!Valid(e)) continue;
        if (e.serial >= limit)
            endOfFrame_.push_back(e);
        else
            Resume(e.slot);
    }
}

}  // namespace ludo
