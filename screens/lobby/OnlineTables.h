#pragma once
// OnlineTables: the names and texts of the online and private stake tables as plain functions:
// the stake-list and lobby names, what a stake row shows, the stakes in list order, and the
// table records the set-up dialogs hand to the game screen. Shared by the online set-up
// (OnlineGameSettingsController) and the private set-up (PrivateGameSettingsController).
#include <string>
#include <vector>

#include "core/wire/GameRecords.h"
#include "core/wire/OnlineRecords.h"
#include "core/wire/RpcLobbyRecords.h"

namespace ludo {

// "{type}_{mode}_{players}": the stake list of a kind of table (ONLINE_CLASSIC_2, PRIVATE_QUICK_4).
std::string BetListName(GameType type, GameMode mode, int players);
// "{type}_{mode}_{players}_{stake}" (ONLINE_CLASSIC_2_10) and "{type}_{mode}_{stake}" (ONLINE_CLASSIC_10).
std::string OnlineLobbyName(const TableInfoModel& table);
std::string OnlineRoomName(const TableInfoModel& table);

// What one stake row of the online set-up shows.
struct BetRowTexts {
    std::string players;  // "Players: " + the waiting count
    std::string bet;      // "Entry: 10", or "Free"
    std::string win;      // the prize, "0" for a free table
    bool active = false;  // someone is waiting: the row's active colour
};
BetRowTexts ItemBetTexts(const OnlineGameBetResModel& bet);
// The stakes by amount, ascending; equal amounts keep the server's order.
std::vector<OnlineGameBetResModel> SortedBets(std::vector<OnlineGameBetResModel> bets);

// A fresh online table for `players` (CLASSIC, red, no stake yet).
TableInfoModel FreshOnlineTable(int players);
// The online table of a chosen stake: stake, mode, lobby and room names, searching on.
TableInfoModel OnlineStakeTable(TableInfoModel table, double betAmount, GameMode mode);
// A fresh private table (PRIVATE, CLASSIC, red, two players, no stake).
TableInfoModel FreshPrivateTable();
// The table of a private room joined by its code.
TableInfoModel PrivateJoinTable(const std::string& roomCode);

// The "Game Info" question before joining a private table by its code.
std::string PrivateJoinQuestion(const PvtTblInfoModel& info);
// The share text of a private room (`webAddress` is the product's page).
std::string PrivateRoomShareText(const std::string& webAddress, const PrivateGameDataModel& data);

}  // namespace ludo
