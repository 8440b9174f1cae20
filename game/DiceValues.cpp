/*
 * Draws a dice value from one of five weighted lists and keeps the history of sixes that picks the
 * list for the next draw.
 */
#include "game/DiceValues.h"

namespace ludo {

std::span<const int> DiceLists::Of(DiceList list) {
    switch (list) {
        case DiceList::A: return A;
        case DiceList::B: return B;
        case DiceList::C: return C;
        case DiceList::D: return D;
        case DiceList::E: return E;
    }
    return A;
}

DiceList ChooseDiceList(const DiceInfoData& info, bool hasPawnInPlay) {
    if (!hasPawnInPlay) return info.LastNon6Turn > 2 ? DiceList::E : DiceList::A;
    // Whole percent, rounded down: 1 six in 20 turns is 5 and gives B, 1 in 6 is 16 and gives D, 1
    // in 200 is 0 and gives A.
    const int p = info.TurnCount > 0 ? info.SixCount * 100 / info.TurnCount : 0;
    if (p <= 0) return DiceList::A;
    if (p <= 5) return DiceList::B;
    if (p <= 15) return DiceList::C;
    return DiceList::D;
}

int DrawDiceValue(DiceInfoData& info, bool hasPawnInPlay, GameRandom& random, DiceList* chosen) {
    info.TurnCount += 1;
    const DiceList list = ChooseDiceList(info, hasPawnInPlay);
    if (chosen) *chosen = list;
    const std::span<const int> values = DiceLists::Of(list);
    // The draw covers length - 1 entries: the last one is never taken.
    const int value = values[static_cast<size_t>(random.Range(0, static_cast<int>(values.size()) - 1))];
    if (value == 6) {
        info.SixCount += 1;
        // A six clears the misses in either case; misses are counted only while no pawn is in
        // play.
        info.LastNon6Turn = 0;
    } else if (!hasPawnInPlay) {
        info.LastNon6Turn += 1;
    }
    return value;
}

}  // namespace ludo
