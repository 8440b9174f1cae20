// Which pawns a roll lets move, when the move is automatic, arming and tapping; and the
// computer's rule chain on small positions.
#include <gtest/gtest.h>

#include <set>

#include "GameFixture.h"

namespace ludo::testing {
namespace {

// Places pawns by path index and hands the dice value straight to the controller, so no roll or
// turn is needed. The outcome is read from two places: the enabled flag of each pawn, and the
// "move" lines of the recorder, which are written when a move starts and so are there before the
// clock advances. Tests that care about the finished walk advance the clock by 0.35 seconds per
// square. The computer cases use the same placement but also check which rule made the choice.
struct ArmCase {
    const char* name;
    std::array<int, 4> positions;
    int dice;
    std::set<int> armed;
    int autoMoved;  // -1: none
};

class ArmingTest : public GameTest, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmingTest, MovablePawnsAreArmedUnlessTheChoiceIsSingle) {
    const ArmCase& c = GetParam();
    // Human seats in a local match, so a real choice is left to the user as armed pawns.
    Build(2, /*bots=*/false, GameType::LOCAL);
    StartAndSeat();
    std::vector<LPawnDataModel> pawns;
    // Each entry is a pawn id and its path index; -1 is the yard and 56 the win box.
    for (int i = 0; i < 4; ++i) pawns.push_back({i, c.positions[static_cast<size_t>(i)]});
    Place(0, pawns);
    game().FindMoveablePawn(Seat(0), c.dice);
    std::set<int> armed;
    for (int i = 0; i < 4; ++i)
        if (PawnOf(0, i)->IsEnable) armed.insert(i);
    EXPECT_EQ(armed, c.armed);
    const auto moves = recorder.Of("move");
    if (c.autoMoved < 0) {
        EXPECT_TRUE(moves.empty());
    } else {
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].a, c.autoMoved);
    }
}

// From 52 a five would need index 57, past the win box at 56, while a four lands on it exactly.
// Two pawns on square 20 are the same choice for a three, so pawn 0 moves at once, but a six also
// lets the yard pawns out and the choice goes to the user. Pawns at 20 and 25 are two different
// moves, so both are armed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArmingTest,
    ::testing::Values(ArmCase{"a_pawn_at_52_cannot_move_five", {52, 56, 56, 56}, 5, {}, -1},
                      ArmCase{"a_pawn_at_52_finishes_with_four", {52, -1, -1, -1}, 4, {}, 0},
                      ArmCase{"a_six_with_every_pawn_in_the_yard", {-1, -1, -1, -1}, 6, {0, 1, 2, 3}, -1},
                      ArmCase{"two_pawns_on_one_square", {20, 20, -1, -1}, 3, {}, 0},
                      ArmCase{"two_on_one_square_and_the_yard_with_a_six", {20, 20, -1, -1}, 6, {0, 1, 2, 3}, -1},
                      ArmCase{"one_out_and_one_in_with_a_six", {20, -1, 56, 56}, 6, {0, 1}, -1},
                      ArmCase{"two_squares", {20, 25, 56, -1}, 3, {0, 1}, -1},
                      ArmCase{"a_single_pawn_in_the_yard_with_a_six", {-1, 56, 56, 56}, 6, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, TappingAnArmedPawnDisarmsTheSeatAndMovesThatPawn) {
    Build(2, /*bots=*/false, GameType::LOCAL);
    StartAndSeat();
    // Pawns 2 and 3 stay in the yard, where a three cannot move them, so the two placed pawns are
    // the choice.
    Place(0, {{0, 20}, {1, 25}});
    game().FindMoveablePawn(Seat(0), 3);
    ASSERT_TRUE(PawnOf(0, 1)->IsEnable);
    ASSERT_TRUE(PawnOf(0, 1)->GetButton()->Tap());
    EXPECT_FALSE(PawnOf(0, 0)->IsEnable);
    EXPECT_FALSE(PawnOf(0, 1)->IsEnable);
    // The tap must have disarmed the whole seat, or a second pawn could move on the same roll.
    EXPECT_FALSE(PawnOf(0, 0)->GetButton()->Tap()) << "a disarmed pawn takes no tap";
    const auto moves = recorder.Of("move");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].a, 1);
    EXPECT_EQ(moves[0].b, 25);
    EXPECT_EQ(moves[0].c, 28);
    // Three squares at 0.35 seconds each take 1.05 seconds. The tiny extra keeps rounding from
    // leaving the last step undone.
    runtime.engine.Advance(3 * 0.35 + 1e-6);
    EXPECT_EQ(PawnOf(0, 1)->Position(), 28);
}

// A footstep is a splash, not a trail: no square keeps its dot once the pawn has walked on (a
// headless match shows the end state at once; in a window the dot fades within half a second).
TEST_F(GameTest, AWalkLeavesNoDotsOnTheSquaresItPassed) {
    Build(2, /*bots=*/false, GameType::LOCAL);
    StartAndSeat();
    Place(0, {{0, 20}});
    // Pawn 0 is the one pawn that a five can move, so the walk starts without a tap.
    game().FindMoveablePawn(Seat(0), 5);
    runtime.engine.Advance(5 * 0.35 + 1e-6);
    ASSERT_EQ(PawnOf(0, 0)->Position(), 25);
    const std::vector<Cell*>& path = *game().GetPath(Seat(0)->HomePosition);
    // Both the square it left, 20, and the square it reached, 25, are checked along with those
    // between.
    for (int i = 20; i <= 25; ++i)
        EXPECT_FALSE(path[static_cast<size_t>(i)]->splashDot->GetNode()->ActiveSelf()) << "square " << i;
}

// ---- the computer's rule chain --------------------------------------------------------------

struct Opponent {
    int seat;
    int pawn;
    int viewerIndex;  // where it stands, as an index in the computer's own path
};

// The computer's own four pawns, the opponents near them, and the rule and pawn expected for one
// dice value.
struct ComputerCase {
    const char* name;
    std::array<int, 4> own;
    std::vector<Opponent> opponents;
    int dice;
    rules::ComputerRule rule;
    int pawn;
};

class ComputerRuleTest : public GameTest, public ::testing::WithParamInterface<ComputerCase> {};

TEST_P(ComputerRuleTest, TheFirstRuleThatFindsAPawnPicksIt) {
    const ComputerCase& c = GetParam();
    // Four seats are needed because some cases place opponents on two other seats.
    Build(4);
    StartAndSeat();
    std::vector<LPawnDataModel> pawns;
    for (int i = 0; i < 4; ++i) pawns.push_back({i, c.own[static_cast<size_t>(i)]});
    Place(0, pawns);
    const int viewer = game().SeatColor(*Seat(0));
    for (const Opponent& o : c.opponents) {
        // Cases give opponents in the computer's own path indexes, which makes distances easy to
        // read. The index is turned into a cell id and then into the opponent's own index, since
        // Place expects the latter.
        const int cell = Board().topology.CellAt(viewer, o.viewerIndex);
        const int index = Board().topology.PathIndexOfCell(game().SeatColor(*Seat(o.seat)), cell);
        ASSERT_GE(index, 0) << c.name;
        Place(o.seat, {{o.pawn, index}});
    }
    game().PlayAIMove(Seat(0), c.dice);
    // The rule is checked as well as the pawn, because two rules can pick the same pawn for
    // different reasons.
    EXPECT_EQ(game().LastComputerRule(), c.rule);
    const auto moves = recorder.Of("move");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].a, c.pawn);
}

using R = rules::ComputerRule;
// Each case also offers a lower rule something to pick. A pawn at 10 with a six captures at 16
// although three pawns could open, and 50 plus six reaches the win box although an opponent at 28
// threatens the pawn at 30. An opponent two squares behind the pawn at 20 is nearer than one three
// behind the pawn at 30. With a three, 5 reaches the safe square 8. With no better reason, 40
// beats 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerRuleTest,
    ::testing::Values(
        ComputerCase{"a_six_with_all_pawns_home_opens_pawn_0", {-1, -1, -1, -1}, {}, 6, R::OpenPawn, 0},
        ComputerCase{"a_capture_beats_opening", {10, -1, -1, -1}, {{1, 0, 16}}, 6, R::KillOpponent, 0},
        ComputerCase{"the_win_box_before_any_threat", {50, 20, 30, 41}, {{1, 0, 28}}, 6, R::SetWinBox, 0},
        ComputerCase{"the_nearest_threat", {20, 30, -1, -1}, {{1, 0, 27}, {2, 0, 18}}, 1, R::EscapeThreat, 0},
        ComputerCase{"a_threat_across_the_ring_start_beats_a_near_one", {2, 20, -1, -1}, {{1, 0, 50}, {2, 0, 19}}, 1,
                     R::EscapeThreat, 0},
        ComputerCase{"a_safe_landing", {5, 30, -1, -1}, {}, 3, R::MoveSafeCell, 0},
        ComputerCase{"close_ahead_of_an_opponent", {34, 10, -1, -1}, {{1, 0, 31}}, 1, R::FollowOpponent, 0},
        ComputerCase{"otherwise_the_most_advanced", {30, 40, -1, -1}, {}, 2, R::HighestIndex, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ludo::testing
