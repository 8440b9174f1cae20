// Scheduled calls on the virtual clock: due times, repetition, cancelling, time scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time/Engine.h"

namespace ludo {
namespace {

// Checks one-shot and repeating calls on an engine whose virtual clock moves only when Advance is
// called. A call is known by its owner's address and its name, so the int owner is there only to
// supply an address. Callbacks record the game time at which they run, which lets the tests
// compare due times and not just counts.
struct CallsFixture : ::testing::Test {
    Engine engine;
    std::vector<double> fired;
    int owner = 0;
    // During a callback the clock stands at the due time, not at the end of the advance: a call
    // due at 0.5 inside Advance(2) records 0.5.
    void Record() { fired.push_back(engine.Time().time); }
};

TEST_F(CallsFixture, AnInvokeFiresOnceExactlyAtItsDueTime) {
    engine.Invoke(&owner, "Step", 0.5, [&] { Record(); });
    engine.Advance(2);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_DOUBLE_EQ(fired[0], 0.5);
    EXPECT_FALSE(engine.IsInvoking(&owner, "Step"));
}

TEST_F(CallsFixture, InvokeRepeatingKeepsItsPeriodWithoutDrift) {
    // The lost-network warning pattern: 0.5 s, then every 5 s.
    engine.InvokeRepeating(&owner, "Warn", 0.5, 5, [&] { Record(); });
    // The fifth call is due at 0.5 + 4 * 5 = 20.5, just inside the advance; the sixth would come
    // at 25.5.
    engine.Advance(20.6);
    EXPECT_EQ(fired, (std::vector<double>{0.5, 5.5, 10.5, 15.5, 20.5}));
    EXPECT_TRUE(engine.IsInvoking(&owner, "Warn"));
    engine.CancelInvoke(&owner, "Warn");
    engine.Advance(10);
    EXPECT_EQ(fired.size(), 5u);
}

TEST_F(CallsFixture, ACallAddedWhileCallsRunWaitsForTheNextFrame) {
    uint64_t outerFrame = 0, innerFrame = 0;
    engine.Invoke(&owner, "Outer", 0, [&] {
        outerFrame = engine.Time().frameCount;
        // The inner call is due at once but is held for the next frame, so calls that add calls
        // cannot keep one frame from ending.
        engine.Invoke(&owner, "Inner", 0, [&] { innerFrame = engine.Time().frameCount; });
    });
    engine.Advance(1);
    EXPECT_GT(outerFrame, 0u);
    EXPECT_EQ(innerFrame, outerFrame + 1);
}

TEST_F(CallsFixture, CancellingByOwnerEndsEveryNameAndLeavesOtherOwners) {
    int other = 0;
    engine.Invoke(&owner, "A", 1, [&] { Record(); });
    engine.InvokeRepeating(&owner, "B", 1, 1, [&] { Record(); });
    engine.Invoke(&other, "A", 1, [&] { Record(); });
    // Without a name this cancels both of this owner's calls; the other owner's "A" has the same
    // name and still fires.
    engine.CancelInvoke(&owner);
    EXPECT_FALSE(engine.IsInvoking(&owner));
    EXPECT_TRUE(engine.IsInvoking(&other, "A"));
    engine.Advance(3);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(CallsFixture, ARepeatingCallThatCancelsItselfStops) {
    int count = 0;
    engine.InvokeRepeating(&owner, "Count", 1, 1, [&] {
        if (++count == 3) engine.CancelInvoke(&owner, "Count");
    });
    engine.Advance(10);
    EXPECT_EQ(count, 3);
}

TEST_F(CallsFixture, TimeScaleStretchesScheduledCallsAndZeroPausesThem) {
    engine.SetTimeScale(0.5);
    engine.Invoke(&owner, "Half", 1, [&] { Record(); });
    // 1.5 s at half speed is 0.75 s of game time, short of 1; the next 0.5 s brings it to exactly
    // 1.
    engine.Advance(1.5);
    EXPECT_TRUE(fired.empty());
    engine.Advance(0.5);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(engine.Time().unscaledTime, 2.0, 1e-9);

    engine.SetTimeScale(0);
    engine.Invoke(&owner, "Paused", 0.1, [&] { Record(); });
    engine.Advance(100);
    EXPECT_EQ(fired.size(), 1u);
    engine.SetTimeScale(1);
    engine.Advance(0.2);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(CallsFixture, AnHourOfSparseWorkTakesFewFrames) {
    // The lobby online count pattern: 1 s, then every 15 s, for an hour of virtual time.
    int count = 0;
    engine.InvokeRepeating(&owner, "OnlineCount", 1, 15, [&] { ++count; });
    const uint64_t before = engine.Time().frameCount;
    engine.Advance(3600);
    // Calls fall at 1, 16 and so on up to 1 + 239 * 15 = 3586, which makes 240; the next is due at
    // 3601.
    EXPECT_EQ(count, 240);
    // About one frame for each call: the clock jumps from one due time to the next.
    EXPECT_LE(engine.Time().frameCount - before, 242u);
    EXPECT_NEAR(engine.Time().time, 3600, 1e-6);
}

}  // namespace
}  // namespace ludo
