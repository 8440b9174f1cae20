/*
 * Works out what a pawn move does before anything is changed. ResolveMove reads the board and
 * fills a MoveOutcome, taking the captures from a scan of the landing square over every colour;
 * ApplyMove then writes that outcome back. An outcome describes the board it was resolved on, so
 * apply it before that board changes in another way.
 */
#include "core/rules/PawnRules.h"

namespace ludo::rules {

namespace {

// The capture test with one pawn of the mover counted at `moverTo` instead of its position in
// `board` (pass moverPawn -1 to read the board as it is), so a move is judged without copying it.
CapturedPawns CaptureScan(const BoardTopology& topology, const BoardPawns& board, int moverColor, int moverPawn,
                          int moverTo, int cellId) {
    CapturedPawns captured;
    if (!topology.HasCell(cellId) || topology.IsSafeCell(cellId)) return captured;

    int standing = 0;
    std::array<PawnRef, kColorCount - 1> lone{};
    int loneCount = 0;
    for (int color = 0; color < kColorCount; ++color) {
        // Each path visits a square at most once, so one index per colour finds all its pawns there.
        const int index = topology.PathIndexOfCell(color, cellId);
        if (index < 0) continue;
        const PawnPositions& seat = board[color];
        // Comparisons add up as 0 or 1. Pawns in the yard are at -1 and cannot match, since index
        // is 0 or more here.
        int here = (seat[0] == index) + (seat[1] == index) + (seat[2] == index) + (seat[3] == index);
        if (color == moverColor) {
            // Moves the pawn within the count only: with one own pawn already on the square and
            // another arriving, 1 + 1 - 0 gives 2.
            if (IsValidPawn(moverPawn)) here += (moverTo == index) - (seat[moverPawn] == index);
            standing += here;
            continue;
        }
        standing += here;
        // The size test matters when moverColor is no valid colour: all four colours could then
        // have a lone pawn, but lone has three slots.
        if (here != 1 || loneCount >= static_cast<int>(lone.size())) continue;
        int pawn = 0;
        while (seat[pawn] != index) ++pawn;
        lone[loneCount++] = {static_cast<std::int8_t>(color), static_cast<std::int8_t>(pawn)};
    }
    // A pawn alone on the square has nobody to capture it.
    if (standing < 2) return captured;
    captured.pawns = lone;
    captured.count = loneCount;
    return captured;
}

}  // namespace

bool IsSingleChoice(const PawnPositions& pawns, const MovablePawns& movable) {
    if (movable.count == 1) return true;
    if (movable.count == 0) return false;
    const int square = pawns[movable.pawns[0]];
    // Movable pawns at 5, 5 and -1 fail in the loop below; two or more that start with one in the
    // yard fail here.
    if (IsInYard(square)) return false;
    for (int i = 1; i < movable.count; ++i)
        if (pawns[movable.pawns[i]] != square) return false;
    return true;
}

CapturedPawns FindInsecurePawns(const BoardTopology& topology, const BoardPawns& board, int moverColor, int cellId) {
    // With pawn -1 the target position is ignored, so the yard value is only a filler.
    return CaptureScan(topology, board, moverColor, -1, kYardPosition, cellId);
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

    // The board still shows the pawn at its old position, so the scan is given its new one.
    out.captured = CaptureScan(topology, board, color, pawn, to, cellId);
    out.reachedWinBox = topology.TypeOf(cellId) == CellType::WinBox;
    if (out.reachedWinBox) {
        bool allHome = true;
        // The moving pawn counts as home by its id, because its entry in the board is not updated
        // yet.
        for (int p = 0; p < kPawnsPerSeat; ++p) allHome = allHome && (p == pawn || IsFinished(board[color][p]));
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
