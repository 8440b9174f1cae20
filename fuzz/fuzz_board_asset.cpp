// The board asset (assets/board/board.json) the game reads at run time.
#include "core/rules/BoardAsset.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)ludo::rules::ParseBoardAsset(ludo::fuzz::Text(data, size));
    return 0;
}
