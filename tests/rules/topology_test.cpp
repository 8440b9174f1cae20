// The board data: the asset and the compiled-in copy agree, the paths share one ring, the safe
// squares sit where the rules expect them, and broken data is refused with a useful message.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/rules/BoardAsset.h"
#include "core/rules/ClassicBoard.h"

namespace ludo::rules {
namespace {

// Compares the board file in the source tree with the compiled-in board, then checks the ring,
// path, safety and coordinate rules. The topology tests read the compiled-in board, so they speak
// for the file as well only while the two are equal. Asset() loads the file once for the tests
// that read it. The refusal tests start from the same file as JSON, damage their own copy and
// expect ParseBoardAsset to return an error naming the place.
const std::string kBoardFile = std::string(LUDO_SOURCE_DIR) + "/assets/board/board.json";

// The static is filled once, so just the first test to call this reports a load error; later ones
// get the same empty asset. ADD_FAILURE is used because the ASSERT macros return without a value
// and so cannot stand in a function that has to return one.
const BoardAsset& Asset() {
    static const BoardAsset asset = [] {
        auto loaded = LoadBoardAsset(kBoardFile);
        if (!loaded) ADD_FAILURE() << loaded.error();
        return loaded ? std::move(loaded).value() : BoardAsset{};
    }();
    return asset;
}

TEST(BoardTopology, TheAssetAndTheCompiledInBoardDescribeTheSameTopology) {
    ASSERT_TRUE(Asset().topology.Check().ok()) << DescribeTopologyCheck(Asset().topology.Check());
    EXPECT_TRUE(Asset().topology == ClassicBoard());
}

TEST(BoardTopology, FourPathsOf57SquaresShareTheSame52RingSquares) {
    const BoardTopology& board = ClassicBoard();
    std::set<int> ring;
    std::set<int> own;
    for (int c = 0; c < kColorCount; ++c) {
        // Each path holds 51 ring squares, and as each colour leaves out a different one, the
        // union is 52.
        for (int i = 0; i < kRingSquaresPerPath; ++i) ring.insert(board.CellAt(c, i));
        // Six per colour, the home column from 51 to 55 and the win box at 56, so 4 * 6 = 24 if
        // none is shared.
        for (int i = kHomeColumnStart; i < kPathLength; ++i) own.insert(board.CellAt(c, i));
        EXPECT_EQ(board.CellAt(c, kPathLength), -1);
        EXPECT_EQ(board.CellAt(c, kYardPosition), -1);
        EXPECT_EQ(board.TypeOf(board.CellAt(c, TotalPosition)), CellType::WinBox);
    }
    EXPECT_EQ(ring.size(), 52u);
    EXPECT_EQ(own.size(), 24u) << "home columns and win boxes belong to one colour each";
    // Red's index i is the same square as index i - 13 * c of colour c, wherever both exist.
    for (int c = 1; c < kColorCount; ++c)
        for (int i = kRingStep * c; i < kRingSquaresPerPath; ++i)
            EXPECT_EQ(board.CellAt(0, i), board.CellAt(c, i - kRingStep * c)) << "colour " << c << " index " << i;
}

TEST(BoardTopology, EachColourSkipsOnlyTheRingSquareJustBeforeItsStart) {
    const BoardTopology& board = ClassicBoard();
    for (int c = 0; c < kColorCount; ++c) {
        // Red skips ring square 51 and green skips 12; adding the ring length before the modulo
        // keeps red's value from going negative.
        const int skipped = board.RingCell((kRingStep * c + kRingLength - 1) % kRingLength);
        EXPECT_EQ(board.PathIndexOfCell(c, skipped), -1);
        for (int r = 0; r < kRingLength; ++r) {
            const int index = board.PathIndexOfRing(c, r);
            if (board.RingCell(r) == skipped) continue;
            EXPECT_EQ(index, (r - kRingStep * c + kRingLength) % kRingLength);
            EXPECT_EQ(board.RingIndex(c, index), r);
        }
    }
}

TEST(BoardTopology, SafeSquaresAreTheStartsAndStarsAtTheSamePathIndexesForEveryColour) {
    const BoardTopology& board = ClassicBoard();
    std::set<int> safeRing;
    for (int c = 0; c < kColorCount; ++c)
        for (int i = 0; i < TotalPosition; ++i) {
            const int cell = board.CellAt(c, i);
            EXPECT_EQ(board.IsSafeCell(cell), IsSafePosition(i)) << "colour " << c << " index " << i;
            // A set, because the four paths meet the same safe squares; a safe home-column square
            // would push the count past eight.
            if (board.IsSafeCell(cell)) safeRing.insert(cell);
        }
    EXPECT_EQ(safeRing.size(), 8u);
    for (int star : {8, 21, 34, 47}) EXPECT_EQ(board.TypeOf(board.CellAt(0, star)), CellType::Star);
    for (int c = 0; c < kColorCount; ++c) EXPECT_TRUE(board.IsSafeCell(board.CellAt(c, TotalPosition)));
}

TEST(BoardTopology, ColourOrderStartsAtTheUsersColourAndWraps) {
    EXPECT_EQ(GetBoardColorOrder(0), (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(GetBoardColorOrder(2), (std::array<int, 4>{2, 3, 0, 1}));
    EXPECT_EQ(GetBoardColorOrder(3), (std::array<int, 4>{3, 0, 1, 2}));
    // 9 is not a colour and falls back to the order from 0; plain wrapping, 9 mod 4 = 1, would
    // give 1, 2, 3, 0.
    EXPECT_EQ(GetBoardColorOrder(9), (std::array<int, 4>{0, 1, 2, 3}));
}

TEST(BoardAsset, SquareAndYardCoordinatesTellTheSideOfTheMiddle) {
    const auto sign = [](double v) { return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0; };
    // 52 ring squares plus the 24 in home columns and win boxes.
    ASSERT_EQ(Asset().cells.size(), 76u);
    for (const CellData& cell : Asset().cells) {
        EXPECT_EQ(sign(cell.position.x), sign(cell.col - 7)) << "square " << cell.id;
        // Row 7 and column 7 are the middle. Rows count downwards while y grows upwards, hence the
        // swapped subtraction.
        EXPECT_EQ(sign(cell.position.y), sign(7 - cell.row)) << "square " << cell.id;
        // Compares addresses: the lookup has to return the element stored in the asset, not a
        // copy.
        EXPECT_EQ(Asset().FindCell(cell.id), &cell);
    }
    // Unturned board: red top left, green top right, yellow bottom right, blue bottom left.
    const std::array<std::pair<int, int>, 4> corner = {{{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}};
    for (int k = 0; k < kColorCount; ++k)
        for (const BoardPoint& spot : Asset().homePanels[k].pawnPositions) {
            EXPECT_EQ(sign(spot.x), corner[k].first);
            EXPECT_EQ(sign(spot.y), corner[k].second);
        }
    EXPECT_EQ(Asset().FindCell(999), nullptr);
    EXPECT_EQ(Asset().seatAnchors[2].PositionIndex, PositionIndex::_2);
}

// ---- refusing bad data --------------------------------------------------------------------

nlohmann::json AssetJson() {
    static const nlohmann::json json = [] {
        std::ifstream file(kBoardFile);
        return nlohmann::json::parse(file);
    }();
    // Returned by value, so the edits of one case never reach the next.
    return json;
}

// Returns a reference into the given board so that an edit lands there. An unknown id throws,
// which GoogleTest reports as a failed test, instead of leaving the board unedited.
nlohmann::json& CellWithId(nlohmann::json& board, int id) {
    for (auto& cell : board["cells"])
        if (cell["id"] == id) return cell;
    throw std::runtime_error("no such square");
}

struct BadBoard {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* message;  // part of the error text
};

void PrintTo(const BadBoard& c, std::ostream* os) { *os << c.name; }

class BoardAssetRefuses : public testing::TestWithParam<BadBoard> {};

TEST_P(BoardAssetRefuses, WithAMessageNamingThePlace) {
    nlohmann::json board = AssetJson();
    GetParam().edit(board);
    const auto loaded = ParseBoardAsset(board.dump());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(GetParam().message), std::string::npos) << loaded.error();
}

const int kRedStar = 36;     // red's path index 8
const int kRedWinBox = 111;  // red's path index 56

// ShortPath removes the last of 57 entries. PathOffTheRing swaps entries 4 and 5 and is reported
// at 4, the first one out of step. NotAnObject assigns a JSON string, which dumps as valid JSON,
// so it gets past the parser and fails on the shape of the data.
INSTANTIATE_TEST_SUITE_P(
    BadData, BoardAssetRefuses,
    testing::Values(
        BadBoard{"UnknownCellType", [](auto& b) { b["cells"][3]["type"] = "Starr"; }, "cells[3].type: \"Starr\""},
        BadBoard{"FloatId", [](auto& b) { b["cells"][0]["id"] = 6.5; }, "cells[0].id: must be a whole number"},
        BadBoard{"ShortPath", [](auto& b) { b["homePanels"][1]["Path"].erase(56); }, "homePanels[1].Path: must be a list of 57"},
        BadBoard{"UnknownSquare", [](auto& b) { b["homePanels"][2]["Path"][10] = 0; }, "does not exist, path 2 index 10"},
        BadBoard{"PathOffTheRing",
                 [](auto& b) { std::swap(b["homePanels"][3]["Path"][4], b["homePanels"][3]["Path"][5]); },
                 "do not follow the ring from the start square, path 3 index 4"},
        BadBoard{"StarNotSafe", [](auto& b) { CellWithId(b, kRedStar)["isSafe"] = false; },
                 "isSafe must be set exactly on the safe positions, path 0 index 8"},
        BadBoard{"SharedWinBoxNotSafe",
                 [](auto& b) {
                     // The path and the winBox list are changed together so that they agree on the
                     // shared square, which leaves the cleared isSafe as the thing refused.
                     b["homePanels"][1]["Path"][56] = kRedWinBox;
                     b["winBox"]["cells"][1] = kRedWinBox;
                     CellWithId(b, kRedWinBox)["isSafe"] = false;
                 },
                 "win-box square shared by colours must be safe"},
        BadBoard{"DuplicateId", [](auto& b) { b["cells"][1]["id"] = b["cells"][0]["id"]; }, "cells[1]: id 6 is used twice"},
        BadBoard{"PanelColourMismatch", [](auto& b) { b["homePanels"][0]["paintedColor"] = "blue"; },
                 "homePanels[0].paintedColor"},
        BadBoard{"MissingAnchorField", [](auto& b) { b["seatAnchors"][3].erase("DicePosition"); },
                 "seatAnchors[3].DicePosition: is missing"},
        BadBoard{"NotAnObject", [](auto& b) { b = "{"; }, "board: is not an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardAsset, TextThatIsNotJsonOrAMissingFileIsAnErrorValue) {
    // The message is compared whole, so no parser detail may be added to it.
    EXPECT_EQ(ParseBoardAsset("{\"cells\": [").error(), "board data: not valid JSON");
    const auto missing = LoadBoardAsset("/nonexistent/board.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("cannot open /nonexistent/board.json"), std::string::npos);
}

}  // namespace
}  // namespace ludo::rules
