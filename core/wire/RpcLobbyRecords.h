#pragma once
// Request and reply records of the lobby, table and content RPCs: stake lists, private tables,
// the running-game recovery, online counts, notices, rules and the update check.
#include <string>

#include "core/json/Json.h"

namespace ludo {

// "getonlinegamebetlist" request: the stakes of a lobby (e.g. "ONLINE_CLASSIC") for a player count.
struct OnlineGameBetReqModel {
    std::string UserId;
    std::string Lobby;
    int Players = 0;
};
LUDO_RECORD(OnlineGameBetReqModel, UserId, Lobby, Players)

// One stake of the "getonlinegamebetlist" reply. `OnlinePlayer` is the decimal count of players
// waiting at that stake; a `BetAmt` of 0 is a free table.
struct OnlineGameBetResModel {
    std::string BetId;
    double WinAmt = 0;
    double BetAmt = 0;
    std::string OnlinePlayer;
};
LUDO_RECORD(OnlineGameBetResModel, BetId, WinAmt, BetAmt, OnlinePlayer)

// "createpvttable" request. `Game` is "Ludo" and `GameMode` "Classic" as the client sends them;
// the chosen mode travels in the stored table record instead.
struct CreatePvtTblReqModel {
    std::string UserId;
    double BetAmount = 0;
    int Players = 0;
    std::string Game;
    std::string GameMode;
};
LUDO_RECORD(CreatePvtTblReqModel, UserId, BetAmount, Players, Game, GameMode)

// "createpvttable" reply: the room code of the new table.
struct CreatePvtTblResModel {
    std::string TblId;
};
LUDO_RECORD(CreatePvtTblResModel, TblId)

// "joinpvttable" request and its empty reply.
struct JoinPvtTblReqModel {
    std::string UserId;
    std::string TblId;
};
LUDO_RECORD(JoinPvtTblReqModel, UserId, TblId)

struct JoinPvtTblResModel {};
// No fields: written as {}, and any object (or null) reads as it.
[[maybe_unused]] inline constexpr auto LudoRecordFields(const JoinPvtTblResModel*) { return std::tuple<>{}; }
}  // namespace ludo

namespace ludo::json {
// The generic record reader has nothing to walk here; this keeps its empty field loop out.
template <>
inline Result<void> Read<JoinPvtTblResModel>(const Json& in, JoinPvtTblResModel&) {
    if (!in.is_null() && !in.is_object()) return detail::Wrong("an object", in);
    return {};
}
}  // namespace ludo::json

namespace ludo {

// "getpvttable" reply: the private table behind a room code, every field as text.
struct PvtTblInfoModel {
    std::string UserId;
    std::string BetAmount;
    std::string Players;
    std::string TblId;
    std::string Game;
    std::string GameMode;
    std::string WinAmt;
};
LUDO_RECORD(PvtTblInfoModel, UserId, BetAmount, Players, TblId, Game, GameMode, WinAmt)

// "currentgame" reply: the user's unfinished match, if any (empty `RoomId`/`LobbyId` = none).
// A `RoomName` shorter than 11 characters is a private table's code.
struct CurrentGameDataModel {
    std::string RoomName;
    std::string LobbyId;
    std::string RoomId;
    bool IsSearchingEnable = false;
    int MaxPlayer = 0;
    double Bet = 0;
};
LUDO_RECORD(CurrentGameDataModel, RoomName, LobbyId, RoomId, IsSearchingEnable, MaxPlayer, Bet)

// "getonlineplayers" reply: decimal counts of players online per mode.
struct OnlinePlayers {
    std::string Classic;
    std::string OneGoti;
};
LUDO_RECORD(OnlinePlayers, Classic, OneGoti)

// "notice" and "leaderboardrules" reply.
struct NoticeModel {
    std::string Msg;
};
LUDO_RECORD(NoticeModel, Msg)

// One row of "gamerules": `GameMode` is a GameMode member name ("CLASSIC", "QUICK").
struct GameRulesModel {
    std::string GameMode;
    std::string GameRules;
};
LUDO_RECORD(GameRulesModel, GameMode, GameRules)

// "checkforupdate" reply (the start-up check uses UpdateModel instead).
struct UpdateAppModel {
    std::string IOSAppLink;
    std::string AndroidAppLink;
    double UpdatedAndroidAppVersion = 0;
    double UpdatedIOSAppVersion = 0;
    bool IsForcefulUpdate = false;
};
LUDO_RECORD(UpdateAppModel, IOSAppLink, AndroidAppLink, UpdatedAndroidAppVersion, UpdatedIOSAppVersion,
            IsForcefulUpdate)

}  // namespace ludo
