#pragma once
// BoardAsset: the board as its designer made it (assets/board/board.json): every square with its
// drawing data, the four home panels with their paths and yard spots, the win box and the seat
// anchors, plus the rule topology built from them. The game reads it once when its screen is
// built; nothing here builds a board in code.
//
// Coordinates are display units with the origin at the board centre and y up, so the sign of a
// coordinate tells on which side of the middle a square lies. Seat anchors use the same units but
// are screen corners: they do not turn with the board.
//
// Loading refuses anything inconsistent (unknown kinds, missing squares, paths that do not share
// the ring, safe flags off the safe positions, ...) with an error value naming the place.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "core/rules/BoardTopology.h"
#include "core/rules/BoardTypes.h"

namespace ludo::rules {

struct BoardPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const BoardPoint&, const BoardPoint&) = default;
};

// One square, fields as the board model names them, plus where it is drawn.
struct CellData {
    int homeId = 0;       // panel the square is drawn for
    int id = -1;
    int sortIndex = 0;    // drawing rank given to pawns standing on it
    CellType type = CellType::None;
    ludo::Arrow arrow = ludo::Arrow::None;
    bool isColored = false;
    bool isSafe = false;
    bool IsVertical = false;       // pawns sharing it spread along y
    bool IsSecondAdjusted = false; // spread measured from the axis instead of the square
    int col = 0;                   // grid column, 0 at the left (unturned board)
    int row = 0;                   // grid row, 0 at the top
    BoardPoint position;           // centre of the square
};

// One home panel; its id is the colour painted on its corner and the colour of its path.
struct HomePanelData {
    int id = -1;
    BoardPoint yard;                                 // centre of the yard court
    std::array<BoardPoint, kPawnsPerSeat> pawnPositions{};  // spot i holds pawn i in the yard
    std::array<int, TotalPosition - kHomeColumnStart> homeColumn{};  // same as Path[51..55]
    PathCells Path{};
};

struct WinBoxData {
    BoardPoint position;                  // where the celebration effect plays
    double size = 0;                      // width of the centre square
    std::array<int, kColorCount> cells{}; // each colour's own win-box square (its path index 56)
};

// One on-screen seat corner.
struct SeatAnchorData {
    ludo::PositionIndex PositionIndex = ludo::PositionIndex::_0;
    BoardPoint ProfilePosition, DicePanelPosition, DicePosition, SkipTurnPanelPosition,
        DiceNumberPanelPosition, HandIconPosition, HandIconAnimPosition, ReadyPanelPosition;
    NumbersAlign diceNumberAlign = NumbersAlign::RIGHT;
    ChatPanel chatPanelPosition = ChatPanel::RIGHT;
};

struct BoardAsset {
    int gridSize = 0;
    double cellSize = 0;  // width of one square in display units
    std::string picture;  // board picture resource
    std::vector<CellData> cells;                       // in asset order
    RingCells ring{};                                  // ring square ids in travel order, from red's start
    std::array<HomePanelData, kColorCount> homePanels; // by id (= colour)
    WinBoxData winBox;
    std::array<SeatAnchorData, kColorCount> seatAnchors;  // by PositionIndex
    BoardTopology topology;

    // The square with `id`; nullptr when the board has none.
    const CellData* FindCell(int id) const;

    std::array<std::int16_t, kCellIdLimit> cellIndexById{};  // place in `cells`, -1 for none
};

// Reads a board asset from JSON text.
Result<BoardAsset> ParseBoardAsset(std::string_view jsonText);
// Reads a board asset file (normally assets/board/board.json).
Result<BoardAsset> LoadBoardAsset(const std::string& filePath);

}  // namespace ludo::rules
