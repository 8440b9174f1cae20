#include "core/rules/PawnRules.h"

namespace ludo::rules {

MovablePawns FindMoveablePawns(const PawnPositions& pawns, int dice) {
    MovablePawns movable;
    for (int i = 0; i < kPawnsPerSeat; ++i)
        if (CanMove(pawns[i], dice)) movable.pawns[movable.count++] = static_cast<std::int8_t>(i);
    return movable;
}

bool IsSingleChoice(const PawnPositions& pawns, const MovablePawns& movable) {
    if (movable.count == 1) return true;
    if (movable.count == 0) return false;
    const int square = pawns[movable.pawns[0]];
    if (IsInYard(square)) return false;
    for (int i = 1; i < movable.count; ++i)
        if (pawns[movable.pawns[i]] != square) return false;
    return true;
}

CapturedPawns FindInsecurePawns(const BoardTopology& topology, const BoardPawns& board, int moverColor, int cellId) {
    CapturedPawns captured;
    if (!topology.HasCell(cellId) || topology.IsSafeCell(cellId)) return captured;

    int standing = 0;
    std::array<PawnRef, kColorCount - 1> lone{};
    int loneCount = 0;
    for (int color = 0; color < kColorCount; ++color) {
        // Each path visits a square at most once, so one index per colour finds all its pawns there.
        const int index = topology.PathIndexOfCell(color, cellId);
        if (index < 0) continue;
        int here = 0;
        int last = -1;
        for (int pawn = 0; pawn < kPawnsPerSeat; ++pawn)
            if (board[color][pawn] == index) {
                ++here;
                last = pawn;
            }
        standing += here;
        if (color != moverColor && here == 1 && loneCount < static_cast<int>(lone.size()))
            lone[loneCount++] = {static_cast<std::int8_t>(color), static_cast<std::int8_t>(last)};
    }
    if (standing < 2) return captured;
    captured.pawns = lone;
    captured.count = loneCount;
    return captured;
}

MoveOutcome ResolveMove(const BoardTopology& topology, const BoardPawns& board, int color, int pawn, int dice) {
    MoveOutcome out;
    if (!IsValidColor(color) || !IsValidPawn(pawn)) return out;
    const int from = board[color][pawn];
    const int to = TargetPosition(from, dice);
    const int cellId = topology.CellAt(color, to);
    if (to < 0 || cellId < 0) return out;

    out.legal = true;
    out.color = color;
    out.pawn = pawn;
    out.dice = dice;
    out.FromPos = from;
    out.ToPos = to;
    out.cellId = cellId;

    BoardPawns after = board;
    after[color][pawn] = to;
    out.captured = FindInsecurePawns(topology, after, color, cellId);
    out.reachedWinBox = topology.TypeOf(cellId) == CellType::WinBox;
    if (out.reachedWinBox) {
        bool allHome = true;
        for (int p : after[color]) allHome = allHome && IsFinished(p);
        out.finishedAllPawns = allHome;
    }
    return out;
}

void ApplyMove(BoardPawns& board, const MoveOutcome& outcome) {
    if (!outcome.legal || !IsValidColor(outcome.color) || !IsValidPawn(outcome.pawn)) return;
    board[outcome.color][outcome.pawn] = outcome.ToPos;
    for (const PawnRef& victim : outcome.captured)
        if (IsValidColor(victim.color) && IsValidPawn(victim.pawn)) board[victim.color][victim.pawn] = kYardPosition;
}

}  // namespace ludo::rules
