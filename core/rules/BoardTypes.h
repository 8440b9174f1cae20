#pragma once
// Board vocabulary shared by the client's board and the server's referee: square kinds, the
// seat-anchor enumerations, the path numbering constants and the colour order.
//
// Positions are indexes into a colour's path of 57 squares: -1 in the yard, 0 the colour's
// start square, 0-50 the ring, 51-55 the home column, 56 (`TotalPosition`) the win box.
// A colour is a `PinColor` value 0-3 (red, green, yellow, blue); the board's home panel with
// that id is painted in that colour, so colour, panel id and path index are the same number.
#include <array>
#include <cstdint>
#include <string_view>

namespace ludo {

// Kind of square; only `WinBox` and `Star` change what happens on arrival, the rest is drawing.
enum class CellType : int { None = 0, Door = 1, Star = 2, Arrow = 3, WinBox = 4 };

// Direction drawn on an arrow square.
enum class Arrow : int { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// Seat corner on screen; becomes the `HomePosition` of the seat placed there.
enum class PositionIndex : int { _0 = 0, _1 = 1, _2 = 2, _3 = 3 };

// Side the dice numbers (and the pointing hand) are aligned to at a seat corner.
enum class NumbersAlign : int { RIGHT = 0, LEFT = 1 };

// Side a seat's chat bubble opens to.
enum class ChatPanel : int { RIGHT = 0, LEFT = 1 };

}  // namespace ludo

namespace ludo::rules {

inline constexpr int kColorCount = 4;
inline constexpr int kPawnsPerSeat = 4;
inline constexpr int kPathLength = 57;
inline constexpr int kRingLength = 52;
inline constexpr int kRingSquaresPerPath = 51;
inline constexpr int kRingStep = 13;  // a colour's start lies this many ring squares after the previous one
inline constexpr int kHomeColumnStart = 51;
inline constexpr int kYardPosition = -1;
inline constexpr int TotalPosition = 56;
inline constexpr int Player6MaxLimit = 3;
inline constexpr std::array<int, 8> SafePositions = {0, 8, 13, 21, 26, 34, 39, 47};

constexpr bool IsValidColor(int color) { return color >= 0 && color < kColorCount; }
constexpr bool IsValidPawn(int pawn) { return pawn >= 0 && pawn < kPawnsPerSeat; }
constexpr bool IsValidPosition(int position) { return position >= kYardPosition && position <= TotalPosition; }
constexpr bool IsValidDice(int dice) { return dice >= 1 && dice <= 6; }

constexpr bool IsSafePosition(int position) {
    for (int safe : SafePositions)
        if (safe == position) return true;
    return false;
}

// Colour of each quadrant when the local user plays `colorIndex`: the colours >= it in
// ascending order, then the smaller ones (yellow -> yellow, blue, red, green).
constexpr std::array<int, kColorCount> GetBoardColorOrder(int colorIndex) {
    std::array<int, kColorCount> order{};
    const int first = IsValidColor(colorIndex) ? colorIndex : 0;
    for (int k = 0; k < kColorCount; ++k) order[k] = (first + k) % kColorCount;
    return order;
}

// Member names as written in the board asset; empty for a value that is not a member.
std::string_view CellTypeName(CellType value);
std::string_view ArrowName(Arrow value);

}  // namespace ludo::rules
