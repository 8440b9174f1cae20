#pragma once
// The classic board's topology compiled into the program, so code that has no asset files (the
// server's referee, tools) plays on exactly the board that assets/board/board.json describes.
#include "core/rules/BoardTopology.h"

namespace ludo::rules {

const BoardTopology& ClassicBoard();

}  // namespace ludo::rules
