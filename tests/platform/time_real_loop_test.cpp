// The real-clock loop: IO threads hand work over through the inbox and wake the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/time/Engine.h"
#include "platform/time/Inbox.h"

namespace ludo {
namespace {

TEST(RealLoop, APostFromAnIoThreadRunsOnTheLoopAndEndsRunUntil) {
    Engine engine(Engine::ClockKind::Real);
    bool delivered = false;
    std::thread io([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Inbox::Main().Post([&] { delivered = true; });
    });
    // The timeout is only a watchdog: the post ends the wait long before it.
    EXPECT_TRUE(engine.RunUntil([&] { return delivered; }, 30));
    io.join();
}

TEST(RealLoop, HeadlessRunBlocksUntilDueWorkAndQuitEndsIt) {
    Engine engine(Engine::ClockKind::Real);
    int calls = 0;
    int owner = 0;
    engine.InvokeRepeating(&owner, "Tick", 0.01, 0.01, [&] {
        if (++calls == 3) engine.Quit(7);
    });
    EXPECT_EQ(engine.Run(), 7);
    EXPECT_EQ(calls, 3);
    EXPECT_LT(engine.Time().frameCount, 1000u);  // it slept between calls instead of spinning
}

TEST(RealLoop, AVirtualClockFollowsTheWallClockInsideRunUntil) {
    Engine engine;
    bool fired = false;
    int owner = 0;
    engine.Invoke(&owner, "Soon", 0.02, [&] { fired = true; });
    EXPECT_TRUE(engine.RunUntil([&] { return fired; }, 30));
    EXPECT_GE(engine.Time().time, 0.02 - 1e-9);
}

}  // namespace
}  // namespace ludo
