#pragma once
// "getgameinfo" reply record. The RPC is declared but this client never sends it; the record is
// kept so that both ends agree on its form if it is ever used.
#include <string>

#include "core/json/Json.h"
#include "core/wire/Enums.h"

namespace ludo {

// Fields carry their types' names, so the types are named with qualification here.
struct GameInfoResModel {
    ::ludo::GameType GameType = ::ludo::GameType::ONLINE;
    ::ludo::GameMode GameMode = ::ludo::GameMode::CLASSIC;
    ::ludo::PlayersCount PlayersCount = ::ludo::PlayersCount::TWO;  // 0 is not a member: the smallest table
    std::string BetId;
    std::string PinColor;  // a PinColor member name, as text
};
LUDO_RECORD(GameInfoResModel, GameType, GameMode, PlayersCount, BetId, PinColor)

}  // namespace ludo
