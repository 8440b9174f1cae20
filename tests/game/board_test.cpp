// The board on a real game screen: colour order, seat placement, stacking and the capture test.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/BoardColor.h"
#include "game/Cell.h"

namespace ludo::testing {
namespace {

// Sets up a four-seat computer match and stops once the pawns stand in their yards, so each test
// places pawns itself and no turn interferes. Pawns reach a square through the seat's own path
// index, while the checks read the shared cell objects: how many pawns a cell holds, their order
// and scale, and which of them could be captured. The colour order test needs no match, and the
// seat placement test builds its own because it changes the seat records before the match takes
// them.
class BoardTest : public GameTest {
protected:
    void SetUp() override {
        Build(4);
        StartAndSeat();
    }
    // Puts pawn `id` of the seat at `pos` on the square `cellId` (through its own path index).
    void PlaceOnCell(int pos, int id, int cellId) {
        // A square has one cell id but a different path index for each colour, so the id is
        // converted through this seat's colour. A negative index means that the colour's path does
        // not cross the square.
        const int color = game().SeatColor(*Seat(pos));
        const int index = Board().topology.PathIndexOfCell(color, cellId);
        ASSERT_GE(index, 0) << "square " << cellId << " is not on colour " << color << "'s path";
        Place(pos, {{id, index}});
    }
    // The index counts along the path of the corner where the seat landed, so the same index names
    // different squares for different seats.
    Cell* CellOf(int pos, int index) { return (*game().GetPath(Seat(pos)->HomePosition))[static_cast<size_t>(index)]; }
};

TEST(BoardColorOrder, StartsAtTheUsersColourAndWraps) {
    // Entry k is the start colour plus k, modulo 4: starting from 3 gives 3, 0, 1, 2.
    EXPECT_EQ(LGameController::GetBoardColorOrder(0), (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(LGameController::GetBoardColorOrder(3), (std::array<int, 4>{3, 0, 1, 2}));
    EXPECT_EQ(LGameController::GetBoardColorOrder(2), (std::array<int, 4>{2, 3, 0, 1}));
}

TEST_F(BoardTest, QuadrantKCarriesColourKOfTheOrderAndItsPath) {
    for (int k = 0; k < 4; ++k) {
        HomePanel* panel = game().GetHomePanel(k);
        EXPECT_EQ(panel->HomeColor(), game().BoardColorIndexList[static_cast<size_t>(k)]);
        // A path has 57 squares, indexes 0 to 56, and the last one is the win box.
        EXPECT_EQ(panel->GetPath().size(), 57u);
        EXPECT_EQ(panel->GetPath()[0]->Id(), Board().topology.CellAt(panel->HomeColor(), 0));
    }
    EXPECT_EQ(game().BoardAngle(), 90.0f) << "red turns the board by 90 degrees";
}

TEST_F(BoardTest, ThreePawnsOnASquareShareItAtHalfScaleEvenlySpread) {
    Cell* cell = CellOf(0, 1);  // a plain ring square
    ASSERT_FALSE(cell->IsSafe());
    Place(0, {{0, 1}, {1, 1}, {2, 1}});
    ASSERT_EQ(cell->PawnCount(), 3);
    // For three pawns the gap is 0.43 / 4 = 0.1075 board units, converted here to the design units
    // that node positions use.
    const float step = 0.43f / 4 * BoardUnits::DesignPerUnit;
    for (int i = 0; i < 3; ++i) {
        Pawn* p = cell->PawnList[static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(p->Scale, 0.5f);
        EXPECT_FLOAT_EQ(p->DisplayedScale(), 0.5f);
        if (i > 0) {
            const ui::Vec2 a = cell->PawnList[static_cast<size_t>(i - 1)]->GetNode()->AnchoredPosition();
            const ui::Vec2 b = p->GetNode()->AnchoredPosition();
            // The row of pawns runs along the cell's own direction, so one axis is compared. The
            // absolute value accepts a spread towards either end.
            const float along = cell->IsVertical ? b.y - a.y : b.x - a.x;
            EXPECT_NEAR(std::abs(along), step, 1e-3);
        }
    }
}

TEST_F(BoardTest, ReAddingAPawnKeepsOneCopyWithTheLastArrivalRank) {
    Cell* cell = CellOf(0, 2);
    Place(0, {{0, 2}, {1, 2}});
    Pawn* first = PawnOf(0, 0);
    // Ranks start at 1 and follow the order in the list given to Place, so pawn 0 has 1 and pawn 1
    // has 2.
    EXPECT_EQ(first->SortIndexOnCell, 1);
    // Adding a pawn that already stands here must not duplicate it: the count stays 2 and the pawn
    // moves from rank 1 to the last rank, 2.
    cell->AddPinToTile(first);
    EXPECT_EQ(cell->PawnCount(), 2);
    EXPECT_EQ(first->SortIndexOnCell, 2);
}

struct CaptureCase {
    const char* name;
    bool safeSquare;
    std::vector<std::pair<int, int>> others;  // (seat, pawn) standing there besides the mover
    int expectedCaptures;
};

// The board fixture's SetUp runs for each case, so no pawn is left over from the case before.
class CaptureTest : public BoardTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureTest, OnlyLoneOpponentsOnAnUnsafeSquareAreCaptured) {
    const CaptureCase& c = GetParam();
    // Red's path index 10 is a plain ring square; index 8 is a star (safe).
    const int cellId = Board().topology.CellAt(game().SeatColor(*Seat(0)), c.safeSquare ? 8 : 10);
    // The other pawns go first and the mover last, the order in which they would meet on the
    // square in play.
    for (auto [seat, pawn] : c.others) PlaceOnCell(seat, pawn, cellId);
    PlaceOnCell(0, 0, cellId);
    Cell* cell = CellOf(0, c.safeSquare ? 8 : 10);
    const std::vector<Pawn*> captured = cell->FindInsecurePawns(Seat(0)->UserId);
    EXPECT_EQ(static_cast<int>(captured.size()), c.expectedCaptures);
    for (Pawn* p : captured) EXPECT_NE(p->UserId, Seat(0)->UserId);
}

// A block is two pawns of the same seat. With seat 1 holding pawns 0 and 1 and seat 3 holding pawn
// 2, just the last is captured, while single pawns of seats 1 and 2 do not protect each other and
// give two captures.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureTest,
    ::testing::Values(CaptureCase{"lone_opponent", false, {{1, 0}}, 1},
                      CaptureCase{"lone_opponent_on_a_safe_square", true, {{1, 0}}, 0},
                      CaptureCase{"a_block_of_one_opponent", false, {{1, 0}, {1, 1}}, 0},
                      CaptureCase{"two_lone_opponents", false, {{1, 0}, {2, 0}}, 2},
                      CaptureCase{"a_block_and_a_lone_opponent", false, {{1, 0}, {1, 1}, {3, 2}}, 1},
                      CaptureCase{"alone_on_the_square", false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, FinishedPawnsShareNoSquareWithOtherColours) {
    // Each colour has its own win-box square, and those squares are safe: nothing is captured there.
    std::set<int> winBoxes;
    for (int k = 0; k < 4; ++k) {
        Cell* box = game().GetHomePanel(k)->GetPath()[56];
        EXPECT_EQ(box->Type(), CellType::WinBox);
        EXPECT_TRUE(box->IsSafe());
        // The ids go into a set, so two colours sharing a win box would leave fewer than four
        // entries.
        winBoxes.insert(box->Id());
    }
    EXPECT_EQ(winBoxes.size(), 4u);
}

class SeatPlacementTest : public GameTest {};

TEST_F(SeatPlacementTest, TheUsersSeatTakesTheFirstCornerEvenWhenListedLast) {
    auto shell = std::make_unique<StoredMatchShell>();
    shell->table = ComputerTable(4);
    const std::string me = shell->profile.UserId;
    shell->players = ComputerSeats(4, me, true);
    // The user sits at seat 2 and the record comes last.
    for (auto& p : shell->players) p.Pos = (p.Pos + 2) % 4;
    // Rotating by one turns records 0, 1, 2, 3 into 1, 2, 3, 0, which puts the user's record at
    // the end.
    std::rotate(shell->players.begin(), shell->players.begin() + 1, shell->players.end());
    // The shell is moved away here, so the table and seat records must be complete before this
    // call.
    BuildWith(std::move(shell));
    StartAndSeat();
    EXPECT_EQ(game().GetPlayer(me)->Position, 2);
    EXPECT_TRUE(game().GetPlayer(me)->IsMine);
    // Seats land on the corners in the order 2, 3, 0, 1.
    EXPECT_EQ(Seat(2)->HomePosition, 0);
    // The corner is the distance from the user's seat, (Pos - 2 + 4) % 4: seat 3 gives 1, seat 0
    // gives 2 and seat 1 gives 3.
    EXPECT_EQ(Seat(3)->HomePosition, 1);
    EXPECT_EQ(Seat(0)->HomePosition, 2);
    EXPECT_EQ(Seat(1)->HomePosition, 3);
    EXPECT_EQ(Seat(2)->PlayerColor(), 0) << "the user's seat carries the user's colour";
}

}  // namespace
}  // namespace ludo::testing
