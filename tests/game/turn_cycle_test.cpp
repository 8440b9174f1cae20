// The local turn cycle on a real screen and engine loop: who plays when, extra turns, the six
// limit, finished players, the end of the match, and the move and roll timings in virtual time.
#include <gtest/gtest.h>

#include "GameFixture.h"

namespace ludo::testing {
namespace {

// Plays local matches in virtual time and judges them by the recorder's log of turns, rolls,
// moves, captures and ranks. A typical test builds a table, seats the players, puts pawns on
// chosen squares and scripts the dice, in that order, and only then advances the engine. Exact
// times come from differences between log entries or from the clock at the moment an event
// appears. The whole-match tests use a seed instead of scripted dice, and the last test repeats
// the move timing with a draw hook set.
constexpr double kFirstTurn = 3.7;  // 0.2 s to seat the players, 3.5 s of start countdown

class TurnCycleTest : public GameTest {
protected:
    // Turns the log's user ids into seat numbers in playing order. Repeats are kept, because an
    // extra turn shows up as the same seat twice in a row.
    std::vector<int> TurnSeats() {
        std::vector<int> out;
        for (const auto& l : recorder.Of("turn")) out.push_back(game().GetPlayer(l.user)->Position);
        return out;
    }
};

TEST_F(TurnCycleTest, SeatZeroHasTheFirstTurnWithAValueFromListA) {
    Build(2);
    StartAndSeat();
    RunToFirstTurn();
    const auto turns = recorder.Of("turn");
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0].t, kFirstTurn, 1e-9);
    EXPECT_EQ(game().GetPlayer(turns[0].user)->Position, 0);
    ASSERT_FALSE(dice.listLengths.empty());
    // The list is recognised by its length alone.
    EXPECT_EQ(dice.listLengths[0], static_cast<int>(DiceLists::A.size()));
}

struct ExtraTurnCase {
    const char* name;
    // Each pawn entry is the pawn's number followed by its index on its own seat's path, where 56
    // is the win box. An empty setup leaves the pawns where seating put them.
    std::vector<std::pair<int, std::vector<LPawnDataModel>>> setup;  // seat -> pawns
    std::vector<int> dice;
    std::vector<int> expectedTurnSeats;
};

class ExtraTurnTest : public TurnCycleTest, public ::testing::WithParamInterface<ExtraTurnCase> {};

TEST_P(ExtraTurnTest, TheSamePlayerRollsAgainOnlyAfterASixACaptureOrTheWinBox) {
    const ExtraTurnCase& c = GetParam();
    Build(2);
    StartAndSeat();
    for (const auto& [seat, pawns] : c.setup) Place(seat, pawns);
    dice.values.assign(c.dice.begin(), c.dice.end());
    // Runs until the expected number of turns is logged and the scripted dice are used up, with
    // 200 s as the limit if that never happens.
    runtime.engine.AdvanceUntil([&] { return recorder.Of("turn").size() > c.expectedTurnSeats.size() - 1 && dice.values.empty(); }, 200);
    runtime.engine.Advance(5);
    std::vector<int> seats = TurnSeats();
    // Play goes on past the script, so only the expected prefix is compared. Taking the smaller
    // size matters: growing the vector would pad it with zeros, which would read as turns of seat
    // 0.
    seats.resize(std::min(seats.size(), c.expectedTurnSeats.size()));
    EXPECT_EQ(seats, c.expectedTurnSeats);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtraTurnTest,
    ::testing::Values(
        ExtraTurnCase{"a_six_then_a_three", {}, {6, 3, 2}, {0, 0, 2}},
        // Seat 2's pawn at its index 38 stands on red's index 12.
        ExtraTurnCase{"a_capture_with_a_two", {{0, {{0, 10}}}, {2, {{0, 38}}}}, {2, 1, 1}, {0, 0, 2}},
        ExtraTurnCase{"reaching_the_win_box", {{0, {{0, 53}}}}, {3, 1, 4}, {0, 0, 2}},
        ExtraTurnCase{"a_six_that_cannot_be_used", {{0, {{0, 52}, {1, 56}, {2, 56}, {3, 56}}}}, {6, 2}, {0, 2}},
        ExtraTurnCase{"a_plain_roll", {}, {4, 4, 4}, {0, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnCycleTest, TheThirdSixInARowIsNotPlayedAndTheTurnPassesHalfASecondLater) {
    Build(2);
    StartAndSeat();
    dice.values = {6, 6, 6, 1};
    runtime.engine.Advance(kFirstTurn + 10);
    const auto rolls = recorder.Of("roll");
    const auto turns = recorder.Of("turn");
    ASSERT_GE(rolls.size(), 3u);
    ASSERT_GE(turns.size(), 4u);
    EXPECT_EQ(TurnSeats()[0], 0);
    EXPECT_EQ(TurnSeats()[1], 0);
    EXPECT_EQ(TurnSeats()[2], 0);
    EXPECT_EQ(TurnSeats()[3], 2);
    int movesBeforePass = 0;
    for (const auto& m : recorder.Of("move"))
        if (m.t < turns[3].t) ++movesBeforePass;
    EXPECT_EQ(movesBeforePass, 2) << "only the first two sixes move";
    // There is one roll per turn up to here, so rolls[2] is the third six and turns[3] is the
    // first turn after it.
    EXPECT_NEAR(turns[3].t - rolls[2].t, 0.5, 1e-9);
}

// The rolling pictures cycle for kRollSteps (0.01 s each), long enough to read as a roll.
TEST_F(TurnCycleTest, ARollIsReportedAHalfSecondPressAndTheRollingPicturesAfterTheTurnStarts) {
    Build(2);
    StartAndSeat();
    dice.values = {5};
    // This window has to hold the half-second press and all the rolling steps, so a much larger
    // kRollSteps would need a longer run here.
    runtime.engine.Advance(kFirstTurn + 1);
    const auto turns = recorder.Of("turn");
    const auto rolls = recorder.Of("roll");
    ASSERT_FALSE(rolls.empty());
    EXPECT_NEAR(rolls[0].t - turns[0].t, 0.5 + DiceController::kRollSteps * 0.01, 1e-9);
}

TEST_F(TurnCycleTest, AMoveTakesThirtyFiveHundredthsPerSquareThenATenthBeforeTheNextTurn) {
    Build(2);
    StartAndSeat();
    Place(0, {{0, 10}});
    dice.values = {4, 3};
    runtime.engine.AdvanceUntil([&] { return recorder.Of("roll").size() == 1; }, 10);
    const double rolled = Now();
    Pawn* pawn = PawnOf(0, 0);
    for (int square = 1; square <= 4; ++square) {
        // The step is worked out from the time since the roll, so the small offsets don't add up
        // over the squares. For square 2 the clock stands at 0.350001, and advancing 0.349998
        // stops it at 0.699999, one microsecond before the pawn lands.
        runtime.engine.Advance(0.35 * square - (Now() - rolled) - 1e-6);
        EXPECT_EQ(pawn->Position(), 10 + square - 1) << "just before square " << square;
        runtime.engine.Advance(2e-6);
        EXPECT_EQ(pawn->Position(), 10 + square) << "square " << square;
    }
    runtime.engine.Advance(1);
    const auto turns = recorder.Of("turn");
    ASSERT_GE(turns.size(), 2u);
    EXPECT_NEAR(turns[1].t - rolled, 4 * 0.35 + 0.1, 1e-9);
}

TEST_F(TurnCycleTest, ACapturedPawnWalksHomeInThreeTenthsAndReachesItsYardAfterTheLastLeg) {
    Build(2);
    StartAndSeat();
    Place(0, {{0, 2}});
    Place(2, {{1, 30}});  // yellow's index 30 is red's index 4
    dice.values = {2, 1};
    // Stopping as soon as the capture is logged makes the clock reading below the capture's own
    // time, from which the walk home is measured.
    runtime.engine.AdvanceUntil([&] { return !recorder.Of("capture").empty(); }, 20);
    const double captured = Now();
    const auto capture = recorder.Of("capture");
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture[0].a, 1);
    // The capture is logged with the victim's pawn number and its index on its own path, so 30
    // here and not red's 4.
    EXPECT_EQ(capture[0].b, 30);
    Pawn* victim = PawnOf(2, 1);
    const double home = LPlayerController::BiteReturnSeconds(30, 0.3);
    // That is 0.29 + 0.1 + 0.35 = 0.74 s, longer than the 0.3 s before the next turn, so the
    // victim is still walking when that turn begins.
    EXPECT_NEAR(home, 0.3 * 29 / 30 + 0.1 + 0.35, 1e-12);
    runtime.engine.Advance(home - 1e-6);
    EXPECT_EQ(victim->Position(), 30) << "the position is rewritten only in the yard";
    runtime.engine.Advance(2e-6);
    EXPECT_EQ(victim->Position(), -1);
    // Only the capturing pawn is left on the square. Seat 0's extra turn has begun by now, but its
    // half-second press is not over, so that pawn has not moved on.
    EXPECT_TRUE(game().GetPath(Seat(0)->HomePosition)->at(4)->PawnCount() == 1);
    const auto turns = recorder.Of("turn");
    ASSERT_GE(turns.size(), 2u);
    EXPECT_NEAR(turns[1].t - captured, 0.3, 1e-9) << "the next turn waits for the capture's 0.3 s";
    EXPECT_EQ(game().GetPlayer(turns[1].user)->Position, 0) << "a capture gives one more roll";
}

TEST_F(TurnCycleTest, AFinishedPlayerIsSkippedAndTheLastPlayerLeftIsRankedMaxPlayer) {
    Build(3);
    StartAndSeat();
    // Seat 0 needs only a 1 to bring its last pawn from 55 to 56. Seat 1 needs 6 in all, which the
    // script splits into 2 and 4 around seat 2's turn.
    Place(0, {{0, 56}, {1, 56}, {2, 56}, {3, 55}});
    Place(1, {{0, 56}, {1, 56}, {2, 56}, {3, 50}});
    // Seat 0 finishes; seat 1 moves to 52; seat 2 cannot move; seat 1 finishes.
    dice.values = {1, 2, 2, 4};
    runtime.engine.Advance(kFirstTurn + 40);
    ASSERT_TRUE(game().IsMatchOver());
    const std::vector<int> seats = TurnSeats();
    ASSERT_GE(seats.size(), 4u);
    EXPECT_EQ(seats[0], 0);
    EXPECT_EQ(seats[1], 1) << "finishing the fourth pawn gives no extra turn";
    EXPECT_EQ(seats[2], 2);
    EXPECT_EQ(seats[3], 1) << "the finished seat 0 is skipped";
    const auto& result = game().Result();
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].Pos, 0);
    EXPECT_EQ(result[0].Rank, 1);
    EXPECT_EQ(result[1].Pos, 1);
    EXPECT_EQ(result[1].Rank, 2);
    EXPECT_EQ(result[2].Pos, 2);
    EXPECT_EQ(result[2].Rank, 3) << "the last player left gets MaxPlayer";
    EXPECT_EQ(match->Shell().resultDialogs, 1);
    // There are three result lines but only two rank events: the last player left is ranked in the
    // result without an event of its own.
    EXPECT_EQ(recorder.Of("rank").size(), 2u);
}

TEST_F(TurnCycleTest, AWholeComputerMatchEndsWithEveryRankGivenOnce) {
    Build(4);
    StartAndSeat();
    game().SetSeed(99);
    ASSERT_TRUE(match->RunToEnd());
    std::vector<int> ranks;
    for (const auto& line : game().Result()) ranks.push_back(line.Rank);
    // The expected order also checks that the result lines are sorted by rank, not by seat.
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(TurnCycleTest, TheSameSeedPlaysTheSameMatch) {
    auto play = [this](std::uint64_t seed) {
        recorder.lines.clear();
        Build(4);
        match->Start(seed, &recorder);
        // Times in the trace must count from this match's start, or two identical matches begun at
        // different clock readings would not compare equal.
        recorder.start = runtime.engine.Time().time;
        EXPECT_TRUE(match->RunToEnd());
        // Each entry joins time, event, user and both numbers. std::to_string writes six decimals,
        // so times are compared to the microsecond.
        std::vector<std::string> trace;
        for (const auto& l : recorder.lines)
            trace.push_back(std::to_string(l.t) + l.ev + l.user + std::to_string(l.a) + std::to_string(l.b));
        match.reset();
        return trace;
    };
    const auto first = play(7);
    EXPECT_EQ(first, play(7));
    // A different seed has to give a different trace; otherwise the check above would also pass if
    // the seed had no effect.
    EXPECT_NE(first, play(8));
}

TEST_F(TurnCycleTest, ARemovedPlayersTurnPassesAndTheMatchGoesOn) {
    Build(3);
    StartAndSeat();
    RunToFirstTurn();
    const std::string removed = Seat(0)->UserId;
    // The removal comes during seat 0's own turn, the case where the match could stall waiting for
    // a player who has gone.
    game().RemovePlayer(removed);
    EXPECT_FALSE(Seat(0)->IsPlayer);
    runtime.engine.Advance(3);
    const auto turns = recorder.Of("turn");
    ASSERT_GE(turns.size(), 2u);
    EXPECT_NE(turns.back().user, removed);
    // The loop starts at 1 because turns[0] is the turn the player was given before being removed.
    for (size_t i = 1; i < turns.size(); ++i) EXPECT_NE(turns[i].user, removed);
}

// Whose turn it is reads at a glance: that seat's highlight and full, larger dice; every other
// seat's highlight off (a seat's colour tint must not light it) and its dice dimmed.
TEST_F(TurnCycleTest, OnlyTheSeatOnTurnIsHighlightedAndTheOthersDiceAreDimmed) {
    Build(4);
    StartAndSeat();
    RunToFirstTurn();
    const std::string onTurn = recorder.Of("turn").back().user;
    for (int pos = 0; pos < 4; ++pos) {
        LPlayerController* seat = Seat(pos);
        ASSERT_NE(seat, nullptr);
        // The seat on turn is taken from the log, so the panels are checked against the recorded
        // turn and not against a fixed seat.
        const bool mine = seat->UserId == onTurn;
        SCOPED_TRACE(pos);
        EXPECT_EQ(seat->LocalTurnPanel->GetColor().a, mine ? 1.0f : 0.0f);
        EXPECT_EQ(seat->DicePanel->GetBehaviour<ui::CanvasGroup>()->Alpha(),
                  mine ? 1.0f : LPlayerController::kIdleDiceAlpha);
        EXPECT_EQ(seat->diceController->Face(), 0) << "no roll yet: the ghosted face";
    }
}

}  // namespace
}  // namespace ludo::testing

namespace ludo::testing {
namespace {

// With a renderer drawing, the pictures move in between; the match's timing does not change.
TEST_F(TurnCycleTest, WhenARendererDrawsPawnsMoveInBetweenOnTheSameTimetable) {
    // The hook draws nothing; having one set is enough to make the pawns' pictures move between
    // squares.
    runtime.engine.SetDrawHook([] {});
    Build(2);
    StartAndSeat();
    Place(0, {{0, 10}});
    dice.values = {4, 3};
    runtime.engine.AdvanceUntil([&] { return recorder.Of("roll").size() == 1; }, 10);
    const double rolled = Now();
    Pawn* pawn = PawnOf(0, 0);
    const std::vector<Cell*>& path = *game().GetPath(Seat(0)->HomePosition);
    const ui::Vec2 from = path[10]->DesignPosition();
    const ui::Vec2 to = path[11]->DesignPosition();
    // Half of the 0.35 s a square takes, so the picture should be well clear of both squares while
    // the pawn's logical position is still 10.
    runtime.engine.Advance(0.175);
    const ui::Vec2 mid = pawn->GetNode()->AnchoredPosition();
    EXPECT_GT((mid - from).Length(), 1.0f) << "the pawn has left its square";
    EXPECT_GT((to - mid).Length(), 1.0f) << "and is not there yet";
    EXPECT_EQ(pawn->Position(), 10);
    // Brings the clock to just past 1.4 s after the roll, when all four squares are done, allowing
    // for the 0.175 s already spent.
    runtime.engine.Advance(4 * 0.35 - (Now() - rolled) + 1e-6);
    EXPECT_EQ(pawn->Position(), 14);
    runtime.engine.Advance(1);
    const auto turns = recorder.Of("turn");
    ASSERT_GE(turns.size(), 2u);
    // The same 1.5 s between roll and next turn as in the test without a draw hook.
    EXPECT_NEAR(turns[1].t - rolled, 4 * 0.35 + 0.1, 1e-9);
    runtime.engine.SetDrawHook(nullptr);
}

}  // namespace
}  // namespace ludo::testing
