/*
 * Evaluates the classic board during compilation and hands out one shared constant, so callers
 * need neither construction nor error handling.
 */
#include "core/rules/ClassicBoard.h"

#include "core/rules/ClassicBoardData.h"

namespace ludo::rules {
namespace {

constexpr BoardTopology kClassicTopology =
    BoardTopology::Build(classic_board::kRing, classic_board::kPaths, classic_board::kCells);
// An inconsistent board stops the build here.
static_assert(kClassicTopology.Check().ok(), "ClassicBoardData.h is not a valid board; rerun scripts/make-board.py");

}  // namespace

const BoardTopology& ClassicBoard() { return kClassicTopology; }

}  // namespace ludo::rules
