// Which pawns may move, when the move is automatic, whom a landing captures, and who rolls next.
#include <gtest/gtest.h>

#include <vector>

#include "core/rules/ClassicBoard.h"
#include "core/rules/PawnRules.h"

namespace ludo::rules {
namespace {

// Checks the rules of one turn: which pawns a roll can move, what ResolveMove reports for the
// chosen pawn, how ApplyMove writes that report to the board, and whether the same player rolls
// again. ResolveMove describes a move and leaves its board unchanged, so a test has to call
// ApplyMove to see pawns shift. Opponents are placed through SameSquare because a position is an
// index in its owner's own path.
constexpr int Y = kYardPosition;
constexpr int kRed = 0, kGreen = 1, kYellow = 2, kBlue = 3;

// Index, in `color`'s path, of the ring square that is red's index `redIndex` (the paths are
// the ring rotated by 13 squares per colour).
int SameSquare(int color, int redIndex) { return (redIndex - kRingStep * color + kRingLength) % kRingLength; }

std::vector<int> Ids(const MovablePawns& movable) { return {movable.begin(), movable.end()}; }

struct MovableCase {
    const char* name;
    PawnPositions pawns;
    int dice;
    std::vector<int> movable;
    // True when there is nothing to decide: one movable pawn, or several that all stand on the
    // same square outside the yard. An empty list gives false.
    bool single;
};

void PrintTo(const MovableCase& c, std::ostream* os) { *os << c.name; }

class MovablePawnsTable : public testing::TestWithParam<MovableCase> {};

TEST_P(MovablePawnsTable, FollowTheYardOvershootAndSingleChoiceRules) {
    const MovableCase& c = GetParam();
    const MovablePawns movable = FindMoveablePawns(c.pawns, c.dice);
    EXPECT_EQ(Ids(movable), c.movable);
    EXPECT_EQ(IsSingleChoice(c.pawns, movable), c.single);
}

// A move fits when position plus dice is at most 56: 52 + 4 reaches the win box, 52 + 5 = 57 does
// not. Two pawns stacked on 20 are one choice with a 3, but a 6 also frees the yard pawns and the
// choice returns. Four yard pawns with a 6 share a position and still need a choice. In the last
// case 57, -2 and 99 are rejected, while -1 is the yard value and may enter on the 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovablePawnsTable,
    testing::Values(
        MovableCase{"AllInYardWithoutSix", {Y, Y, Y, Y}, 5, {}, false},
        MovableCase{"AllInYardWithSixNeedAChoice", {Y, Y, Y, Y}, 6, {0, 1, 2, 3}, false},
        MovableCase{"OneOutOneInYardWithSixBothMove", {10, Y, 56, 56}, 6, {0, 1}, false},
        MovableCase{"OneOutWithoutSixIsAutomatic", {10, Y, Y, Y}, 3, {0}, true},
        MovableCase{"OvershootingTheWinBoxIsNotAMove", {52, Y, Y, Y}, 5, {}, false},
        MovableCase{"ExactlyReachingTheWinBoxIsAMove", {52, Y, Y, Y}, 4, {0}, true},
        MovableCase{"FinishedPawnsNeverMove", {56, 56, 56, 55}, 1, {3}, true},
        MovableCase{"StackedPawnsOnOneSquareAreAutomatic", {Y, 20, Y, 20}, 3, {1, 3}, true},
        MovableCase{"StackedPawnsAndAYardPawnWithSixNeedAChoice", {Y, 20, Y, 20}, 6, {0, 1, 2, 3}, false},
        MovableCase{"PawnsOnTwoSquaresNeedAChoice", {20, 30, Y, Y}, 2, {0, 1}, false},
        MovableCase{"OnlyThePawnThatFitsInTheHomeColumnMoves", {51, 53, Y, Y}, 4, {0}, true},
        MovableCase{"DiceOutsideOneToSixMovesNothing", {10, 20, Y, Y}, 7, {}, false},
        MovableCase{"PositionsOffThePathMoveNothing", {57, -2, 99, -1}, 6, {3}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PawnRules, APawnLeavingTheYardEntersOnItsStartSquare) {
    EXPECT_EQ(TargetPosition(Y, 6), 0);
    // Here -1 means that there is no move, yet it is also the yard value, so a caller has to test
    // the result before storing it as a position.
    EXPECT_EQ(TargetPosition(Y, 5), -1);
    EXPECT_EQ(TargetPosition(50, 6), 56);
    EXPECT_EQ(TargetPosition(51, 6), -1);
}

// ---- capture ------------------------------------------------------------------------------

struct CaptureCase {
    const char* name;
    BoardPawns board;  // before the move; red's pawn 0 moves from 17 with a 3 to red index 20
    std::vector<PawnRef> captured;
};

constexpr int kTarget = 20;  // a plain ring square
// Blue stays in the yard. Red's pawn 0 must stand on 17, three short of the target, so a table
// case that passes its own red pawns keeps 17 in the first place.
BoardPawns Board(PawnPositions green, PawnPositions yellow = {Y, Y, Y, Y}, PawnPositions red = {17, Y, Y, Y}) {
    return {red, green, yellow, {Y, Y, Y, Y}};
}

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class CaptureTable : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTable, SendsLoneOpponentsHomeAndSparesBlocksAndSafeSquares) {
    const CaptureCase& c = GetParam();
    const MoveOutcome move = ResolveMove(ClassicBoard(), c.board, kRed, 0, 3);
    ASSERT_TRUE(move.legal);
    EXPECT_EQ(move.ToPos, kTarget);
    EXPECT_EQ(std::vector<PawnRef>(move.captured.begin(), move.captured.end()), c.captured);
    EXPECT_EQ(move.IsPlayerBite(), !c.captured.empty());
}

// Red's 20 is 20 - 13 + 52 = 59, modulo 52 = 7, in green's path, and 20 - 26 + 52 = 46 in
// yellow's.
const int G = SameSquare(kGreen, kTarget);
const int YL = SameSquare(kYellow, kTarget);

// Blocks are counted per colour: two green pawns stay while a single yellow beside them goes, and
// one green plus one yellow are both captured. Red's own pawns on the square neither protect an
// opponent nor get captured. The last case puts green at its own index 20, which is red's 33 and
// so not the target square.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureTable,
    testing::Values(
        CaptureCase{"ALoneOpponentIsCaptured", Board({G, Y, Y, Y}), {{kGreen, 0}}},
        CaptureCase{"TwoOfOneOpponentFormABlock", Board({Y, G, G, Y}), {}},
        CaptureCase{"LoneOpponentsOfTwoColoursAreBothCaptured", Board({Y, Y, Y, G}, {YL, Y, Y, Y}), {{kGreen, 3}, {kYellow, 0}}},
        CaptureCase{"ABlockStaysWhileTheLoneOpponentBesideItGoes", Board({G, G, Y, Y}, {Y, YL, Y, Y}), {{kYellow, 1}}},
        CaptureCase{"TheMoversOwnPawnThereChangesNothing", Board({Y, G, Y, Y}, {Y, Y, Y, Y}, {17, kTarget, Y, Y}), {{kGreen, 1}}},
        CaptureCase{"OwnPawnsAreNeverCaptured", Board({Y, Y, Y, Y}, {Y, Y, Y, Y}, {17, kTarget, kTarget, Y}), {}},
        CaptureCase{"AnOpponentAtTheSameIndexOfItsOwnPathIsElsewhere", Board({kTarget, Y, Y, Y}), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PawnRules, NothingIsCapturedOnASafeSquare) {
    const int star = 21;  // red's index 21, a star
    // Green waits on the star as a lone pawn, which on a plain square would be captured.
    const BoardPawns board = {{{star - 4, Y, Y, Y}, {SameSquare(kGreen, star), Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}};
    const MoveOutcome move = ResolveMove(ClassicBoard(), board, kRed, 0, 4);
    ASSERT_TRUE(move.legal);
    EXPECT_TRUE(move.captured.empty());

    // A pawn entering captures nothing on its start square, where another colour's pawn may wait.
    const BoardPawns atStart = {{{Y, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}, {SameSquare(kBlue, 0), Y, Y, Y}}};
    // Blue's index 13 is red's start square (0 - 39 + 52), so the pawn entering with a 6 lands
    // beside it.
    const MoveOutcome enter = ResolveMove(ClassicBoard(), atStart, kRed, 2, 6);
    EXPECT_EQ(enter.ToPos, 0);
    EXPECT_TRUE(enter.captured.empty());
}

TEST(PawnRules, FinishedPawnsInTheWinBoxAreNeverCaptured) {
    // Every colour has finished pawns; red brings one more in.
    BoardPawns board = {{{52, 56, Y, Y}, {56, 56, Y, Y}, {56, Y, Y, Y}, {56, 56, 56, Y}}};
    const MoveOutcome move = ResolveMove(ClassicBoard(), board, kRed, 0, 4);
    ASSERT_TRUE(move.legal);
    EXPECT_TRUE(move.reachedWinBox);
    EXPECT_TRUE(move.captured.empty());
    for (int c = 0; c < kColorCount; ++c)
        EXPECT_TRUE(FindInsecurePawns(ClassicBoard(), board, (c + 1) % kColorCount,
                                      ClassicBoard().CellAt(c, TotalPosition)).empty());
}

TEST(PawnRules, ApplyingAMoveMovesThePawnAndSendsTheCapturedHome) {
    BoardPawns board = Board({G, Y, Y, Y}, {YL, 40, Y, Y});
    const MoveOutcome move = ResolveMove(ClassicBoard(), board, kRed, 0, 3);
    ApplyMove(board, move);
    EXPECT_EQ(board[kRed][0], kTarget);
    EXPECT_EQ(board[kGreen][0], Y);
    EXPECT_EQ(board[kYellow], (PawnPositions{Y, 40, Y, Y}));

    const BoardPawns before = board;
    const MoveOutcome illegal = ResolveMove(ClassicBoard(), board, kRed, 1, 3);  // red pawn 1 is in the yard
    EXPECT_FALSE(illegal.legal);
    ApplyMove(board, illegal);
    EXPECT_EQ(board, before);
    // Colour 4 and pawn -1 lie outside the board's arrays and have to come back as an illegal
    // move.
    EXPECT_FALSE(ResolveMove(ClassicBoard(), board, 4, 0, 3).legal);
    EXPECT_FALSE(ResolveMove(ClassicBoard(), board, kRed, -1, 3).legal);
}

TEST(PawnRules, TheCaptureOutcomeIsTheSameWhicheverColoursThePlayersHave) {
    // Seats are coloured from the viewer's colour, so two clients may label the same match with
    // rotated colours; the rules must agree. Rotate every colour by one and compare.
    const BoardPawns board = Board({G, G, Y, Y}, {YL, Y, 3, Y});
    BoardPawns rotated = kEmptyBoard;
    // Positions pass unchanged to the next colour, because the ring parts of the paths differ by a
    // turn of 13 squares per colour; green then plays 17 to 20 as red did.
    for (int c = 0; c < kColorCount; ++c) rotated[(c + 1) % kColorCount] = board[c];
    const MoveOutcome move = ResolveMove(ClassicBoard(), board, kRed, 0, 3);
    const MoveOutcome turned = ResolveMove(ClassicBoard(), rotated, kGreen, 0, 3);
    ASSERT_EQ(turned.captured.count, 1);
    EXPECT_EQ(move.captured.pawns[0], (PawnRef{kYellow, 0}));
    EXPECT_EQ(turned.captured.pawns[0], (PawnRef{kBlue, 0}));
}

// ---- next turn ----------------------------------------------------------------------------

TEST(PawnRules, TheFourthPawnHomeFinishesThePlayerAndEndsTheTurn) {
    const BoardPawns lastPawn = {{{56, 56, 52, 56}, {Y, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}};
    const MoveOutcome last = ResolveMove(ClassicBoard(), lastPawn, kRed, 2, 4);
    EXPECT_TRUE(last.reachedWinBox);
    EXPECT_TRUE(last.finishedAllPawns);
    // Finishing outranks the win-box bonus: with four pawns home the player has nothing left to
    // move.
    EXPECT_FALSE(HasExtraTurn({.IsPlayerPawnInWinBox = true, .IsWin = last.finishedAllPawns}));

    const BoardPawns thirdPawn = {{{56, 56, 52, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}, {Y, Y, Y, Y}}};
    const MoveOutcome third = ResolveMove(ClassicBoard(), thirdPawn, kRed, 2, 4);
    EXPECT_FALSE(third.finishedAllPawns);
    EXPECT_TRUE(HasExtraTurn({.IsPlayerPawnInWinBox = true, .IsWin = third.finishedAllPawns}));
}

struct TurnCase {
    const char* name;
    TurnFlags turn;
    bool extra;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class ExtraTurnTable : public testing::TestWithParam<TurnCase> {};

TEST_P(ExtraTurnTable, GivesOneMoreRollForASixACaptureOrTheWinBox) {
    EXPECT_EQ(HasExtraTurn(GetParam().turn), GetParam().extra);
}

// The third six in a row passes the turn although the first two give a roll, and a six that
// finishes the player gives none. A capture or a pawn reaching the win box is enough without a
// six.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtraTurnTable,
    testing::Values(
        TurnCase{"PlainMovePassesTheTurn", {}, false},
        TurnCase{"FirstSix", {.IsPlayerGet6 = true, .Player6Count = 1}, true},
        TurnCase{"SecondSixInARow", {.IsPlayerGet6 = true, .Player6Count = 2}, true},
        TurnCase{"ThirdSixInARowPasses", {.IsPlayerGet6 = true, .Player6Count = 3}, false},
        TurnCase{"CaptureWithoutSix", {.IsPlayerBite = true}, true},
        TurnCase{"WinBoxWithoutSix", {.IsPlayerPawnInWinBox = true}, true},
        TurnCase{"SixThatFinishedThePlayer", {.IsPlayerGet6 = true, .IsWin = true, .Player6Count = 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PawnRules, TheThirdSixInARowIsNotPlayed) {
    EXPECT_FALSE(IsSixLimitReached(2));
    EXPECT_TRUE(IsSixLimitReached(3));
}

}  // namespace
}  // namespace ludo::rules
