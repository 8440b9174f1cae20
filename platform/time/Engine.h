#pragma once
// Engine: the single-threaded frame loop of the client, with its clock, scheduled calls,
// routines and fixed step. Tweens, the node tree and screens plug in as FrameSystems.
//
// One frame, in this fixed order:
//   1. time      read the clock; deltaTime = elapsed clock time (clamped to MaximumDeltaTime on
//                a real clock) times the time scale; frameCount += 1
//   2. inbox     Inbox::Main() is drained: IO completions run here, in the order posted
//   3. calls     due scheduled calls (Invoke / InvokeRepeating) run
//   4. routines  routines whose Wait / WaitRealtime / NextFrame / WaitUntil is over resume
//   5. fixed     zero or more fixed steps of FixedDeltaTime (0.02 s) catch up with scaled time,
//                at most MaxFixedStepsPerFrame per frame (the rest is dropped, not queued)
//   6. update    systems' Update (behaviour Start and Update)
//   7. animate   systems' Animate (tweens)
//   8. end       routines that awaited EndOfFrame() resume
//   9. deferred  CallDeferred work, then systems' Deferred (screen loads)
//  10. delete    systems' Deletions (nodes destroyed this frame)
//  11. draw      the draw hook, when a renderer backend has set one (headless: none)
// Work added in a stage for the same stage (a call scheduled while calls run, a routine parked
// while routines resume) waits for the next frame.
//
// Driving the loop:
//   - Virtual clock (tests, simulations): Advance(seconds) jumps straight to the next due work
//     (scheduled call, routine wake, tween delay or loop end) instead of stepping empty frames;
//     while frame-driven work runs (tweens, Update behaviours, NextFrame/WaitUntil routines,
//     fixed-step users) it steps at VirtualFrameRate (60 fps), shortening a frame so that it ends
//     exactly on the next due time. Virtual frames are never clamped.
//   - Real clock: Run() loops at TargetFrameRate, sleeping until the next frame and waking early
//     when the inbox receives a post; headless, it blocks on the inbox until the next due work.
//   - RunUntil(pred, timeout) runs that real-time loop on either clock (a virtual clock follows
//     the wall clock) until pred() holds: for tests that wait on network replies.
// Main thread only; IO threads talk to it only through Inbox::Main().Post().
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/time/Routine.h"
#include "platform/time/Scheduler.h"
#include "platform/time/TimeTypes.h"

namespace ludo {

class Engine;

// A part of the frame that lives above platform/time (tweens, node tree, screens). Systems run in
// ascending Order() within each stage. Every method has an empty default.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual int Order() const = 0;
    virtual void FixedStep(double stepSeconds) {}
    virtual void Update() {}
    virtual void Animate() {}
    virtual void Deferred() {}
    virtual void Deletions() {}
    // After drawing: clear per-frame facts (keys pressed this frame).
    virtual void FrameEnded() {}
    // The owner is going away: end everything of it (tweens on a destroyed node).
    virtual void OwnerReleased(Owner owner) {}
    // True while the system has per-frame work: Advance then steps at the virtual frame rate.
    virtual bool WantsFrames() const { return false; }
    virtual bool WantsFixedSteps() const { return false; }
    // Clock seconds until the system's next timed work (kNever when none; 0 = this frame).
    virtual double NextDueDelay() const { return kNever; }
};

class Engine {
public:
    enum class ClockKind { Virtual, Real };

    explicit Engine(ClockKind kind = ClockKind::Virtual);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine constructed last (and still alive); asserts that there is one.
    static Engine& Current();
    static Engine* CurrentOrNull();

    const TimeFacts& Time() const { return time_; }
    Clock& GetClock() { return *clock_; }
    bool IsVirtual() const { return virtualClock_ != nullptr; }

    // --- settings (take effect from the next frame) ---
    void SetTimeScale(double scale);            // 0 pauses scaled time; realtime waits go on
    double TimeScale() const { return timeScale_; }
    void SetFixedDeltaTime(double seconds);     // default 0.02
    void SetMaxFixedStepsPerFrame(int steps);   // default 8
    void SetMaximumDeltaTime(double seconds);   // real-clock frame clamp, default 1/3
    void SetTargetFrameRate(double fps);        // Run(): default 60
    void SetVirtualFrameRate(double fps);       // Advance() while frame work runs: default 60

    // --- scheduled calls (scaled time) ---
    // Calls fn once after `delay` seconds. Several calls of one name may be pending at once.
    void Invoke(Owner owner, std::string_view name, double delay, std::function<void()> fn) {
        InvokeSlot(owner, name, delay) = std::move(fn);
    }
    // A lambda goes straight into the call's slot (Invoke runs once or more per frame).
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, std::function<void()>> && std::is_invocable_v<F&>)
    void Invoke(Owner owner, std::string_view name, double delay, F&& fn) {
        InvokeSlot(owner, name, delay) = std::forward<F>(fn);
    }
    // Calls fn after `delay` seconds, then every `period` seconds (period must be > 0).
    void InvokeRepeating(Owner owner, std::string_view name, double delay, double period,
                         std::function<void()> fn);
    void CancelInvoke(Owner owner, std::string_view name);
    void CancelInvoke(Owner owner);
    bool IsInvoking(Owner owner, std::string_view name) const;
    bool IsInvoking(Owner owner) const;

    // --- routines ---
    // Runs the routine now up to its first wait; it belongs to `owner`.
    RoutineHandle StartCoroutine(Owner owner, Routine routine);
    // Starts a lambda returning a Routine and keeps the lambda (its captures) alive meanwhile.
    template <class F>
        requires std::is_invocable_r_v<Routine, F&>
    RoutineHandle StartCoroutine(Owner owner, F lambda) {
        auto kept = std::make_shared<F>(std::move(lambda));
        Routine r = (*kept)();
        return routines_.Start(owner, std::move(r), std::move(kept));
    }
    void StopCoroutine(RoutineHandle handle) { routines_.Stop(handle); }
    void StopAllCoroutines(Owner owner) { routines_.StopAll(owner); }
    // False once the routine has ended or was stopped (stale handles included).
    bool IsRunning(RoutineHandle handle) const { return routines_.IsRunning(handle); }

    // --- other work ---
    // Runs fn in the deferred stage of this frame (of the next one when called during or after it).
    void CallDeferred(std::function<void()> fn);
    // Ends every scheduled call, routine and tween of the owner.
    void ReleaseOwner(Owner owner);

    void AttachSystem(FrameSystem* system);
    void DetachSystem(FrameSystem* system);
    // The draw stage; a renderer backend sets it, headless runs leave it empty.
    void SetDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }
    bool HasDrawHook() const { return static_cast<bool>(draw_); }

    // --- driving ---
    // Runs one frame of exactly `seconds` (virtual clock; 0 allowed).
    void Step(double seconds);
    // Moves virtual time forward by `seconds`, running the frames that due work needs (see top).
    // Advance(0) runs one frame without moving time.
    void Advance(double seconds);
    // Advances virtual time until pred() holds (checked after every frame) or `maxSeconds`
    // passed; returns pred().
    bool AdvanceUntil(const std::function<bool()>& pred, double maxSeconds);
    // Runs one real-clock frame with the clock time elapsed since the previous one.
    void RunFrame();
    // Real-time loop until Quit(); returns the exit code given to Quit().
    int Run();
    // Runs the real-time loop until pred() or `timeoutSeconds` of wall time; returns pred().
    bool RunUntil(const std::function<bool()>& pred, double timeoutSeconds);
    // Ends Run() after the current frame (call on the main thread, or post it to the inbox).
    void Quit(int exitCode = 0);

    // Clock seconds until the next timed work of any kind (0 = now, kNever = none).
    double NextDueDelay() const;
    // True while frame-driven work is pending (see top).
    bool WantsFrames() const;
    // Clock seconds until scaled time reaches `scaledTime` at the current scale (kNever at 0).
    double ClockDelayUntilScaled(double scaledTime) const;

private:
    // Schedules a single call and hands back its empty function to fill in.
    std::function<void()>& InvokeSlot(Owner owner, std::string_view name, double delay) {
        return calls_.Add(owner, name, time_.time + (delay > 0 ? delay : 0.0), 0);
    }
    // The clock read without a virtual call on the virtual clock (several reads per frame).
    double ClockNow() const { return virtualClock_ ? virtualClock_->Now() : clock_->Now(); }
    void Frame(double clockSeconds, bool clamp);
    void RunFixedSteps();
    void RunDeferred();
    void RealTimeLoop(const std::function<bool()>* stop, double timeoutSeconds);

    std::unique_ptr<Clock> clock_;
    VirtualClock* virtualClock_ = nullptr;  // clock_ when it is the virtual one
    TimeFacts time_;
    Scheduler calls_;
    RoutineRunner routines_;
    std::vector<FrameSystem*> systems_;
    std::vector<std::function<void()>> deferred_;
    std::function<void()> draw_;
    double timeScale_ = 1;
    double fixedDeltaTime_ = 0.02;
    int maxFixedSteps_ = 8;
    double maximumDeltaTime_ = 1.0 / 3.0;
    double targetFps_ = 60;
    double virtualFps_ = 60;
    double startClock_ = 0;
    double lastClock_ = 0;
    bool inDeferred_ = false;
    bool lastStepWasZero_ = false;
    bool quit_ = false;
    int exitCode_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace ludo
