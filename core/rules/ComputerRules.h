#pragma once
// What the computer opponent reads off the board, and its fixed chain of rules, on plain
// positions (local games only). The chain reproduces the match's documented choices exactly,
// quirks included: opponents are compared by their index in the computer's own path, where a
// square that path does not visit counts as index -1.
//
// Pure functions: no allocation, no state. `GameActivePawns` of the match corresponds to every
// pawn of another colour that is on a square (0-56) in `board`.
#include <array>
#include <cstdint>

#include "core/rules/BoardTopology.h"
#include "core/rules/PawnRules.h"

namespace ludo::rules {

// Index, in `viewerColor`'s path, of the square where `otherColor`'s pawn at `otherPosition`
// stands; -1 when the viewer's path does not visit it or the pawn is in the yard.
int IndexInPath(const BoardTopology& topology, int viewerColor, int otherColor, int otherPosition);

// Every opponent pawn on a square, as an index in `color`'s path (-1 kept), in colour then pawn
// order.
inline constexpr int kMaxOpponentPawns = (kColorCount - 1) * kPawnsPerSeat;
struct OpponentIndexes {
    std::array<std::int8_t, kMaxOpponentPawns> values{};
    int count = 0;

    constexpr const std::int8_t* begin() const { return values.data(); }
    constexpr const std::int8_t* end() const { return values.data() + count; }
};
OpponentIndexes OpponentIndexesInPath(const BoardTopology& topology, const BoardPawns& board, int color);

// Fewest squares (1-6) an opponent pawn in play must still travel along its own path to reach the
// square of `color`'s pawn at `position`; 0 when none can reach it with one dice value.
int NearestOpponentBehind(const BoardTopology& topology, const BoardPawns& board, int color, int position);

// A pawn of `color` at `position` could be captured by one opponent roll: its square is not safe
// and an opponent stands 1-6 squares behind it (blocks are left to the caller).
bool IsThreatened(const BoardTopology& topology, const BoardPawns& board, int color, int position);

// The rule of the chain that picked the pawn.
enum class ComputerRule : int {
    None = 0,        // no pawn can move
    SingleChoice,
    KillOpponent,    // GetAIPawnToKillOpponent
    OpenPawn,        // GetAIPawnToOpen (dice 6 only)
    SetWinBox,       // GetAIPawnToSetWinBox
    EscapeThreat,    // GetAIInsucurePawn
    MoveSafeCell,    // GetAIPawnToMoveSafeCell
    FollowOpponent,  // GetAIPawnToFollowOpponent
    HighestIndex,    // GetAIHighestIndexPawn
};

struct ComputerChoice {
    int pawn = -1;  // pawn id to move; -1 with `ComputerRule::None`
    ComputerRule rule = ComputerRule::None;
};

// The computer seat's move for `dice` (PlayAIMove without the animation and timing).
ComputerChoice ChooseComputerPawn(const BoardTopology& topology, const BoardPawns& board, int color, int dice);

}  // namespace ludo::rules
