// Lobby, table and content RPCs: stake lists, private tables, the running game, online
// counts, notices, rules, contact data, the update check and banners.
#include <cctype>
#include <charconv>

#include "server/rpc/RpcHandlers.h"
#include "server/rpc/Validation.h"

namespace ludo::server::rpc {

namespace {

std::string Upper(std::string_view text) {
    std::string out;
    // The cast comes first because std::toupper is undefined for negative values, which a plain
    // char can hold for a non-ASCII byte.
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Takes 1 to 64 characters and rejects lower case, so text goes through Upper first: "classic_2"
// passes once it is "CLASSIC_2".
bool IsLobbyName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The size test must come first: with a longer suffix the subtraction would wrap and substr would
// throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Reads the leading number and stops where it ends, so "2.5.1" gives 2.5. Text with no number at
// its start leaves 0.
double VersionNumber(std::string_view text) {
    double value = 0;
    auto t = Trimmed(text);
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

// Requests that carry no user still may name one; when they do, it must be the caller.
Caller CallerOf(Env& env, Call& call) {
    if (call.data.is_object()) {
        auto it = call.data.find("UserId");
        // A UserId that is not a string counts as absent and falls through to AuthorizeSelf.
        if (it != call.data.end() && it->is_string()) return Authorize(env, call.ctx, it->get<std::string>());
    }
    return AuthorizeSelf(env, call.ctx);
}

Result<int> WaitingAt(Env& env, const std::string& lobbyName) {
    if (env.options.presence) return env.options.presence->WaitingAt(lobbyName);
    return env.storage.CountSearching(lobbyName);
}

}  // namespace

Answer GetOnlineGameBetList(Env& env, Call& call) {
    auto req = ReadRecord<OnlineGameBetReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, req->UserId);
    if (!caller) return caller.refusal;
    std::string lobby = Upper(Trimmed(req->Lobby));
    // The player count arrives twice, in Players and at the end of the lobby name, and the two
    // must agree: "CLASSIC_4" passes with Players 4, but with Players 2 the suffix "_2" is not
    // found.
    if (!IsLobbyName(lobby) || req->Players < 2 || req->Players > 4 ||
        !EndsWith(lobby, "_" + std::to_string(req->Players)))
        return Answer::Refuse("Invalid lobby!");
    auto stakes = env.storage.ListStakes(lobby);
    if (!stakes) return Failed(env, "betlist", stakes.error());
    // An empty optional means the lobby is unknown; a present but empty list is still a success.
    if (!*stakes) return Answer::Refuse("Invalid lobby!");
    std::vector<OnlineGameBetResModel> list;
    for (const auto& stake : **stakes) {
        // Waiting players are counted per stake, so the bet is added to the lobby name. One failed
        // count fails the whole reply rather than sending a partial list.
        auto waiting = WaitingAt(env, lobby + "_" + PaiseText(stake.Bet));
        if (!waiting) return Failed(env, "betlist", waiting.error());
        list.push_back({stake.BetId, RupeesFromPaise(stake.Win), RupeesFromPaise(stake.Bet), std::to_string(*waiting)});
    }
    return Answer::Ok(json::ToJson(list));
}

// The client chooses a bet but not a prize: Bet and Win are copied from the matching StakeRecord.
Answer CreatePvtTable(Env& env, Call& call) {
    auto req = ReadRecord<CreatePvtTblReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, req->UserId);
    if (!caller) return caller.refusal;
    if (req->Players < 2 || req->Players > 4) return Answer::Refuse("Invalid number of players!");
    // From here the bet is in paise, as StakeRecord.Bet and TotalCoins are, so later comparisons
    // need no conversion.
    auto bet = PaiseFromRupees(req->BetAmount);
    if (!bet || *bet <= 0) return Answer::Refuse("Please select your bet amount!");
    std::string game = Trimmed(req->Game);
    std::string mode = Trimmed(req->GameMode);
    if (game.empty()) game = "Ludo";
    if (!CleanName(game, 32) || (!mode.empty() && !CleanName(mode, 32))) return Answer::Refuse(msg::kBadData);
    // The client always names "Classic" and keeps the real mode in its own table record, so a
    // stake of either private list of this player count is accepted.
    std::string named = Upper(mode) == "QUICK" ? "QUICK" : "CLASSIC";
    // The named list is searched first. "Quick" with 2 players reads PRIVATE_QUICK_2, then
    // PRIVATE_CLASSIC_2 if the bet was not found, so when both hold it the first supplies Win.
    std::string other = named == "QUICK" ? "CLASSIC" : "QUICK";
    std::optional<StakeRecord> chosen;
    for (const auto& m : {named, other}) {
        auto stakes = env.storage.ListStakes("PRIVATE_" + m + "_" + std::to_string(req->Players));
        if (!stakes) return Failed(env, "createpvttable", stakes.error());
        if (!*stakes) continue;
        for (const auto& stake : **stakes)
            if (stake.Bet == *bet) chosen = stake;
        if (chosen) break;
    }
    if (!chosen) return Answer::Refuse("Invalid bet amount!");
    // The balance is checked here, but this handler itself takes no coins. JoinPvtTable has its
    // own refusal for a short balance.
    if (caller.user->TotalCoins() < *bet) return Answer::Refuse(msg::kInsufficientCoins);
    PrivateTableRecord table;
    table.CreatorUserId = caller.user->UserId;
    table.Bet = chosen->Bet;
    table.Win = chosen->Win;
    table.Players = req->Players;
    table.Game = game;
    table.GameMode = mode.empty() ? "Classic" : mode;
    table.CreatedAt = env.Now();
    // TblId is not set above; storage returns it, and the reply passes it on as the code that
    // JoinPvtTable expects.
    auto created = env.storage.CreatePrivateTable(table);
    if (!created) return Failed(env, "createpvttable", created.error());
    return Answer::Ok(json::ToJson(CreatePvtTblResModel{created->TblId}), "Table created successfully!");
}

Answer JoinPvtTable(Env& env, Call& call) {
    auto req = ReadRecord<JoinPvtTblReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, req->UserId);
    if (!caller) return caller.refusal;
    auto code = NormaliseRoomCode(req->TblId);
    if (!code) return Answer::Refuse(msg::kInvalidRoomCode);
    // One storage call decides and joins, with no lookup before it, because a table seen open
    // could fill up in between.
    auto joined = env.storage.JoinPrivateTable(*code, caller.user->UserId, env.Now());
    if (!joined) return Failed(env, "joinpvttable", joined.error());
    // A successful Result means storage worked, not that the user joined. Reasons without a case
    // of their own are answered as a bad room code.
    switch (joined->refusal) {
        case StorageRefusal::None: break;
        case StorageRefusal::TableClosed: return Answer::Refuse("This table is closed!");
        case StorageRefusal::TableFull: return Answer::Refuse("This table is full!");
        case StorageRefusal::InsufficientBalance: return Answer::Refuse(msg::kInsufficientCoins);
        default: return Answer::Refuse(msg::kInvalidRoomCode);
    }
    return Answer::Ok(json::ToJson(JoinPvtTblResModel{}));
}

// The answer is a snapshot: the table may close or fill before the user joins, so JoinPvtTable
// decides afresh.
Answer GetPvtTable(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto code = NormaliseRoomCode(MapText(map, "TblId"));
    if (!code) return Answer::Refuse(msg::kInvalidRoomCode);
    auto table = env.storage.FindPrivateTable(*code);
    if (!table) return Failed(env, "getpvttable", table.error());
    if (!*table) return Answer::Refuse(msg::kInvalidRoomCode);
    const auto& t = **table;
    if (t.Status != "Open") return Answer::Refuse("This table is closed!");
    return Answer::Ok(json::ToJson(PvtTblInfoModel{t.CreatorUserId, PaiseText(t.Bet), std::to_string(t.Players),
                                                   t.TblId, t.Game, t.GameMode, PaiseText(t.Win)}));
}

Answer CurrentGame(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto game = env.storage.GetCurrentGame(caller.user->UserId);
    if (!game) return Failed(env, "currentgame", game.error());
    CurrentGameDataModel reply;  // empty ids: no match to resume
    // Without presence the stored record stands. With it, the user must still hold a seat in that
    // very room; if not, the record is cleared so that GetGameInfo, which reads the same record,
    // stops reporting it.
    if (*game && env.options.presence && !env.options.presence->HasSeat(caller.user->UserId, (*game)->RoomId)) {
        // The room is gone (a restart, or the seat ended unseen): nothing to resume.
        if (auto cleared = env.storage.ClearCurrentGame(caller.user->UserId); !cleared)
            return Failed(env, "currentgame", cleared.error());
        game->reset();
    }
    if (*game) {
        const auto& g = **game;
        reply = {g.RoomName, g.LobbyId, g.RoomId, g.IsSearchingEnable, g.MaxPlayer, RupeesFromPaise(g.Bet)};
    }
    return Answer::Ok(json::ToJson(reply));
}

// Unlike CurrentGame, this does not ask presence, and it refuses when no game is stored.
Answer GetGameInfo(Env& env, Call& call) {
    auto caller = CallerOf(env, call);
    if (!caller) return caller.refusal;
    auto game = env.storage.GetCurrentGame(caller.user->UserId);
    if (!game) return Failed(env, "getgameinfo", game.error());
    if (!*game) return Answer::Refuse("No game in progress!");
    const auto& g = **game;
    GameInfoResModel info;
    // The room name's length decides: 10 characters or fewer means PRIVATE, 11 or more ONLINE.
    // Renaming rooms must keep that split.
    info.GameType = g.RoomName.size() < 11 ? ::ludo::GameType::PRIVATE : ::ludo::GameType::ONLINE;
    // An unknown mode or player number falls back to a default instead of failing the request.
    info.GameMode = json::EnumFromName<::ludo::GameMode>(g.GameMode).value_or(::ludo::GameMode::CLASSIC);
    info.PlayersCount = json::EnumFromNumber<::ludo::PlayersCount>(g.MaxPlayer).value_or(::ludo::PlayersCount::TWO);
    info.BetId = g.LobbyName;
    info.PinColor = "red";
    return Answer::Ok(json::ToJson(info));
}

Answer GetOnlinePlayers(Env& env, Call&) {
    // With presence its live counts are sent; without it, the stored current games of each mode
    // are counted.
    if (env.options.presence) return Answer::Ok(json::ToJson(env.options.presence->OnlineCounts()));
    auto classic = env.storage.CountCurrentGames("CLASSIC");
    auto quick = env.storage.CountCurrentGames("QUICK");
    if (!classic) return Failed(env, "getonlineplayers", classic.error());
    if (!quick) return Failed(env, "getonlineplayers", quick.error());
    return Answer::Ok(json::ToJson(OnlinePlayers{std::to_string(*classic), std::to_string(*quick)}));
}

// Like the content handlers after it, this ignores the Call, so it answers without a sign-in.
Answer Notice(Env& env, Call&) {
    auto notice = env.storage.GetNotice();
    if (!notice) return Failed(env, "notice", notice.error());
    return Answer::Ok(json::ToJson(NoticeModel{*notice}));
}

Answer LeaderboardRules(Env& env, Call&) {
    auto rules = env.storage.GetContent(kContentLeaderboardRules);
    if (!rules) return Failed(env, "leaderboardrules", rules.error());
    return Answer::Ok(json::ToJson(NoticeModel{*rules}));
}

Answer GameRules(Env& env, Call&) {
    auto rules = env.storage.ListGameRules();
    if (!rules) return Failed(env, "gamerules", rules.error());
    return Answer::Ok(json::ToJson(*rules));
}

Answer GetContactUsData(Env& env, Call&) { return Answer::Ok(json::ToJson(env.config.Contact)); }

Answer CheckForUpdate(Env& env, Call&) {
    const auto& v = env.config.Startup.ActiveAppVersion;
    // Values are matched by position: links go iOS first, versions Android first.
    return Answer::Ok(json::ToJson(UpdateAppModel{v.IOSAppLink, v.AndroidAppLink, VersionNumber(v.UpdatedAndroidAppVersion),
                                                  VersionNumber(v.UpdatedIOSAppVersion), v.IsForcefulUpdate}));
}

Answer BannerList(Env& env, Call&) {
    auto banners = env.storage.ListBanners();
    if (!banners) return Failed(env, "banner_list", banners.error());
    return Answer::Ok(json::ToJson(*banners));
}

}  // namespace ludo::server::rpc
