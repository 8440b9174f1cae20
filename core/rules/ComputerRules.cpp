/*
 * Picks the computer's pawn by trying rules in a fixed order and stopping at the first that names
 * one. ChooseComputerPawn works out the movable pawns and the opponents' indexes once and passes
 * them in a ComputerView to small helpers that return a pawn id or -1. Those indexes are in the
 * computer's own path. NearestOpponentBehind and IsThreatened measure along the opponents' paths
 * instead, and the chain does not call them.
 */
#include "core/rules/ComputerRules.h"

namespace ludo::rules {
namespace {

// The pieces of the decision every rule reads.
struct ComputerView {
    // References to the caller's arguments and locals, so a view must not outlive the call that
    // made it.
    const BoardTopology& topology;
    const PawnPositions& own;
    const MovablePawns& movable;
    const OpponentIndexes& opponents;
    int color;
    int dice;
};

bool IsOpponentIndex(const OpponentIndexes& opponents, int index) {
    for (int o : opponents)
        if (o == index) return true;
    return false;
}

// A yard pawn has no square and IsSafeCell would answer false for it, so the yard is tested first;
// InsecurePawn then passes over it.
bool IsPawnOnSafeSquare(const ComputerView& v, int pawn) {
    const int position = v.own[pawn];
    return IsInYard(position) || v.topology.IsSafeCell(v.topology.CellAt(v.color, position));
}

// Compares indexes alone, and the first match in movable order wins. With dice 1-6 the sum is at
// least 0, so an opponent stored as -1 never matches.
int PawnToKillOpponent(const ComputerView& v) {
    if (v.opponents.count == 0) return -1;
    // Position + dice also for a pawn in the yard, as the match does.
    for (int pawn : v.movable)
        if (IsOpponentIndex(v.opponents, v.own[pawn] + v.dice)) return pawn;
    return -1;
}

int PawnToOpen(const ComputerView& v) {
    for (int pawn : v.movable)
        if (IsInYard(v.own[pawn])) return pawn;
    return -1;
}

int PawnToSetWinBox(const ComputerView& v) {
    for (int pawn : v.movable)
        if (v.own[pawn] + v.dice == TotalPosition) return pawn;
    return -1;
}

// The unsafe movable pawn most in danger. Read in the order (position, then movable order): the
// last pawn with an opponent more than 47 indexes ahead (really a few squares behind, across the
// start of the ring; that threat outranks every other), else the first pawn with the nearest
// opponent 0..5 indexes behind. One pass, no sorting: the order only breaks ties.
int InsecurePawn(const ComputerView& v) {
    if (v.opponents.count == 0) return -1;
    int wrapped = -1;
    int nearest = -1;
    // 6 means no opponent close behind; it stays 6 exactly as long as `nearest` is -1.
    int nearestGap = 6;
    for (int pawn : v.movable) {
        if (IsPawnOnSafeSquare(v, pawn)) continue;
        const int position = v.own[pawn];
        bool wraps = false;
        int gap = 6;
        for (int o : v.opponents) {
            // A pawn at 1 and an opponent at 50 give -49, which counts as wrapped.
            const int d = position - o;
            if (d < -47)
                wraps = true;
            else if (d >= 0 && d < gap)
                gap = d;
        }
        if (wraps && (wrapped < 0 || position >= v.own[wrapped])) wrapped = pawn;
        // The `gap < 6` test keeps `v.own[nearest]` from being read while `nearest` is -1. With
        // pawns at 10 and 20 and opponents at 7 and 17, both gaps are 3 and the pawn at 10 wins in
        // either order.
        if (gap < nearestGap || (gap < 6 && gap == nearestGap && position < v.own[nearest])) {
            nearest = pawn;
            nearestGap = gap;
        }
    }
    return wrapped >= 0 ? wrapped : nearest;
}

// Of the pawns that would land on a safe position, takes the one furthest along: with a 3, pawns
// at 5 and 10 reach 8 and 13, and the second is chosen.
int PawnToMoveSafeCell(const ComputerView& v) {
    int chosen = -1;
    for (int pawn : v.movable)
        if (IsSafePosition(v.own[pawn] + v.dice) && (chosen < 0 || v.own[pawn] > v.own[chosen])) chosen = pawn;
    return chosen;
}

// Looks for the smallest gap of 1 to 4 to an opponent behind the pawn. InsecurePawn runs earlier
// and takes unsafe pawns with such a gap, so a pawn chosen here stands on a safe square.
int PawnToFollowOpponent(const ComputerView& v) {
    if (v.opponents.count == 0) return -1;
    int best = TotalPosition;
    int chosen = -1;
    for (int pawn : v.movable) {
        const int position = v.own[pawn];
        for (int o : v.opponents) {
            if (o >= position) continue;
            const int gap = position - o;
            if (gap <= 4 && gap < best) {
                chosen = pawn;
                best = gap;
            }
        }
    }
    return chosen;
}

int HighestIndexPawn(const ComputerView& v) {
    int chosen = -1;
    for (int pawn : v.movable)
        if (chosen < 0 || v.own[pawn] > v.own[chosen]) chosen = pawn;
    return chosen;
}

}  // namespace

// Goes through the shared square id: red's position 0 is index 39 for green, whose path starts 13
// ring places later.
int IndexInPath(const BoardTopology& topology, int viewerColor, int otherColor, int otherPosition) {
    return topology.PathIndexOfCell(viewerColor, topology.CellAt(otherColor, otherPosition));
}

// `color` must be 0-3, since leaving out that colour keeps the count within the 12 slots.
OpponentIndexes OpponentIndexesInPath(const BoardTopology& topology, const BoardPawns& board, int color) {
    OpponentIndexes out;
    for (int other = 0; other < kColorCount; ++other) {
        if (other == color) continue;
        for (int position : board[other])
            if (position >= 0 && position <= TotalPosition)
                out.values[out.count++] = static_cast<std::int8_t>(IndexInPath(topology, color, other, position));
    }
    return out;
}

// Subtracts in each opponent's own path, so the start of the ring needs no special case: red's
// position 2 is green's 41, and a green pawn at 38 is 3 behind.
int NearestOpponentBehind(const BoardTopology& topology, const BoardPawns& board, int color, int position) {
    const int cellId = topology.CellAt(color, position);
    if (cellId < 0) return 0;
    int nearest = 0;
    for (int other = 0; other < kColorCount; ++other) {
        if (other == color) continue;
        const int target = topology.PathIndexOfCell(other, cellId);
        // This opponent's path never visits the square, as with another colour's home column.
        if (target < 0) continue;
        for (int from : board[other]) {
            if (!IsInPlay(from)) continue;
            const int distance = target - from;
            if (distance >= 1 && distance <= 6 && (nearest == 0 || distance < nearest)) nearest = distance;
        }
    }
    return nearest;
}

bool IsThreatened(const BoardTopology& topology, const BoardPawns& board, int color, int position) {
    const int cellId = topology.CellAt(color, position);
    return cellId >= 0 && !topology.IsSafeCell(cellId) && NearestOpponentBehind(topology, board, color, position) > 0;
}

// The order of the tests is the priority, so moving one changes the computer's play. The colour is
// checked before it indexes `board`.
ComputerChoice ChooseComputerPawn(const BoardTopology& topology, const BoardPawns& board, int color, int dice) {
    if (!IsValidColor(color)) return {};
    const PawnPositions& own = board[color];
    const MovablePawns movable = FindMoveablePawns(own, dice);
    if (movable.empty()) return {};
    if (IsSingleChoice(own, movable)) return {movable.First(), ComputerRule::SingleChoice};

    const OpponentIndexes opponents = OpponentIndexesInPath(topology, board, color);
    const ComputerView view{topology, own, movable, opponents, color, dice};
    if (int pawn = PawnToKillOpponent(view); pawn >= 0) return {pawn, ComputerRule::KillOpponent};
    if (dice == 6)
        if (int pawn = PawnToOpen(view); pawn >= 0) return {pawn, ComputerRule::OpenPawn};
    if (int pawn = PawnToSetWinBox(view); pawn >= 0) return {pawn, ComputerRule::SetWinBox};
    if (int pawn = InsecurePawn(view); pawn >= 0) return {pawn, ComputerRule::EscapeThreat};
    if (int pawn = PawnToMoveSafeCell(view); pawn >= 0) return {pawn, ComputerRule::MoveSafeCell};
    if (int pawn = PawnToFollowOpponent(view); pawn >= 0) return {pawn, ComputerRule::FollowOpponent};
    // `movable` is not empty here, so this last rule always finds a pawn.
    return {HighestIndexPawn(view), ComputerRule::HighestIndex};
}

}  // namespace ludo::rules
