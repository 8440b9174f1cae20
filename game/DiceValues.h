#pragma once
// The weighted dice of a local match. A value is decided before the dice rolls, from the
// player's dice history and whether the player has a pawn in play: a player waiting for a six
// gets one often (more often after three misses), a player in play with few sixes gets them
// readily and one with many gets them rarely. The last entry of each list is never drawn.
#include <array>
#include <span>

#include "core/wire/GameRecords.h"
#include "game/GameRandom.h"

namespace ludo {

enum class DiceList : int { A = 0, B, C, D, E };

struct DiceLists {
    static constexpr std::array<int, 10> A = {6, 4, 6, 5, 6, 1, 6, 2, 3, 6};
    static constexpr std::array<int, 8> B = {1, 6, 2, 4, 6, 5, 3, 6};
    static constexpr std::array<int, 7> C = {2, 6, 5, 1, 4, 6, 3};
    static constexpr std::array<int, 11> D = {1, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5};
    static constexpr std::array<int, 12> E = {6, 6, 4, 6, 5, 6, 6, 1, 6, 2, 3, 6};
    static std::span<const int> Of(DiceList list);
};

// Which list the next value comes from. `info.TurnCount` must already count this draw.
DiceList ChooseDiceList(const DiceInfoData& info, bool hasPawnInPlay);

// The whole draw: counts the turn, picks the list, draws an index in 0..length-2 and updates
// the six counts. Returns the value; `chosen` (when given) receives the list used.
int DrawDiceValue(DiceInfoData& info, bool hasPawnInPlay, GameRandom& random, DiceList* chosen = nullptr);

}  // namespace ludo
