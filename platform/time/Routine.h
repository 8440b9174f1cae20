#pragma once
// Routine: cooperative waiting work written as a C++20 coroutine.
//
//   Routine Blink(Node* dots) {
//       for (int i = 0;; ++i) { SetDots(dots, i % 3 + 1); co_await Wait(0.3); }
//   }
//   RoutineHandle h = engine.StartCoroutine(owner, Blink(dots));
//
// A routine runs at once up to its first co_await; the engine resumes it on a later frame when
// its wait is over. Awaitables: Wait(s) (scaled time), WaitRealtime(s) (ignores the time scale),
// NextFrame(), EndOfFrame(), WaitUntil(pred), WaitWhile(pred), and another Routine (it runs as
// part of the caller, which resumes when it ends). Stopping a routine destroys its whole chain of
// awaited routines. An exception escaping a routine ends it with a log line, never the frame.
//
// Lifetime trap: a capturing lambda that returns a Routine dies at the end of the statement, and
// its captures with it. Write routines as functions taking arguments by value, or hand the lambda
// itself to Engine::StartCoroutine(owner, lambda), which keeps it alive while the routine runs.
// Main thread only.
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/time/TimeTypes.h"

namespace ludo {

struct RoutineTask;
class RoutineRunner;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        promise_type() noexcept {}  // g++ 12: keeps the promise from being built from the arguments
        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        RoutineTask* task = nullptr;  // the started routine this frame belongs to
        Handle parent;                // the routine awaiting this one, if any
        std::exception_ptr error;
    };

    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    // Awaiting a routine runs it inside the caller; the caller resumes when it has ended.
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle_}; }

private:
    friend class RoutineRunner;
    explicit Routine(Handle h) : handle_(h) {}
    Handle Release() { return std::exchange(handle_, {}); }
    Handle handle_;
};

// Names a started routine. It reads as stale (Engine::IsRunning false) once the routine has
// ended or was stopped, even when its slot is reused.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    // True when the handle names a routine at all (not whether it is still running).
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, Scaled, Realtime, NextFrame, EndOfFrame, Predicate };

// Awaitable of the timed and frame waits.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Awaitable of WaitUntil / WaitWhile; a condition already met does not suspend at all.
struct PredicateAwaiter {
    std::function<bool()> predicate;
    bool resumeWhen;
    bool await_ready() const { return predicate() == resumeWhen; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes after `seconds` of scaled time (at the first frame at or after the due time; always a
// later frame, even for 0).
inline WaitAwaiter Wait(double seconds) { return {WaitKind::Scaled, seconds}; }
// Resumes after `seconds` of clock time, whatever the time scale (a paused game clock included).
inline WaitAwaiter WaitRealtime(double seconds) { return {WaitKind::Realtime, seconds}; }
// Resumes in the routine stage of the next frame.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes at the end of this frame (after tweens, before deferred work, deletions and drawing).
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
// Resumes in the first routine stage where the predicate is true (at once if it already is).
inline PredicateAwaiter WaitUntil(std::function<bool()> predicate) { return {std::move(predicate), true}; }
// Resumes in the first routine stage where the predicate is false (at once if it already is).
inline PredicateAwaiter WaitWhile(std::function<bool()> predicate) { return {std::move(predicate), false}; }

// The bookkeeping of one started routine (internal to RoutineRunner and the awaitables).
struct RoutineTask {
    RoutineRunner* runner = nullptr;
    Owner owner = nullptr;
    Routine::Handle root;
    Routine::Handle leaf;  // innermost awaited routine: the one to resume
    std::shared_ptr<void> keepAlive;
    std::function<bool()> predicate;
    double due = 0;
    uint64_t serial = 0;
    uint32_t slot = 0;
    uint32_t generation = 1;
    WaitKind kind = WaitKind::None;
    bool resumeWhen = true;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
};

// RoutineRunner: the routine stage of the engine. Use it through Engine; main thread only.
class RoutineRunner {
public:
    explicit RoutineRunner(const TimeFacts& time) : time_(time) {}
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    RoutineHandle Start(Owner owner, Routine routine, std::shared_ptr<void> keepAlive = {});
    // Stops the routine; a routine stopping itself ends at its next co_await.
    void Stop(RoutineHandle handle);
    void StopAll(Owner owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    int RunningCount() const { return running_; }

    // Resumes routines whose time, frame or condition wait is over (not those parked this pass).
    void RunDue();
    // Resumes routines that awaited EndOfFrame() before this pass.
    void RunEndOfFrame();
    // Inline: read several times a frame, and nearly always no routine waits.
    double NextScaledDue() const { return NextDue(scaled_); }
    double NextRealtimeDue() const { return NextDue(realtime_); }
    // True while some routine waits for a frame or a condition: the loop must step frames.
    bool WantsFrames() const { return !frameWaits_.empty() || !endOfFrame_.empty(); }

    void Park(RoutineTask& task, WaitKind kind, double seconds, std::function<bool()> predicate,
              bool resumeWhen);

private:
    struct Entry {
        double due;
        uint64_t serial;
        uint32_t slot;
        uint64_t frame;
    };
    static bool Later(const Entry& a, const Entry& b) {
        return a.due > b.due || (a.due == b.due && a.serial > b.serial);
    }
    bool Valid(const Entry& e) const { return tasks_[e.slot].live && tasks_[e.slot].serial == e.serial; }
    void Resume(uint32_t slot);
    void Free(uint32_t slot);
    void Clean(std::vector<Entry>& heap) const;
    double NextDue(std::vector<Entry>& heap) const {
        if (heap.empty()) return kNever;
        if (!Valid(heap.front())) Clean(heap);
        return heap.empty() ? kNever : heap.front().due;
    }

    const TimeFacts& time_;
    std::deque<RoutineTask> tasks_;
    std::vector<uint32_t> free_;
    mutable std::vector<Entry> scaled_;
    mutable std::vector<Entry> realtime_;
    std::vector<Entry> frameWaits_;
    std::vector<Entry> endOfFrame_;
    uint64_t nextSerial_ = 1;
    int running_ = 0;
};

}  // namespace ludo
