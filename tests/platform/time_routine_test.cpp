// Routines on the virtual clock: waits, nesting, stopping, stale handles, realtime waits.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/time/Engine.h"
#include "platform/time/Log.h"

namespace ludo {
namespace {

// Checks coroutines run by the engine on its virtual clock: how they wait, call each other, stop
// and fail. A routine runs at once inside StartCoroutine up to its first wait and then goes on
// only while the test advances the engine. The routine functions get a pointer to the fixture and
// write "what@time" lines, so the log shows both the order and the moment of each resumption. The
// owner's address ties routines and calls together for release, while a handle stands for one
// single run.
struct RoutineFixture : ::testing::Test {
    Engine engine;
    std::vector<std::string> log;
    int owner = 0;
    // The time is cut to four characters, so 0.5 reads "0.50"; from ten seconds on one decimal
    // would be lost.
    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(engine.Time().time).substr(0, 4)); }
};

Routine Countdown(RoutineFixture* f, int from) {
    for (int n = from; n >= 0; --n) {
        f->Note(std::to_string(n));
        // The wait also follows the last number, so a countdown from 3 notes "0" at 3 s and ends
        // at 4 s.
        co_await Wait(1);
    }
}

TEST_F(RoutineFixture, WaitInsideALoopResumesOnEverySecond) {
    engine.StartCoroutine(&owner, Countdown(this, 3));
    EXPECT_EQ(log, (std::vector<std::string>{"3@0.00"}));  // runs at once up to its first wait
    engine.Advance(10);
    EXPECT_EQ(log, (std::vector<std::string>{"3@0.00", "2@1.00", "1@2.00", "0@3.00"}));
}

Routine Leaf(RoutineFixture* f) {
    f->Note("leaf-start");
    co_await Wait(0.5);
    f->Note("leaf-end");
}

Routine Middle(RoutineFixture* f) {
    // The leaf starts inside this call, and the middle routine goes on at the moment the leaf
    // ends, so both lines carry 0.50.
    co_await Leaf(f);
    f->Note("middle-after-leaf");
    co_await Wait(0.25);
    f->Note("middle-end");
}

TEST_F(RoutineFixture, AwaitingARoutineResumesTheCallerWhenItEnds) {
    RoutineHandle h = engine.StartCoroutine(&owner, Middle(this));
    engine.Advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"leaf-start@0.00", "leaf-end@0.50",
                                             "middle-after-leaf@0.50", "middle-end@0.75"}));
    EXPECT_FALSE(engine.IsRunning(h));
}

// Counts live coroutine frames: a local of this type is destroyed with its frame, even when the
// frame is dropped while suspended.
struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
};

// Each level holds a tracker and awaits the next, and only the innermost one waits on the clock.
// Depth 3 gives the frames 3, 2, 1 and 0, so four trackers are alive.
Routine Deep(int* alive, int depth) {
    Tracker t(alive);
    if (depth > 0)
        co_await Deep(alive, depth - 1);
    else
        co_await Wait(100);
}

TEST_F(RoutineFixture, StoppingANestedRoutineDestroysTheWholeChain) {
    int alive = 0;
    RoutineHandle h = engine.StartCoroutine(&owner, Deep(&alive, 3));
    EXPECT_EQ(alive, 4);
    engine.Advance(1);
    engine.StopCoroutine(h);
    // There is no advance after the stop, so the whole chain has to be destroyed within the
    // StopCoroutine call.
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(engine.IsRunning(h));
}

TEST_F(RoutineFixture, ReleasingTheOwnerStopsItsRoutinesAndCallsOnly) {
    int alive = 0, other = 0;
    engine.StartCoroutine(&owner, Deep(&alive, 1));
    RoutineHandle keep = engine.StartCoroutine(&other, Deep(&alive, 0));
    bool called = false;
    engine.Invoke(&owner, "Late", 1, [&] { called = true; });
    engine.ReleaseOwner(&owner);
    engine.Advance(2);
    // Three trackers were alive, two of them in the released owner's chain, so the other owner's
    // one remains.
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(called);
    EXPECT_TRUE(engine.IsRunning(keep));
    engine.StopCoroutine(keep);  // `alive` lives on this stack
}

TEST_F(RoutineFixture, AHandleOfAFinishedRoutineStaysStaleWhenItsSlotIsReused) {
    RoutineHandle first = engine.StartCoroutine(&owner, Leaf(this));
    engine.Advance(1);
    RoutineHandle second = engine.StartCoroutine(&owner, Leaf(this));
    // Both handles hold the same slot number, so the slot alone cannot tell the finished run from
    // the new one.
    EXPECT_EQ(first.slot, second.slot);
    EXPECT_FALSE(engine.IsRunning(first));
    EXPECT_TRUE(engine.IsRunning(second));
    engine.StopCoroutine(first);  // stale: must not stop the new one
    EXPECT_TRUE(engine.IsRunning(second));
}

Routine Waits(RoutineFixture* f) {
    co_await WaitRealtime(4);
    f->Note("realtime");
    co_await Wait(1);
    f->Note("scaled");
}

TEST_F(RoutineFixture, RealtimeWaitsIgnoreAPausedGameClock) {
    // A chat bubble lives 4 s of real time even while the game clock is stopped.
    engine.SetTimeScale(0);
    engine.StartCoroutine(&owner, Waits(this));
    engine.Advance(4);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NEAR(engine.Time().realtimeSinceStartup, 4, 1e-9);
    // The second wait runs on game time, which stands still at scale 0 however much real time
    // passes.
    engine.Advance(50);
    EXPECT_EQ(log.size(), 1u);
    engine.SetTimeScale(2);
    // Half a second at double speed is the one second of game time that the wait needs.
    engine.Advance(0.5);
    EXPECT_EQ(log.size(), 2u);
}

Routine FrameSteps(RoutineFixture* f, std::vector<uint64_t>* frames) {
    // The first number is taken inside StartCoroutine, before the test advances the engine.
    frames->push_back(f->engine.Time().frameCount);
    co_await NextFrame();
    frames->push_back(f->engine.Time().frameCount);
    co_await NextFrame();
    frames->push_back(f->engine.Time().frameCount);
}

TEST_F(RoutineFixture, NextFrameResumesOnConsecutiveFrames) {
    std::vector<uint64_t> frames;
    engine.StartCoroutine(&owner, FrameSteps(this, &frames));
    engine.Advance(1);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], frames[0] + 1);
    EXPECT_EQ(frames[2], frames[1] + 1);
}

TEST_F(RoutineFixture, WaitUntilResumesWhenTheConditionTurnsTrueAndNotBefore) {
    bool ready = false;
    engine.Invoke(&owner, "Ready", 2, [&] { ready = true; });
    double resumedAt = -1;
    engine.StartCoroutine(&owner, [&]() -> Routine {
        co_await WaitUntil([&] { return ready; });
        resumedAt = engine.Time().time;
        co_await WaitWhile([&] { return false; });  // already false: no suspension
        log.push_back("after-while");
    });
    // Stops just short of 2 s, when the flag is set; resumedAt must still hold its starting value
    // of -1.
    engine.Advance(1.9);
    EXPECT_LT(resumedAt, 0);
    engine.Advance(1);
    EXPECT_NEAR(resumedAt, 2, 1e-9);
    EXPECT_EQ(log, (std::vector<std::string>{"after-while"}));
}

TEST_F(RoutineFixture, ARoutineStoppingItselfEndsAtItsNextWait) {
    // Declared ahead of the routine, which reads it. The first wait lets StartCoroutine return and
    // fill the handle before the routine uses it.
    RoutineHandle self;
    int steps = 0;
    self = engine.StartCoroutine(&owner, [&]() -> Routine {
        co_await Wait(1);
        ++steps;
        engine.StopCoroutine(self);
        ++steps;  // still runs: the frame cannot vanish under itself
        co_await Wait(1);
        ++steps;
    });
    engine.Advance(5);
    // The steps on both sides of the stop are counted, and the one after the next wait is not.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(engine.IsRunning(self));
}

TEST_F(RoutineFixture, AnExceptionEndsOnlyThatRoutineWithALogLine) {
    std::vector<std::string> lines;
    // The sink is replaced for the whole process and writes to a local vector, so the old one must
    // come back before this test returns.
    LogSink previous = SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
    RoutineHandle h = engine.StartCoroutine(&owner, []() -> Routine {
        co_await Wait(0.1);
        throw std::runtime_error("bad reply");
    });
    engine.StartCoroutine(&owner, Countdown(this, 1));
    engine.Advance(3);
    // Restored before the checks, because a failed ASSERT leaves the function at once and would
    // skip it.
    SetLogSink(previous);
    EXPECT_FALSE(engine.IsRunning(h));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("bad reply"), std::string::npos);
    // The countdown started beside the failing routine still makes both its notes, "1" and "0".
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(RoutineFixture, EndOfFrameResumesInTheSameFrame) {
    uint64_t started = 0, resumed = 0;
    // Starting from a scheduled call puts the routine inside a running frame whose end-of-frame
    // stage is still to come.
    engine.Invoke(&owner, "Go", 0.5, [&] {
        engine.StartCoroutine(&owner, [&]() -> Routine {
            started = engine.Time().frameCount;
            co_await EndOfFrame();
            resumed = engine.Time().frameCount;
        });
    });
    engine.Advance(1);
    EXPECT_GT(started, 0u);
    EXPECT_EQ(resumed, started);
}

TEST_F(RoutineFixture, ZeroWaitsInALoopDoNotFreezeVirtualTime) {
    int spins = 0;
    engine.StartCoroutine(&owner, [&]() -> Routine {
        for (;;) {
            ++spins;
            // Even a zero wait must give up the frame; if it resumed in place, this loop would
            // never let Advance return.
            co_await Wait(0);
        }
    });
    engine.Advance(1);
    EXPECT_NEAR(engine.Time().time, 1, 1e-9);
    EXPECT_LE(spins, 200);
}

}  // namespace
}  // namespace ludo
