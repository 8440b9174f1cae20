#pragma once
// The move rules on plain positions, shared by the client's match controller (local games, and
// arming pawns online) and the server's referee: which pawns a dice value lets move, whether the
// choice is automatic, where a move lands, whom it captures, and whether the turn goes on.
//
// Pure functions: no allocation, no state, no time. Colours are 0-3 (path / panel ids, see
// BoardTypes.h); pawns are 0-3 within their seat; positions are -1..56. Invalid colours, pawns,
// positions or dice values never move anything and never match a square.
#include <array>
#include <cstdint>

#include "core/rules/BoardTopology.h"
#include "core/rules/BoardTypes.h"

namespace ludo::rules {

// One seat's pawns by pawn id: their positions.
using PawnPositions = std::array<int, kPawnsPerSeat>;
// Every colour's pawns. Colours without a player keep all four pawns at -1 (never on a square).
using BoardPawns = std::array<PawnPositions, kColorCount>;

inline constexpr PawnPositions kPawnsInYard = {kYardPosition, kYardPosition, kYardPosition, kYardPosition};
inline constexpr BoardPawns kEmptyBoard = {kPawnsInYard, kPawnsInYard, kPawnsInYard, kPawnsInYard};

constexpr bool IsInYard(int position) { return position == kYardPosition; }
constexpr bool IsFinished(int position) { return position == TotalPosition; }
// On a square other than the win box (0-55).
constexpr bool IsInPlay(int position) { return position >= 0 && position < TotalPosition; }

// A pawn may move with `dice` when it is on the board and would not pass the win box, or when it
// is in the yard and the dice shows 6.
constexpr bool CanMove(int position, int dice) {
    if (!IsValidDice(dice) || !IsValidPosition(position)) return false;
    if (IsInYard(position)) return dice == 6;
    return TotalPosition - position >= dice;
}

// Where a move of `dice` ends: a pawn leaving the yard enters on its start square (0) whatever
// the dice; -1 when the pawn cannot move.
constexpr int TargetPosition(int position, int dice) {
    if (!CanMove(position, dice)) return -1;
    return IsInYard(position) ? 0 : position + dice;
}

// Movable pawn ids in pawn order.
struct MovablePawns {
    std::array<std::int8_t, kPawnsPerSeat> pawns{};
    int count = 0;

    constexpr bool empty() const { return count == 0; }
    constexpr int First() const { return count > 0 ? pawns[0] : -1; }
    constexpr bool Contains(int pawn) const {
        for (int i = 0; i < count; ++i)
            if (pawns[i] == pawn) return true;
        return false;
    }
    constexpr const std::int8_t* begin() const { return pawns.data(); }
    constexpr const std::int8_t* end() const { return pawns.data() + count; }
};

namespace detail {
// Movable pawn lists by bit mask (bit i: pawn i can move), so finding them needs no branch:
// positions are unpredictable and a mispredicted branch per pawn costs more than the test.
inline constexpr std::array<MovablePawns, 1 << kPawnsPerSeat> kMovableByMask = [] {
    std::array<MovablePawns, 1 << kPawnsPerSeat> table{};
    for (int mask = 0; mask < (1 << kPawnsPerSeat); ++mask)
        for (int i = 0; i < kPawnsPerSeat; ++i)
            if (mask & (1 << i)) table[mask].pawns[table[mask].count++] = static_cast<std::int8_t>(i);
    return table;
}();
}  // namespace detail

constexpr MovablePawns FindMoveablePawns(const PawnPositions& pawns, int dice) {
    if (!IsValidDice(dice)) return {};
    const auto furthest = static_cast<unsigned>(TotalPosition - dice);
    const bool six = dice == 6;
    unsigned mask = 0;
    for (int i = 0; i < kPawnsPerSeat; ++i) {
        const int p = pawns[i];
        const bool ok = (static_cast<unsigned>(p) <= furthest) | ((p == kYardPosition) & six);
        mask |= static_cast<unsigned>(ok) << i;
    }
    return detail::kMovableByMask[mask];
}

// The move needs no choice: one pawn can move, or every movable pawn stands on one board square
// (the yard counts as a square of its own, so pawns all in the yard still need a choice). The
// automatic move is `movable.First()`.
bool IsSingleChoice(const PawnPositions& pawns, const MovablePawns& movable);

struct PawnRef {
    std::int8_t color = -1;
    std::int8_t pawn = -1;
    friend constexpr bool operator==(const PawnRef&, const PawnRef&) = default;
};

// Pawns sent home by a move; at most one per opponent colour.
struct CapturedPawns {
    std::array<PawnRef, kColorCount - 1> pawns{};
    int count = 0;

    constexpr bool empty() const { return count == 0; }
    constexpr const PawnRef* begin() const { return pawns.data(); }
    constexpr const PawnRef* end() const { return pawns.data() + count; }
};

// The capture test of a square after `moverColor`'s pawn has landed on it (`board` already shows
// the mover there): nothing on a safe square or with fewer than two pawns on it; otherwise every
// opponent colour with exactly one pawn there loses it. Two or more pawns of one colour form a
// block that stays.
CapturedPawns FindInsecurePawns(const BoardTopology& topology, const BoardPawns& board, int moverColor, int cellId);

// A move worked out in full without changing the board.
struct MoveOutcome {
    bool legal = false;  // false: the pawn cannot move with this dice (nothing else is set)
    int color = -1;
    int pawn = -1;
    int dice = 0;
    int FromPos = kYardPosition;
    int ToPos = kYardPosition;
    int cellId = -1;              // square the pawn lands on
    CapturedPawns captured;       // sent back to their yards
    bool reachedWinBox = false;   // landed on the win box
    bool finishedAllPawns = false;  // that was the seat's last pawn still out: the player is done

    constexpr bool IsPlayerBite() const { return !captured.empty(); }
};

MoveOutcome ResolveMove(const BoardTopology& topology, const BoardPawns& board, int color, int pawn, int dice);

// Applies a legal outcome: the pawn to `ToPos`, captured pawns to their yards. Illegal ones change nothing.
void ApplyMove(BoardPawns& board, const MoveOutcome& outcome);

// What the next-turn decision reads about the turn that just ended.
struct TurnFlags {
    bool IsPlayerGet6 = false;          // the dice showed a six that could be played
    bool IsPlayerBite = false;          // the move captured
    bool IsPlayerPawnInWinBox = false;  // the move reached the win box
    bool IsWin = false;                 // the player has finished all pawns
    int Player6Count = 0;               // sixes rolled in a row, counting this one
};

// The same player rolls again after a six, a capture or reaching the win box, unless the player
// has just finished or the sixes in a row reached the limit.
constexpr bool HasExtraTurn(const TurnFlags& turn) {
    return (turn.IsPlayerGet6 || turn.IsPlayerBite || turn.IsPlayerPawnInWinBox) && !turn.IsWin &&
           turn.Player6Count < Player6MaxLimit;
}

// The roll that brings the sixes in a row to the limit is not played; the turn passes.
constexpr bool IsSixLimitReached(int player6Count) { return player6Count >= Player6MaxLimit; }

}  // namespace ludo::rules
