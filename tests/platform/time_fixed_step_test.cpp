// The fixed step (0.02 s) and the order of the frame stages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screens/Runtime.h"
#include "platform/time/Inbox.h"

namespace ludo {
namespace {

// The turn-timer ring's pattern: elapsed += step on every fixed step until the total is reached.
class Ring : public ui::Behaviour {
public:
    double elapsed = 0;
    double total = 15;
    // Negative means still running. Once a time is stored here, FixedUpdate returns early and
    // neither steps nor elapsed change again.
    double timedOutAt = -1;
    int steps = 0;

protected:
    void FixedUpdate() override {
        if (timedOutAt >= 0) return;
        ++steps;
        elapsed += Time().fixedDeltaTime;
        // The small slack absorbs rounding: 750 additions of 0.02 may end a hair under 15, and the
        // ring would then need a 751st step.
        if (elapsed >= total - 1e-9) timedOutAt = Time().fixedTime;
    }
};

TEST(FixedStep, ARingTimesOutAfterExactlyItsTotalOfFixedSteps) {
    Runtime rt;
    auto* ring = rt.tree.Root()->CreateChild("ActionTimeLayer")->AddBehaviour<Ring>();
    rt.engine.Advance(20);
    // 15 / 0.02 = 750. The advance runs five seconds longer to show that counting stops.
    EXPECT_EQ(ring->steps, 750);
    EXPECT_NEAR(ring->timedOutAt, 15, 1e-6);
}

TEST(FixedStep, TimeScaleSlowsFixedStepsWithScaledTime) {
    Runtime rt;
    auto* ring = rt.tree.Root()->CreateChild("Ring")->AddBehaviour<Ring>();
    // Out of reach for this test, so the ring counts all the steps it gets.
    ring->total = 1000;
    rt.engine.SetTimeScale(0.5);
    rt.engine.Advance(2);
    // 2 s at half speed is 1 s of game time, or 50 steps of 0.02 s.
    EXPECT_EQ(ring->steps, 50);
}

TEST(FixedStep, ALongFrameRunsAtMostTheCapAndDropsTheRest) {
    Runtime rt;
    auto* ring = rt.tree.Root()->CreateChild("Ring")->AddBehaviour<Ring>();
    ring->total = 1000;
    rt.engine.Step(0);  // Start runs first
    rt.engine.Step(1.0);  // 50 steps behind
    // The cap is 8 steps in a frame; the other 42 are dropped.
    EXPECT_EQ(ring->steps, 8);
    rt.engine.Step(0.02);
    EXPECT_EQ(ring->steps, 9);  // no backlog carried over
}

TEST(FrameOrder, InboxCallsRoutinesAndDeferredWorkRunInTheirStages) {
    Engine engine;
    std::vector<std::string> order;
    int owner = 0;
    // The work is registered in another order than the expected one, with the inbox last, so the
    // result shows the order of the stages.
    engine.Invoke(&owner, "Call", 0, [&] { order.push_back("call"); });
    engine.StartCoroutine(&owner, [&]() -> Routine {
        co_await NextFrame();
        order.push_back("routine");
        co_await EndOfFrame();
        order.push_back("end-of-frame");
    });
    engine.CallDeferred([&] { order.push_back("deferred"); });
    engine.SetDrawHook([&] { order.push_back("draw"); });
    Inbox::Main().Post([&] { order.push_back("inbox"); });
    engine.Step(0.01);
    EXPECT_EQ(order, (std::vector<std::string>{"inbox", "call", "routine", "end-of-frame", "deferred", "draw"}));
}

TEST(FrameOrder, AnInboxPostMakesAdvanceRunAFrameAtOnce) {
    Engine engine;
    double at = -1;
    engine.Advance(5);
    Inbox::Main().Post([&] { at = engine.Time().time; });
    // The post runs before the clock jumps ahead, so it sees 5 and not 105.
    engine.Advance(100);
    EXPECT_NEAR(at, 5, 1e-9);
}

}  // namespace
}  // namespace ludo
