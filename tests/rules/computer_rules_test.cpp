// The computer opponent's chain of rules and the board facts it reads.
#include <gtest/gtest.h>

#include "core/rules/ClassicBoard.h"
#include "core/rules/ComputerRules.h"

namespace ludo::rules {
namespace {

// Runs ChooseComputerPawn on hand-built boards and checks both the chosen pawn and the rule that
// chose it, then tests the path conversion and the threat distance on their own. Positions are
// indexes in the pawn owner's path, so an opponent is placed by turning a red index into its own
// with SameSquare. Several cases hold a second pawn that a later rule would choose, which pins the
// order of the rules.
constexpr int Y = kYardPosition;
constexpr int kRed = 0, kGreen = 1, kYellow = 2;

// Index in `color`'s path of red's ring index `redIndex`.
int SameSquare(int color, int redIndex) { return (redIndex - kRingStep * color + kRingLength) % kRingLength; }

struct ChainCase {
    const char* name;
    PawnPositions red;  // the computer plays red
    PawnPositions green;
    PawnPositions yellow;
    int dice;
    // -1 when no pawn can move; when stacked pawns make one choice, the lowest index.
    int pawn;
    ComputerRule rule;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct;
// without it a failing case prints as raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class ComputerChain : public testing::TestWithParam<ChainCase> {};

TEST_P(ComputerChain, TakesTheFirstRuleThatFindsAPawn) {
    const ChainCase& c = GetParam();
    const BoardPawns board = {c.red, c.green, c.yellow, kPawnsInYard};
    const ComputerChoice choice = ChooseComputerPawn(ClassicBoard(), board, kRed, c.dice);
    EXPECT_EQ(choice.pawn, c.pawn);
    EXPECT_EQ(choice.rule, c.rule);
}

const int G16 = SameSquare(kGreen, 16);
const int G27 = SameSquare(kGreen, 27);
// Yellow stands 2 behind red's 20 and green 3 behind red's 30, so pawn 0 is moved although pawn 1
// is further on.
const int Y18 = SameSquare(kYellow, 18);
// Red's index 50 is 4 steps behind index 2, through 51, 0 and 1, and that pawn is saved before the
// one at 30 with yellow just 1 behind.
const int G50 = SameSquare(kGreen, 50);
const int Y29 = SameSquare(kYellow, 29);
// With a 1, pawn 0 goes from 8 to 9, 4 ahead of green's 5, while pawn 1 would land 17 ahead. The
// star at 8 keeps pawn 0 from counting as threatened first.
const int G5 = SameSquare(kGreen, 5);
const int G30 = SameSquare(kGreen, 30);
const int G40 = SameSquare(kGreen, 40);

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerChain,
    testing::Values(
        ChainCase{"NoMovablePawn", {Y, Y, Y, Y}, kPawnsInYard, kPawnsInYard, 3, -1, ComputerRule::None},
        ChainCase{"OnlyOneChoice", {Y, 20, Y, 20}, kPawnsInYard, kPawnsInYard, 3, 1, ComputerRule::SingleChoice},
        ChainCase{"SixWithEveryoneInTheYardOpensPawnZero", {Y, Y, Y, Y}, kPawnsInYard, kPawnsInYard, 6, 0,
                  ComputerRule::OpenPawn},
        ChainCase{"ACaptureBeatsOpeningAPawn", {Y, 10, Y, Y}, {G16, Y, Y, Y}, kPawnsInYard, 6, 1,
                  ComputerRule::KillOpponent},
        ChainCase{"ReachingTheWinBoxComesBeforeThreats", {10, 50, 20, 30}, {SameSquare(kGreen, 18), Y, Y, Y},
                  kPawnsInYard, 6, 1, ComputerRule::SetWinBox},
        ChainCase{"TheNearestThreatIsEscaped", {20, 30, Y, Y}, {G27, Y, Y, Y}, {Y18, Y, Y, Y}, 1, 0,
                  ComputerRule::EscapeThreat},
        ChainCase{"AThreatAcrossTheRingStartOutranksANearOne", {2, 30, Y, Y}, {G50, Y, Y, Y}, {Y29, Y, Y, Y}, 1, 0,
                  ComputerRule::EscapeThreat},
        ChainCase{"AnOpponentInItsHomeColumnCountsAsIndexMinusOne", {3, 30, Y, Y}, {52, Y, Y, Y}, kPawnsInYard, 1, 0,
                  ComputerRule::EscapeThreat},
        ChainCase{"LandingOnASafeSquareTheMostAdvancedPawn", {5, 18, Y, Y}, {G40, Y, Y, Y}, kPawnsInYard, 3, 1,
                  ComputerRule::MoveSafeCell},
        ChainCase{"StayingCloseAheadOfAnOpponent", {8, 21, Y, Y}, {G5, Y, Y, Y}, kPawnsInYard, 1, 0,
                  ComputerRule::FollowOpponent},
        ChainCase{"OtherwiseTheMostAdvancedPawn", {8, 21, Y, Y}, {G30, Y, Y, Y}, kPawnsInYard, 1, 1,
                  ComputerRule::HighestIndex}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComputerRules, OpponentsAreSeenAtTheirIndexInTheComputersPath) {
    // Yard pawns are left out of the result, while pawns in the home column (52) or the win box
    // (56) are reported as -1.
    const BoardPawns board = {{{Y, Y, Y, Y}, {G16, 52, Y, 56}, {Y18, Y, Y, Y}, kPawnsInYard}};
    const OpponentIndexes seen = OpponentIndexesInPath(ClassicBoard(), board, kRed);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), (std::vector<int>{16, -1, -1, 18}));
    EXPECT_EQ(IndexInPath(ClassicBoard(), kRed, kGreen, Y), -1);
    // Green's start is red's index 13; the square before red's start is not on red's path.
    EXPECT_EQ(IndexInPath(ClassicBoard(), kRed, kGreen, 0), 13);
    EXPECT_EQ(IndexInPath(ClassicBoard(), kRed, kGreen, SameSquare(kGreen, 51)), -1);
}

TEST(ComputerRules, AThreatIsAnOpponentUpToSixSquaresBehindOnItsOwnWay) {
    const BoardTopology& board = ClassicBoard();
    // Red at 20; green 4 behind, yellow 7 behind.
    const BoardPawns pawns = {{{20, Y, Y, Y}, {SameSquare(kGreen, 16), Y, Y, Y}, {SameSquare(kYellow, 13), Y, Y, Y},
                               kPawnsInYard}};
    EXPECT_EQ(NearestOpponentBehind(board, pawns, kRed, 20), 4);
    EXPECT_TRUE(IsThreatened(board, pawns, kRed, 20));
    // Green is 5 behind index 21, within range, so the star alone makes this false.
    EXPECT_FALSE(IsThreatened(board, pawns, kRed, 21)) << "a star is safe";
    EXPECT_EQ(NearestOpponentBehind(board, pawns, kRed, 10), 0) << "nobody behind";
    // Red's index 12 is the square just before green's start: green, one square behind it at its
    // index 50, turns into its home column instead.
    const BoardPawns nearHome = {{{12, 53, Y, Y}, {50, Y, Y, Y}, kPawnsInYard, kPawnsInYard}};
    EXPECT_FALSE(IsThreatened(board, nearHome, kRed, 12));
    // Index 53 is in red's own home column, which no other colour's path enters.
    EXPECT_EQ(NearestOpponentBehind(board, nearHome, kRed, 53), 0);
}

}  // namespace
}  // namespace ludo::rules
