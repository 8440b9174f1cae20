/*
 * Turns lobby choices and server records into names, row texts and table records, without touching
 * widgets or the network. A set-up dialog starts from a fresh table and narrows it down:
 * OnlineStakeTable adds a stake and the names derived from it, PrivateJoinTable adds a typed room
 * code. A name that fails to format comes back empty.
 */
#include "screens/lobby/OnlineTables.h"

#include <algorithm>
#include <cstdlib>

#include "core/json/Json.h"
#include "core/text/Format.h"
#include "core/text/NumberFormat.h"

namespace ludo {

std::string BetListName(GameType type, GameMode mode, int players) {
    return Format("{0}_{1}_{2}", json::EnumName(type), json::EnumName(mode), players).value_or("");
}

std::string OnlineLobbyName(const TableInfoModel& t) {
    return Format("{0}_{1}_{2}_{3}", json::EnumName(t.gameType), json::EnumName(t.gameMode), t.MaxPlayer, t.BetAmount)
        .value_or("");
}

// The player count is left out here, so tables for 2 and 4 players with the same mode and stake
// share a room name and differ in their lobby name.
std::string OnlineRoomName(const TableInfoModel& t) {
    return Format("{0}_{1}_{2}", json::EnumName(t.gameType), json::EnumName(t.gameMode), t.BetAmount).value_or("");
}

BetRowTexts ItemBetTexts(const OnlineGameBetResModel& bet) {
    BetRowTexts out;
    out.players = "Players: " + bet.OnlinePlayer;
    if (bet.BetAmt != 0) {
        out.bet = "Entry: " + FormatNumber(bet.BetAmt);
        out.win = FormatNumber(bet.WinAmt);
    } else {
        out.bet = "Free";
        out.win = "0";
    }
    // The count arrives as text. atoi gives 0 for text that does not start with a number, so an
    // empty or worded count leaves the row inactive.
    out.active = std::atoi(bet.OnlinePlayer.c_str()) > 0;
    return out;
}

std::vector<OnlineGameBetResModel> SortedBets(std::vector<OnlineGameBetResModel> bets) {
    std::stable_sort(bets.begin(), bets.end(), [](const auto& a, const auto& b) { return a.BetAmt < b.BetAmt; });
    return bets;
}

TableInfoModel FreshOnlineTable(int players) {
    TableInfoModel t;
    t.gameType = GameType::ONLINE;
    t.gameMode = GameMode::CLASSIC;
    t.pinColor = PinColor::red;
    t.MaxPlayer = players;
    t.BetAmount = 0;
    return t;
}

TableInfoModel OnlineStakeTable(TableInfoModel table, double betAmount, GameMode mode) {
    table.BetAmount = betAmount;
    table.gameMode = mode;
    // Both names are built from the stake and the mode, so those two must be set first. Stake 50
    // in QUICK mode for 4 players gives ONLINE_QUICK_4_50 and ONLINE_QUICK_50.
    table.LobbyName = OnlineLobbyName(table);
    table.RoomName = OnlineRoomName(table);
    table.IsSearchingEnable = true;
    return table;
}

TableInfoModel FreshPrivateTable() {
    TableInfoModel t;
    t.gameType = GameType::PRIVATE;
    t.gameMode = GameMode::CLASSIC;
    t.pinColor = PinColor::red;
    t.BetAmount = 0;
    t.MaxPlayer = 2;
    return t;
}

TableInfoModel PrivateJoinTable(const std::string& roomCode) {
    // The stake of 0 and the two players stay as the fresh record has them; the typed code alone
    // tells which room is meant.
    TableInfoModel t = FreshPrivateTable();
    t.LobbyId.clear();
    t.RoomId.clear();
    t.RoomName = roomCode;
    t.LobbyName = "PRIVATE";
    t.IsJoinRoom = true;
    return t;
}

std::string PrivateJoinQuestion(const PvtTblInfoModel& info) {
    return "Do you want to join game?\nRoom Name: " + info.TblId + "\nGame Mode: " + info.GameMode +
           "\nMax Player: " + info.Players + "\nBet Amount: " + info.BetAmount;
}

std::string PrivateRoomShareText(const std::string& webAddress, const PrivateGameDataModel& data) {
    return "I want to play Ludo Velmora with you!Please install from\n" + webAddress +
           "\nStart game and go to Private Mode and enter Room code: " + data.RoomCode + "\nGame Mode: " +
           data.GameMode + "\nMax Player: " + data.MaxPlayer;
}

}  // namespace ludo
