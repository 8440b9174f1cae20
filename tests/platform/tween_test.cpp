// Tweens on the virtual clock: values and completion times, eases, loops, sequences,
// time scale, killing, and tweens dying with their node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screens/Runtime.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

namespace ludo {
namespace {

using ui::Vec2;

// Checks tweens against a Runtime by stopping its clock at chosen moments and comparing node and
// widget values. A tween is built with chained settings, runs as the engine advances, and calls
// back on updates, on finished loops and on completion; a sequence places several tweens, pauses
// and callbacks on one timeline. Where a value is checked midway the ease is linear, so the
// expected number is a plain proportion. Tweens belong to their target, which lets them be killed
// by node and makes them end when the node is destroyed.
struct TweenFixture : ::testing::Test {
    Runtime rt;
    // Needs the runtime, so it must stay declared after it; the pointer is not owned here.
    ui::Node* node = rt.tree.Root()->CreateChild("Pawn");
    std::vector<std::string> log;
    void Note(const std::string& what) {
        // Five characters keep three decimals below ten seconds: 3.7 reads "3.700".
        log.push_back(what + "@" + std::to_string(rt.engine.Time().time).substr(0, 5));
    }
};

TEST_F(TweenFixture, AMoveReachesItsTargetAndCompletesExactlyAtItsDuration) {
    double completedAt = -1;
    Tween::Move(node, {350, 0}, 0.35).SetEase(Ease::Linear).OnComplete([&] { completedAt = rt.engine.Time().time; });
    // Half of the duration, so x is half of 350.
    rt.engine.Advance(0.175);
    EXPECT_NEAR(node->AnchoredPosition().x, 175, 0.5);
    rt.engine.Advance(1);
    EXPECT_DOUBLE_EQ(node->AnchoredPosition().x, 350);
    // The advance went on to 1.175 s, yet the callback sees the clock at the tween's own end.
    EXPECT_NEAR(completedAt, 0.35, 1e-9);
}

TEST_F(TweenFixture, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it covers just the eases whose values lie between these two
    // names.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), 0), 0);
        EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), 1), 1);
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoots
    // This ease first moves backwards, below its starting value.
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
    EXPECT_NEAR(EaseValue(Ease::InOutQuad, 0.5f), 0.5f, 1e-6);
}

TEST_F(TweenFixture, DelayPostponesTheStartAndTheStartValueIsReadWhenItEnds) {
    Tween::Scale(node, 2.0f, 1).SetDelay(0.5).SetEase(Ease::Linear);
    rt.engine.Advance(0.25);
    node->SetLocalScale(1.5f);  // changed during the delay: the tween starts from here
    rt.engine.Advance(0.75);
    // The clock is at 1.0 and the delay took 0.5, so the tween is halfway from 1.5 to 2: 1.5 +
    // 0.25 = 1.75.
    EXPECT_NEAR(node->LocalScale().x, 1.75, 1e-3);
    rt.engine.Advance(1);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 2);
}

// One row runs x from 0 to 100 in one second per loop; the expected x is the value after the given
// number of seconds.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    double at;
    float expected;
};

TEST_F(TweenFixture, LoopTypesFollowTheirPattern) {
    // A yoyo at 1.25 s is a quarter into its way back, so 100 - 25 = 75. An incremental tween at
    // 2.5 s has two full loops behind it and half of the third, so 200 + 50 = 250.
    const LoopCase cases[] = {
        {"restart mid second loop", 3, LoopType::Restart, 1.5, 50},
        {"yoyo mid second loop runs back", 3, LoopType::Yoyo, 1.5, 50},
        {"yoyo at the end of the second loop is back home", 2, LoopType::Yoyo, 5, 0},
        {"restart ends on the target", 2, LoopType::Restart, 5, 100},
        {"incremental keeps going", 3, LoopType::Incremental, 2.5, 250},
        {"yoyo a quarter into the second loop", 2, LoopType::Yoyo, 1.25, 75},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A runtime for each row gives a fresh clock and a node with no earlier tween on it.
        Runtime local;
        ui::Node* n = local.tree.Root()->CreateChild("N");
        Tween::MoveX(n, 100, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        local.engine.Advance(c.at);
        EXPECT_NEAR(n->AnchoredPosition().x, c.expected, 0.01);
    }
}

TEST_F(TweenFixture, EndlessYoyoPulsesUntilKilled) {
    // The armed-pawn pulse: 1.08 and back, 0.3 s each way, forever.
    int steps = 0;
    // A loop count of -1 never runs out, so only a kill or the end of the node stops it.
    TweenHandle pulse = Tween::Scale(node, 1.08f, 0.3).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
    rt.engine.Advance(3);
    // Each way counts as a step: 3 / 0.3 = 10.
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(pulse.IsActive());
    EXPECT_TRUE(Tween::IsTweening(node));
    Tween::Kill(node);
    EXPECT_FALSE(pulse.IsActive());
    EXPECT_FALSE(Tween::IsTweening(node));
    // A plain kill leaves the scale wherever the pulse had brought it, and it must stay there.
    const Vec2 frozen = node->LocalScale();
    rt.engine.Advance(1);
    EXPECT_EQ(node->LocalScale(), frozen);
}

TEST_F(TweenFixture, KillWithCompleteJumpsToTheEndAndRunsOnComplete) {
    bool completed = false;
    Tween::Move(node, {10, 20}, 5).OnComplete([&] { completed = true; });
    rt.engine.Advance(1);
    // Four of the five seconds are left; the flag makes the tween jump to its end value, and the
    // result is the number of tweens killed.
    EXPECT_EQ(Tween::Kill(node, true), 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(node->AnchoredPosition(), (Vec2{10, 20}));
}

TEST_F(TweenFixture, ASequencePlaysItsPartsInOrderAtTheirTimes) {
    // The toast: grow 0.6 -> 1 in 0.35 s, stay 3 s, fade out 0.35 s, then go.
    auto* group = node->AddBehaviour<ui::CanvasGroup>();
    Sequence s = Tween::NewSequence(node);
    // The parts follow each other: growing until 0.35 s, the pause until 3.35 s, the fade until
    // 3.7 s, and then the callback at that same moment.
    s.Append(Tween::Scale(node, 1.0f, 0.35).From(0.6f).SetEase(Ease::OutBounce).OnComplete([&] { Note("grown"); }))
        .AppendInterval(3)
        .Append(Tween::Fade(group, 0, 0.35).SetEase(Ease::Linear))
        .AppendCallback([&] { Note("gone"); });
    s.OnComplete([&] { Note("done"); });
    EXPECT_FLOAT_EQ(node->LocalScale().x, 0.6f);  // From() shows the start value at once
    // 3.525 s is 0.175 s into the fade, which is half of its length.
    rt.engine.Advance(3.525);
    EXPECT_NEAR(group->Alpha(), 0.5, 1e-3);
    rt.engine.Advance(5);
    // The appended callback and the sequence's own completion share one time, and the appended one
    // runs first.
    EXPECT_EQ(log, (std::vector<std::string>{"grown@0.350", "gone@3.700", "done@3.700"}));
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, JoinAndInsertPlayAlongsideTheOthers) {
    ui::Node* other = rt.tree.Root()->CreateChild("Other");
    Sequence s = Tween::NewSequence();
    // Join starts together with the part before it, while Insert takes a time counted from the
    // start of the sequence. At 0.75 s the inserted move is therefore half done, giving y = 25.
    s.Append(Tween::MoveX(node, 100, 1).SetEase(Ease::Linear))
        .Join(Tween::MoveX(other, 100, 1).SetEase(Ease::Linear))
        .Insert(0.5, Tween::MoveY(other, 50, 0.5).SetEase(Ease::Linear))
        .InsertCallback(0.25, [&] { Note("quarter"); });
    rt.engine.Advance(0.75);
    EXPECT_NEAR(node->AnchoredPosition().x, 75, 0.01);
    EXPECT_NEAR(other->AnchoredPosition().x, 75, 0.01);
    EXPECT_NEAR(other->AnchoredPosition().y, 25, 0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"quarter@0.250"}));
}

TEST_F(TweenFixture, ARestartingSequenceRewindsItsPartsEachLoop) {
    Sequence s = Tween::NewSequence();
    int calls = 0;
    s.Append(Tween::MoveX(node, 100, 1).SetEase(Ease::Linear)).AppendCallback([&] { ++calls; });
    s.SetLoops(3);
    rt.engine.Advance(1.5);
    // Halfway through the second loop x is 50 again, which needs the part to be set back to 0 when
    // the loop restarts.
    EXPECT_NEAR(node->AnchoredPosition().x, 50, 0.01);
    rt.engine.Advance(5);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(node->AnchoredPosition().x, 100);
}

TEST_F(TweenFixture, TimeScaleSlowsTweensUnlessTheyRunOnUnscaledTime) {
    ui::Node* free = rt.tree.Root()->CreateChild("Free");
    rt.engine.SetTimeScale(0.5);
    Tween::MoveX(node, 100, 1).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on unscaled time: after one second it is done, while the
    // scaled one is at half.
    Tween::MoveX(free, 100, 1).SetEase(Ease::Linear).SetUpdate(true);
    rt.engine.Advance(1);
    EXPECT_NEAR(node->AnchoredPosition().x, 50, 0.01);
    EXPECT_FLOAT_EQ(free->AnchoredPosition().x, 100);
}

TEST_F(TweenFixture, AStoppedGameClockFreezesScaledTweensWithoutSteppingFrames) {
    Tween::Scale(node, 1.08f, 0.3).SetLoops(-1, LoopType::Yoyo);
    rt.engine.Advance(0.1);
    rt.engine.SetTimeScale(0);
    const Vec2 frozen = node->LocalScale();
    const uint64_t before = rt.engine.Time().frameCount;
    rt.engine.Advance(3600);
    // A tween on a stopped clock has nothing to update, so the hour is jumped and not stepped at
    // the frame rate.
    EXPECT_LE(rt.engine.Time().frameCount - before, 2u);
    EXPECT_EQ(node->LocalScale(), frozen);
}

TEST_F(TweenFixture, DestroyingTheNodeKillsItsTweensWithoutRunningOnComplete) {
    bool completed = false;
    TweenHandle h = Tween::Move(node, {100, 0}, 1).OnComplete([&] { completed = true; });
    rt.engine.Advance(0.5);
    node->Destroy();
    // Runs a frame without moving time, so the removal of the node is carried out before the
    // handle is checked.
    rt.engine.Advance(0);
    EXPECT_FALSE(h.IsActive());
    // Goes past the moment when the tween would have completed, to show that its callback never
    // comes.
    rt.engine.Advance(2);
    EXPECT_FALSE(completed);
    EXPECT_EQ(rt.tweens.ActiveCount(), 0);
}

TEST_F(TweenFixture, ACallbackMayStartTheNextTweenAndKillItsOwn) {
    // A pawn walks square by square: each step starts the next from its completion.
    int squares = 0;
    // A named std::function, because the lambda has to pass itself on to the next tween.
    std::function<void()> step = [&] {
        // The fourth completion starts nothing more, so x ends at 4 * 10 = 40, after 4 * 0.35 =
        // 1.4 s.
        if (++squares == 4) return;
        Tween::MoveX(node, node->AnchoredPosition().x + 10, 0.35).SetEase(Ease::Linear).OnComplete(step);
    };
    Tween::MoveX(node, 10, 0.35).SetEase(Ease::Linear).OnComplete(step);
    rt.engine.Advance(2);
    EXPECT_EQ(squares, 4);
    EXPECT_FLOAT_EQ(node->AnchoredPosition().x, 40);

    // Declared first so that the update callback can kill its own tween; updates come during
    // Advance, when the handle is already assigned.
    TweenHandle self;
    int updates = 0;
    self = Tween::MoveY(node, 100, 1).OnUpdate([&] {
        if (++updates == 3) self.Kill();
    });
    rt.engine.Advance(1);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenFixture, FillAndFadeDriveTheWidgetsAndIdsKillTheirTweens) {
    auto* ring = node->AddBehaviour<ui::Image>("GamePlay/timer_ring");
    ring->SetFillAmount(0);
    Tween::Fill(ring, 1, 2).SetEase(Ease::Linear).SetId("ring");
    rt.engine.Advance(1);
    EXPECT_NEAR(ring->FillAmount(), 0.5, 1e-3);
    // Killing by id stops the fill without completing it, so the ring stays half full through the
    // next second.
    EXPECT_EQ(Tween::KillById("ring"), 1);
    rt.engine.Advance(1);
    EXPECT_NEAR(ring->FillAmount(), 0.5, 1e-3);

    Tween::Fade(node, 0.2f, 0.5).SetEase(Ease::Linear);  // no group: the image fades
    rt.engine.Advance(1);
    EXPECT_NEAR(ring->Alpha(), 0.2, 1e-3);
}

TEST_F(TweenFixture, AShakeReturnsToTheStartingScale) {
    node->SetLocalScale(1);
    Tween::ShakeScale(node, 0.1, 0.5, 1, 0.5f);
    // A stop partway lets the shake act on the scale before it ends, so the final check is about
    // the return.
    rt.engine.Advance(0.05);
    rt.engine.Advance(1);
    EXPECT_EQ(node->LocalScale(), (Vec2{1, 1}));
}

TEST_F(TweenFixture, ADelayedCallFiresOnceAtItsTime) {
    double at = -1;
    Tween::DelayedCall(node, 0.75, [&] { at = rt.engine.Time().time; });
    rt.engine.Advance(2);
    EXPECT_NEAR(at, 0.75, 1e-9);
}

TEST_F(TweenFixture, RunningTweensStepAtTheFrameRateAndIdleTimeIsJumped) {
    Tween::MoveX(node, 100, 1).SetEase(Ease::Linear);
    uint64_t before = rt.engine.Time().frameCount;
    rt.engine.Advance(1);
    const uint64_t tweenFrames = rt.engine.Time().frameCount - before;
    // One second at about 60 frames per second, with a little room for the first and last frame.
    EXPECT_GE(tweenFrames, 59u);
    EXPECT_LE(tweenFrames, 62u);
    before = rt.engine.Time().frameCount;
    rt.engine.Advance(3600);
    // With no tween left, the clock crosses the whole hour in at most two frames.
    EXPECT_LE(rt.engine.Time().frameCount - before, 2u);
}

}  // namespace
}  // namespace ludo
