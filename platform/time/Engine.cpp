/*
 * Turns elapsed clock seconds into the shared time_ record, then runs queued calls, routines and
 * attached systems against it. Step, RunFrame and the real-time loop differ in where the elapsed
 * seconds come from and meet in Frame, which fixes the order of the stages. AdvanceUntil chooses
 * the length of each virtual step from NextDueDelay and WantsFrames; RealTimeLoop uses the same
 * two to choose how long to sleep.
 */
#include "platform/time/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "platform/time/Inbox.h"
#include "platform/time/Log.h"

namespace ludo {

namespace {
Engine* g_current = nullptr;

double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Engine(ClockKind kind) : routines_(time_) {
    if (kind == ClockKind::Virtual) {
        auto clock = std::make_unique<VirtualClock>();
        virtualClock_ = clock.get();
        clock_ = std::move(clock);
    } else {
        clock_ = std::make_unique<RealClock>();
    }
    startClock_ = lastClock_ = ClockNow();
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Done first, while this engine is still current and its members are alive: destroying a
    // routine runs the destructors of its locals, which may call Engine::Current().
    routines_.StopEverything();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
    assert(g_current && "no Engine exists; construct one (or a Runtime) first");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// The lower bounds protect later arithmetic: the fixed step and both frame rates are used as
// divisors and must not reach zero. A time scale of 0 is valid, and a negative one becomes 0 so
// scaled time can't run backwards.
void Engine::SetTimeScale(double scale) { timeScale_ = std::max(0.0, scale); }
void Engine::SetFixedDeltaTime(double seconds) { fixedDeltaTime_ = std::max(0.001, seconds); }
void Engine::SetMaxFixedStepsPerFrame(int steps) { maxFixedSteps_ = std::max(1, steps); }
void Engine::SetMaximumDeltaTime(double seconds) { maximumDeltaTime_ = std::max(0.001, seconds); }
void Engine::SetTargetFrameRate(double fps) { targetFps_ = std::max(1.0, fps); }
void Engine::SetVirtualFrameRate(double fps) { virtualFps_ = std::max(1.0, fps); }

void Engine::InvokeRepeating(Owner owner, std::string_view name, double delay, double period,
                             std::function<void()> fn) {
    // Written as a negation so that NaN is caught too. With asserts off, the call goes on with
    // period 0, as InvokeSlot passes for a single call.
    if (!(period > 0)) {
        assert(false && "InvokeRepeating needs a period > 0; use Invoke for a single call");
        LogLine("InvokeRepeating(" + std::string(name) + ") with period <= 0 runs once");
        period = 0;
    }
    calls_.Add(owner, name, time_.time + std::max(0.0, delay), period, std::move(fn));
}

void Engine::CancelInvoke(Owner owner, std::string_view name) { calls_.Cancel(owner, name); }
void Engine::CancelInvoke(Owner owner) { calls_.Cancel(owner); }
bool Engine::IsInvoking(Owner owner, std::string_view name) const { return calls_.IsPending(owner, name); }
bool Engine::IsInvoking(Owner owner) const { return calls_.IsPending(owner); }

RoutineHandle Engine::StartCoroutine(Owner owner, Routine routine) {
    return routines_.Start(owner, std::move(routine));
}

void Engine::CallDeferred(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

void Engine::ReleaseOwner(Owner owner) {
    calls_.Cancel(owner);
    routines_.StopAll(owner);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OwnerReleased(owner);
}

void Engine::AttachSystem(FrameSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    // upper_bound inserts after systems of equal Order(), so those run in the order attached. The
    // search needs a sorted list, so Order() must not change while a system is attached.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), system,
                               [](FrameSystem* a, FrameSystem* b) { return a->Order() < b->Order(); });
    systems_.insert(at, system);
}

void Engine::DetachSystem(FrameSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// The overdue test precedes the pause test, so work already due reports 0 even at scale 0. With
// time at 10, a target of 11 and scale 0.5, the result is 1 / 0.5 = 2 clock seconds.
double Engine::ClockDelayUntilScaled(double scaledTime) const {
    if (scaledTime == kNever) return kNever;
    const double diff = scaledTime - time_.time;
    if (diff <= 0) return 0;
    if (timeScale_ <= 0) return kNever;
    return diff / timeScale_;
}

double Engine::NextDueDelay() const {
    if (!deferred_.empty() || !Inbox::Main().Empty()) return 0;
    double d = std::min(ClockDelayUntilScaled(calls_.NextDue()),
                        ClockDelayUntilScaled(routines_.NextScaledDue()));
    const double realDue = routines_.NextRealtimeDue();
    // Realtime waits are stamped on the clock counted from startClock_, so the present is moved to
    // that origin before subtracting.
    if (realDue != kNever) d = std::min(d, std::max(0.0, realDue - (ClockNow() - startClock_)));
    for (FrameSystem* s : systems_) d = std::min(d, s->NextDueDelay());
    return std::max(0.0, d);
}

bool Engine::WantsFrames() const {
    if (routines_.WantsFrames()) return true;
    for (FrameSystem* s : systems_)
        if (s->WantsFrames() || s->WantsFixedSteps()) return true;
    return false;
}

// The clamp limits deltaTime and unscaledTime, but realtimeSinceStartup comes from the clock
// itself. After a 2 s hitch with the default limit of 1/3 s, unscaledTime gains 1/3 while
// realtimeSinceStartup gains the full 2.
void Engine::Frame(double clockSeconds, bool clamp) {
    const double raw = std::max(0.0, clockSeconds);
    const double dt = clamp ? std::min(raw, maximumDeltaTime_) : raw;
    ++time_.frameCount;
    time_.timeScale = timeScale_;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * timeScale_;
    time_.time += time_.deltaTime;
    time_.realtimeSinceStartup = ClockNow() - startClock_;

    Inbox::Main().Drain();
    calls_.RunDue(time_.time);
    routines_.RunDue();
    RunFixedSteps();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Update();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Animate();
    routines_.RunEndOfFrame();
    // Placed after the end-of-frame routines, so deferred work they queue still runs in this
    // frame.
    RunDeferred();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Deferred();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Deletions();
    if (draw_) draw_();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FrameEnded();
}

void Engine::RunFixedSteps() {
    const double fd = fixedDeltaTime_;
    time_.fixedDeltaTime = fd;
    bool wanted = false;
    for (FrameSystem* s : systems_) wanted = wanted || s->WantsFixedSteps();
    if (!wanted) {
        // Keep the fixed clock in step without running empty steps (an hour is 180,000 of them).
        const double behind = time_.time - time_.fixedTime;
        // Adds whole steps only: 0.05 s behind at 0.02 moves the fixed clock by 0.04 and keeps
        // 0.01 for later frames.
        if (behind + kTimeEpsilon >= fd) time_.fixedTime += std::floor((behind + kTimeEpsilon) / fd) * fd;
        return;
    }
    int steps = 0;
    while (time_.fixedTime + fd <= time_.time + kTimeEpsilon) {
        if (steps == maxFixedSteps_) {
            // Too far behind (a long hitch): drop the rest rather than spiral.
            const double behind = time_.time - time_.fixedTime;
            // Whole steps again, so the fraction carries over. With 0.02 s steps, a limit of 8 and
            // 1/3 s to catch up, 8 steps run and cover 0.16; the remaining 0.173 holds 8 more,
            // which are skipped, leaving about 0.013.
            time_.fixedTime += std::floor((behind + kTimeEpsilon) / fd) * fd;
            break;
        }
        time_.fixedTime += fd;
        ++time_.fixedStepCount;
        ++steps;
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(fd);
    }
}

void Engine::RunDeferred() {
    if (deferred_.empty()) return;
    std::vector<std::function<void()>> batch;
    // Swapping first lets fn use CallDeferred without disturbing the loop: what it adds lands in
    // the emptied queue for the next frame.
    batch.swap(deferred_);
    inDeferred_ = true;
    for (auto& fn : batch) fn();
    inDeferred_ = false;
}

void Engine::Step(double seconds) {
    if (!IsVirtual()) {
        assert(false && "Engine::Step needs a virtual clock; use RunFrame on a real clock");
        RunFrame();
        return;
    }
    seconds = std::max(0.0, seconds);
    (*virtualClock_).AdvanceBy(seconds);
    lastClock_ = ClockNow();
    Frame(seconds, false);
}

bool Engine::AdvanceUntil(const std::function<bool()>& pred, double maxSeconds) {
    if (!IsVirtual()) {
        assert(false && "Engine::AdvanceUntil needs a virtual clock; use RunUntil");
        return RunUntil(pred, maxSeconds);
    }
    if (pred && pred()) return true;
    const double target = ClockNow() + std::max(0.0, maxSeconds);
    if (maxSeconds <= 0) {
        Step(0);
        return pred && pred();
    }
    const double frame = 1.0 / virtualFps_;
    while (ClockNow() < target - kTimeEpsilon) {
        const double remain = target - ClockNow();
        // The nearest due work sets the step and frame-driven work caps it. With frames wanted at
        // 60 fps and a call due in 0.025 s, the steps are 1/60 and then about 0.0083. With nothing
        // pending, the limit to remain gives a single jump to the target.
        double step = NextDueDelay();
        if (WantsFrames()) step = std::min(step, frame);
        if (step <= kTimeEpsilon) {
            // Work due now runs in a zero-length frame, but never twice in a row: a routine
            // that keeps waiting 0 s must not freeze virtual time.
            step = lastStepWasZero_ ? frame : 0;
        }
        step = std::min(step, remain);
        lastStepWasZero_ = step <= kTimeEpsilon;
        Step(lastStepWasZero_ ? 0 : step);
        if (pred && pred()) return true;
    }
    return pred && pred();
}

void Engine::Advance(double seconds) {
    if (seconds <= 0) {
        Step(0);
        return;
    }
    AdvanceUntil(nullptr, seconds);
}

void Engine::RunFrame() {
    if (IsVirtual()) {
        Step(0);
        return;
    }
    // Read before the frame runs, so time spent in this frame's callbacks counts towards the next
    // delta.
    const double now = ClockNow();
    Frame(now - lastClock_, true);
    lastClock_ = now;
}

// Runs at least one frame, since quit, stop and the deadline are tested after Frame. quit_ is
// cleared on entry, so a Quit() made before the loop starts doesn't end it.
void Engine::RealTimeLoop(const std::function<bool()>* stop, double timeoutSeconds) {
    quit_ = false;
    const double wallStart = WallNow();
    const double deadline = timeoutSeconds == kNever ? kNever : wallStart + timeoutSeconds;
    double lastWall = wallStart;
    if (!IsVirtual()) lastClock_ = ClockNow();
    for (;;) {
        const double frameStart = WallNow();
        if (IsVirtual()) {
            const double elapsed = frameStart - lastWall;
            (*virtualClock_).AdvanceBy(elapsed);
            lastClock_ = ClockNow();
            Frame(elapsed, true);
        } else {
            const double now = ClockNow();
            Frame(now - lastClock_, true);
            lastClock_ = now;
        }
        lastWall = frameStart;
        if (quit_ || (stop && (*stop)()) || WallNow() >= deadline) break;
        double wait;
        if (!HasDrawHook() && !WantsFrames())
            wait = NextDueDelay();  // headless and idle: block until due work or a post
        else
            wait = 1.0 / targetFps_ - (WallNow() - frameStart);
        // The hour keeps the timeout finite when there is neither due work nor a deadline. A
        // result of 0 or less, as after a frame that overran its share, skips the wait and starts
        // the next frame directly.
        wait = std::min({wait, deadline - WallNow(), 3600.0});
        if (wait > 0) Inbox::Main().WaitFor(std::chrono::duration<double>(wait));
    }
}

int Engine::Run() {
    RealTimeLoop(nullptr, kNever);
    return exitCode_;
}

bool Engine::RunUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    if (pred && pred()) return true;
    RealTimeLoop(&pred, timeoutSeconds);
    return pred && pred();
}

void Engine::Quit(int exitCode) {
    exitCode_ = exitCode;
    quit_ = true;
}

}  // namespace ludo
