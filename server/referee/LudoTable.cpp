// LudoPlugin: the table — resolving its stake, seating, the waiting room, the ready check, the
// start (stakes taken), and the event dispatch.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/crypto/Hash.h"
#include "core/wire/Constants.h"
#include "server/referee/FairDice.h"
#include "server/referee/LudoPlugin.h"
#include "server/rpc/RpcHandlers.h"
#include "server/storage/Storage.h"

namespace ludo::server {

namespace {

// What ResolveTable found out. An empty table means the room cannot be played and why holds the
// reason for the log; the amounts and the lobby count only when table is set.
struct ResolvedTable {
    std::optional<TableInfoModel> table;
    Paise bet = 0;
    Paise win = 0;
    std::string lobby;
    std::string why;
};

// "ONLINE_CLASSIC_2_10" -> mode, players, stake; nullopt when it is not such a name.
struct LobbyParts {
    GameMode mode = GameMode::CLASSIC;
    int players = 0;
    Paise stake = 0;
};
// Splits at each underscore and keeps empty pieces, so a missing or an extra part changes the
// count or fails a later check instead of shifting the fields.
std::optional<LobbyParts> ParseLobby(const std::string& lobby) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = lobby.find('_', start);
        parts.push_back(lobby.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() != 4 || parts[0] != "ONLINE") return std::nullopt;
    auto mode = json::EnumFromName<GameMode>(parts[1]);
    // One digit from 2 to 4 is required, which makes the subtraction of '0' below exact.
    if (!mode || parts[2].size() != 1 || parts[2][0] < '2' || parts[2][0] > '4') return std::nullopt;
    char* end = nullptr;
    const double rupees = std::strtod(parts[3].c_str(), &end);
    // strtod stops at the first character it cannot read, so "10x" leaves end on the x and is
    // refused. Empty text would leave end on the terminator and pass, hence its own test.
    if (parts[3].empty() || *end != '\0') return std::nullopt;
    auto stake = PaiseFromRupees(rupees);
    if (!stake) return std::nullopt;
    return LobbyParts{*mode, parts[2][0] - '0', *stake};
}

// Runs as storage work and builds the whole result from its arguments, without touching the
// plugin. A private table takes its amounts from its own record and its mode from the room; a
// public one must match an entry of the stake list, so the amounts never come from the lobby name
// alone.
ResolvedTable ResolveTable(Storage& storage, const RefereeConfig& config, const std::string& lobbyName,
                           const std::string& roomName, int seats, GameMode roomMode, bool isPublic) {
    ResolvedTable out;
    TableInfoModel t;
    t.LobbyName = lobbyName;
    t.RoomName = roomName;
    t.MaxPlayer = seats;
    t.MaxTurnSkip = config.MaxTurnSkip;
    // The preference is offered only when a purchase would give at least one use.
    t.IsEvenOddEnable = config.IsEvenOddEnable && config.EvenOddCount > 0;
    t.EvenOddCost = static_cast<int>(config.EvenOddCost);
    t.EvenOddCount = config.EvenOddCount;
    t.IsEnableAutoDiceRoll = config.IsEnableAutoDiceRoll;
    if (lobbyName == "PRIVATE") {
        auto found = storage.FindPrivateTable(roomName);
        if (!found) {
            out.why = "the private table could not be read: " + found.error();
            return out;
        }
        // Two levels: the outer result says whether the read worked, the inner one whether such a
        // table exists. A table made for another number of players counts as not found.
        if (!*found || (*found)->Players != seats) {
            out.why = "no private table " + roomName + " for " + std::to_string(seats) + " players";
            return out;
        }
        out.bet = (*found)->Bet;
        out.win = (*found)->Win;
        out.lobby = "PRIVATE_" + std::string(json::EnumName(roomMode)) + "_" + std::to_string(seats);
        t.gameType = GameType::PRIVATE;
        t.gameMode = roomMode;
    } else {
        auto parts = ParseLobby(lobbyName);
        if (!parts || parts->players != seats || !isPublic) {
            out.why = "the lobby " + lobbyName + " is not a stake table of " + std::to_string(seats) + " players";
            return out;
        }
        // The stake list is named without the amount: "ONLINE_CLASSIC_2_10" is looked up in
        // "ONLINE_CLASSIC_2", and the 10 rupees then select the entry.
        const std::string list = "ONLINE_" + std::string(json::EnumName(parts->mode)) + "_" + std::to_string(seats);
        auto stakes = storage.ListStakes(list);
        if (!stakes) {
            out.why = "the stakes could not be read: " + stakes.error();
            return out;
        }
        std::optional<StakeRecord> stake;
        // The list itself may be absent, which ends like a list without this stake. If two entries
        // had the same bet, the later one would be taken.
        if (*stakes)
            for (const auto& s : **stakes)
                if (s.Bet == parts->stake) stake = s;
        if (!stake) {
            out.why = "no stake " + PaiseText(parts->stake) + " in " + list;
            return out;
        }
        out.bet = stake->Bet;
        out.win = stake->Win;
        out.lobby = list;
        t.gameType = GameType::ONLINE;
        t.gameMode = parts->mode;
        t.IsSearchingEnable = true;
    }
    t.BetAmount = RupeesFromPaise(out.bet);
    t.WinAmount = RupeesFromPaise(out.win);
    // What the house keeps of all the stakes: two seats at 1000 paise with a win of 1800 leave
    // 200. A win above the stakes shows as 0, not as a negative charge.
    t.TableCharge = PaiseText(std::max<Paise>(0, out.bet * seats - out.win));
    out.table = t;
    return out;
}

}  // namespace

LudoPlugin::LudoPlugin(RefereeHost& host) : host_(host) {}

// ---- helpers ---------------------------------------------------------------------------------

LudoPlugin::Seat* LudoPlugin::FindSeat(const std::string& userId) {
    // The pointer leads into seats_, so a push_back, an erase or a sort of that vector makes it
    // invalid. Storage continuations therefore keep the user id and look the seat up again.
    for (auto& s : seats_)
        if (s.UserId == userId) return &s;
    return nullptr;
}

LudoPlugin::Seat* LudoPlugin::SeatAt(int pos) {
    for (auto& s : seats_)
        if (s.Pos == pos) return &s;
    return nullptr;
}

void LudoPlugin::Flash(RoomContext& room, const std::string& userId, const std::string& message, MessageType type) {
    ToUser(room, userId, LEventCode::FLASH_MESSAGE, MsgModel{std::string(json::EnumName(type)), message});
}

void LudoPlugin::Ignore(const Seat& seat, const char* event, const std::string& why) {
    host_.Log(std::string("referee: ignored ") + event + " of user " + seat.UserId + ": " + why);
}

// Without a hand id there is no match to write for, so calls before the start do nothing. The last
// call goes through even with no new lines, because the host must still receive the last flag.
void LudoPlugin::FlushLog(bool last) {
    if (handId_.empty()) return;
    std::string lines = log_.TakeLines();
    if (lines.empty() && !last) return;
    host_.AppendMatchFile(handId_, std::move(lines), last);
}

int LudoPlugin::PawnsInPlay() const {
    switch (table_.gameMode) {
        case GameMode::QUICK: return 1;
        case GameMode::TWOGOTI: return 2;
        default: return rules::kPawnsPerSeat;
    }
}

std::vector<LPawnDataModel> LudoPlugin::PawnDataOf(const Seat& seat) const {
    std::vector<LPawnDataModel> out;
    const auto& pawns = board_[static_cast<size_t>(seat.Pos)];
    // Before the match starts a pawn is reported at -1, whatever the board holds. In a TWOGOTI
    // match only pawns 0 and 1 are listed.
    for (int i = 0; i < PawnsInPlay(); ++i) out.push_back({i, phase_ == Phase::Playing || phase_ == Phase::Finished ? pawns[i] : -1});
    return out;
}

LPlayerData LudoPlugin::PlayerDataOf(const Seat& seat) const {
    LPlayerData d;
    d.UserId = seat.UserId;
    d.Pos = seat.Pos;
    d.Name = seat.Name;
    d.Coins = RupeesFromPaise(seat.Coins);
    d.PicUrl = seat.PicUrl;
    d.WinRank = seat.rank;
    d.state = seat.state;
    d.PawnData = PawnDataOf(seat);
    d.HudData = seat.HudData;
    // Purchases are counted per seat against the configured limit, so the client's buy button
    // follows the referee's own count.
    d.IsCanBuyEO = table_.IsEvenOddEnable && seat.eoPurchases < host_.Config().EvenOddPurchases;
    d.EOCount = seat.eoCount;
    return d;
}

// Gives the first free position in the table's order, or -1 when it is full. With three seats and
// positions 0 and 2 taken, the answer is 1.
int LudoPlugin::FreePos() const {
    // Two players sit opposite each other.
    static constexpr int kTwo[] = {0, 2};
    static constexpr int kMany[] = {0, 1, 2, 3};
    const int seats = table_.MaxPlayer;
    const int* order = seats == 2 ? kTwo : kMany;
    // The clamp keeps the loop inside kMany even if the room reports an odd number of seats.
    const int count = seats == 2 ? 2 : std::clamp(seats, 2, 4);
    for (int i = 0; i < count; ++i) {
        bool taken = false;
        for (const auto& s : seats_) taken = taken || s.Pos == order[i];
        if (!taken) return order[i];
    }
    return -1;
}

// ---- the room's life -------------------------------------------------------------------------

void LudoPlugin::OnCreated(RoomContext& room) {
    const Room& r = room.GetRoom();
    // Set before the table is resolved, because players may join meanwhile and FreePos needs the
    // number of seats.
    table_.MaxPlayer = r.MaxPlayers;
    const RefereeConfig config = host_.Config();
    // The wait starts before storage answers, so a room whose stake is slow to resolve still
    // closes on time.
    ArmWait(room, r.IsPublic ? config.SearchSeconds : config.PrivateWaitSeconds);
    // The storage step works on copies of the room's fields and of the settings. The members are
    // touched only in the continuation, which runs on the room's logic thread; keep that split in
    // every RunStorage call here.
    host_.RunStorage(r.RoomId, [this, config, lobby = r.LobbyName, name = r.RoomName, seats = r.MaxPlayers, mode = r.Mode,
                                isPublic = r.IsPublic](Storage& storage) -> RefereeHost::Continuation {
        ResolvedTable resolved = ResolveTable(storage, config, lobby, name, seats, mode, isPublic);
        return [this, resolved](RoomContext& c) {
            if (resolved.table) {
                // Bet and win must be in place before Resolved runs, since it compares the coins
                // of the seats already read with bet_.
                bet_ = resolved.bet;
                win_ = resolved.win;
                tableLobby_ = resolved.lobby;
            }
            Resolved(c, resolved.table, resolved.why);
        };
    });
}

// The table waits this long to fill (a public search, a private waiting room); then it closes.
void LudoPlugin::ArmWait(RoomContext& room, int seconds) {
    // One wait timer at a time: without the cancel, an older one could close a table that has just
    // been given a new wait.
    if (searchTimer_) room.Cancel(searchTimer_);
    searchEnds_ = room.Now() + seconds;
    searchTimer_ = room.Schedule(seconds, [this](RoomContext& c) { SearchTimedOut(c); });
}

void LudoPlugin::Resolved(RoomContext& room, std::optional<TableInfoModel> table, std::string why) {
    // The wait may have run out while storage was busy; a closed table must not come back to life.
    if (phase_ != Phase::Resolving) return;
    if (!table) {
        host_.Log("referee: room " + room.GetRoom().RoomId + " closed: " + why);
        CloseTable(room, "This table is not available!");
        return;
    }
    const Room& r = room.GetRoom();
    table_ = *table;
    // Filled in after the assignment above, which replaces the whole table_ with a record that
    // lacks the room's own values.
    table_.PlayerTTL = r.PlayerTtl;
    table_.RoomTTL = r.EmptyRoomTtl;
    table_.Plugin = r.Plugin;
    table_.LobbyId = r.LobbyId;
    table_.RoomId = r.RoomId;
    // The phase changes before the seats are handled, because SendPlayers and CheckFull do nothing
    // while the table is still resolving.
    phase_ = Phase::Filling;
    // Seats read before the stake was known: those who cannot pay it are refused now.
    std::vector<std::string> unpaid;
    // The ids are gathered first, since RefuseUnpaid erases from seats_ and would break a loop
    // over it.
    for (const auto& seat : seats_)
        if (seat.loaded && seat.Coins < bet_) unpaid.push_back(seat.UserId);
    for (const auto& userId : unpaid) RefuseUnpaid(room, userId);
    // These clients sent GAME_INIT while the table was resolving and got no answer then.
    for (auto& seat : seats_) {
        if (seat.inited) SendTable(room, seat);
    }
    // All seats may have loaded before the stake was known; no later event would then trigger this
    // check.
    CheckFull(room);
}

void LudoPlugin::RefuseUnpaid(RoomContext& room, const std::string& userId) {
    Flash(room, userId, std::string(rpc::msg::kInsufficientCoins), MessageType::Flash);
    ToUser(room, userId, LEventCode::GAME_LEAVE_RESPONSE, json::Json::object());
    RemoveSeat(room, userId);
}

void LudoPlugin::OnPlayerJoined(RoomContext& room, const RoomPlayer& player) {
    // A player who joins in any later phase gets no seat, and the events of a sender without a
    // seat are dropped in OnEvent.
    if (phase_ != Phase::Resolving && phase_ != Phase::Filling) return;
    if (FindSeat(player.UserId)) return;
    const int pos = FreePos();
    if (pos < 0) return;
    Seat seat;
    seat.UserId = player.UserId;
    seat.Pos = pos;
    seats_.push_back(std::move(seat));
    // The seat is taken at once but stays unloaded until storage answers, so CheckFull counts it
    // and still waits for its record.
    LoadSeat(room, player.UserId);
}

void LudoPlugin::LoadSeat(RoomContext& room, const std::string& userId) {
    host_.RunStorage(room.GetRoom().RoomId, [this, userId](Storage& storage) -> RefereeHost::Continuation {
        auto user = storage.FindUserById(userId);
        auto stats = storage.GetGameStats(userId);
        std::optional<UserRecord> record;
        std::optional<GameStats> statsRecord;
        // The user record is required: a failed read and an unknown user both end in a refusal.
        // Missing statistics only lead to empty ones.
        if (user && *user) record = **user;
        if (stats) statsRecord = *stats;
        return [this, userId, record, statsRecord](RoomContext& c) {
            Seat* seat = FindSeat(userId);
            // The player may have left meanwhile. After a quick leave and return two reads can be
            // under way; the first to arrive fills the seat and the second is dropped.
            if (!seat || seat->loaded) return;
            if (!record) {
                host_.Log("referee: the user " + userId + " could not be read; the seat is refused");
                ToUser(c, userId, LEventCode::GAME_LEAVE_RESPONSE, json::Json::object());
                RemoveSeat(c, userId);
                return;
            }
            const UserProfileModel profile = rpc::ProfileOf(*record, statsRecord.value_or(GameStats{}));
            seat->Name = record->UName;
            seat->PicUrl = record->PPic;
            seat->Coins = record->TotalCoins();
            seat->HudData = json::ToJsonText(HudDataModel{profile.Earnings, profile.GWon, profile.WinR, profile.TwoPWin,
                                                          profile.FourPWin, profile.PvtTblWin});
            seat->loaded = true;
            // While resolving, bet_ is not known yet, so the check is left to Resolved. Otherwise
            // a seat with 500 paise at a 1000 paise table goes here, before it can complete the
            // table.
            if (phase_ != Phase::Resolving && seat->Coins < bet_) return RefuseUnpaid(c, userId);
            SendPlayers(c);
            CheckFull(c);
        };
    });
}

void LudoPlugin::OnPlayerRejoined(RoomContext&, const RoomPlayer&) {
    // The client announces itself with GAME_INIT or ON_APPLICATION_FOCUS; the clocks ran on.
}

void LudoPlugin::OnPlayerLeft(RoomContext& room, const RoomPlayer& player, LeaveReason) {
    Seat* seat = FindSeat(player.UserId);
    if (!seat) return;
    // What leaving costs depends on the phase. In play it is a forfeit through PutOut. While the
    // stakes are being taken it is only noted, because the storage request already names this
    // user, and Started settles it. After the end the seat stays, since SendTable needs it for the
    // result. In the other phases the seat is simply freed.
    switch (phase_) {
        case Phase::Playing:
            if (seat->state == PlayerState::ACTIVE) PutOut(room, *seat, false);
            return;
        case Phase::Starting: seat->leaving = true; return;
        case Phase::Finished: return;
        default: RemoveSeat(room, player.UserId); return;
    }
}

void LudoPlugin::OnClosing(RoomContext&) {
    if (phase_ == Phase::Playing) host_.Log("referee: room closing with match " + handId_ + " unfinished");
}

void LudoPlugin::RemoveSeat(RoomContext& room, const std::string& userId) {
    auto it = std::find_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.UserId == userId; });
    if (it == seats_.end()) return;
    const PlayerInfoModel gone{it->UserId, it->Pos};
    seats_.erase(it);
    ToOthers(room, userId, LEventCode::STANDUP_RESPONSE, gone);
    if (phase_ == Phase::ReadyCheck) {
        // Back to waiting for a player: the waiting room and its countdown again.
        phase_ = Phase::Filling;
        // A ready mark holds only for the group that gave it; whoever takes the free seat calls
        // for a new round.
        for (auto& s : seats_) s.ready = false;
        ArmWait(room, host_.Config().PrivateWaitSeconds);
        for (const auto& s : seats_)
            if (s.inited) SendWaitInfo(room, s);
    }
    SendPlayers(room);
}

// ---- what the players see while the table fills ----------------------------------------------

void LudoPlugin::SendTable(RoomContext& room, const Seat& to) {
    // Brings one client up to date from nothing. The table and its positions go first, then the
    // players, then whatever the current phase needs, so a client that initialises again in
    // mid-match follows the same path as a new one.
    ToUser(room, to.UserId, LEventCode::TABLE_INFO, table_);
    std::vector<PlayerPositionModel> positions;
    // These must be the positions FreePos hands out: 0 and 2 at a table for two.
    if (table_.MaxPlayer == 2) positions = {{0}, {2}};
    else
        for (int p = 0; p < table_.MaxPlayer; ++p) positions.push_back({p});
    ToUser(room, to.UserId, LEventCode::SEAT_POSITION, positions);
    std::vector<LPlayerData> players;
    for (const auto& s : seats_)
        if (s.loaded) players.push_back(PlayerDataOf(s));
    ToUser(room, to.UserId, LEventCode::SET_PLAYER_DATA, players);
    switch (phase_) {
        case Phase::Filling: SendWaitInfo(room, to); break;
        case Phase::ReadyCheck: {
            std::vector<ReadyDataModel> ready;
            for (const auto& s : seats_) ready.push_back({s.UserId, s.ready});
            ToUser(room, to.UserId, LEventCode::SET_READY_BUTTON_IS_ENABLE, ready);
            break;
        }
        case Phase::Playing:
            // The hand id and the start event precede the turn state, in the order the other
            // clients received them from Started.
            ToUser(room, to.UserId, LEventCode::GAME_HAND_ID, HandIdDataModel{handId_});
            ToUser(room, to.UserId, LEventCode::GAME_START_RESPONSE, json::Json::object());
            SendTurnState(room, to, true);
            break;
        case Phase::Finished: {
            std::vector<LWinningDataModel> result;
            // The list sent by EndMatch is not kept, so it is rebuilt from the ranks in the hand
            // log and the seats' names and pictures.
            for (const auto& r : log_.hand.Ranks) {
                const Seat* s = FindSeat(r.UserId);
                if (s) result.push_back({s->UserId, s->Name, r.Rank, s->Pos, r.WinAmt, s->PicUrl});
            }
            ToUser(room, to.UserId, LEventCode::SET_WINNER, result);
            break;
        }
        default: break;
    }
}

void LudoPlugin::SendWaitInfo(RoomContext& room, const Seat& to) {
    PrivateGameDataModel info;
    info.RoomCode = table_.RoomName;
    const double left = searchEnds_ - room.Now();
    // Rounded up so that the countdown shows 0 only when the time is over: 12.3 seconds left gives
    // 13. A time already past gives 0.
    info.ActionTime = static_cast<int>(std::max(0.0, std::ceil(left)));
    info.MaxPlayer = std::to_string(table_.MaxPlayer);
    info.GameMode = std::string(json::EnumName(table_.gameMode));
    ToUser(room, to.UserId, LEventCode::SET_PRIVATE_GAME_INFO, info);
}

void LudoPlugin::SendPlayers(RoomContext& room) {
    // Until the stake is resolved there is nothing to show; Resolved sends the full table to those
    // who are waiting.
    if (phase_ == Phase::Resolving) return;
    std::vector<LPlayerData> players;
    for (const auto& s : seats_)
        if (s.loaded) players.push_back(PlayerDataOf(s));
    // The list holds the loaded seats, while the receivers are the clients that have announced
    // themselves; a seat can be in one group and not in the other.
    for (const auto& s : seats_)
        if (s.inited) ToUser(room, s.UserId, LEventCode::SET_PLAYER_DATA, players);
}

void LudoPlugin::CheckFull(RoomContext& room) {
    // The phase test lets this be called after any change to the seats: once the table has moved
    // on, a further call does nothing.
    if (phase_ != Phase::Filling) return;
    if (static_cast<int>(seats_.size()) < table_.MaxPlayer) return;
    for (const auto& s : seats_)
        if (!s.loaded) return;
    // A public table starts as soon as it is full and read. A private one first asks every player.
    if (table_.gameType == GameType::ONLINE) return StartMatch(room);
    // No wait timer runs during the ready check. If a player leaves, RemoveSeat arms a new one.
    if (searchTimer_) room.Cancel(searchTimer_);
    searchTimer_ = 0;
    phase_ = Phase::ReadyCheck;
    std::vector<ReadyDataModel> ready;
    for (auto& s : seats_) {
        s.ready = false;
        ready.push_back({s.UserId, false});
    }
    ToAll(room, LEventCode::SET_READY_BUTTON_IS_ENABLE, ready);
}

void LudoPlugin::OnReady(RoomContext& room, Seat& seat, const ReceivedEnvelope& event) {
    if (phase_ != Phase::ReadyCheck) return Ignore(seat, "SET_PLAYER_READY_STATUS", "no ready check is running");
    auto data = ReadData<TextMap>(event);
    const std::string* value = data ? FindText(*data, "IsReady") : nullptr;
    if (!value || (*value != "True" && *value != "False" && *value != "true" && *value != "false"))
        return Ignore(seat, "SET_PLAYER_READY_STATUS", "IsReady is not True or False");
    // False withdraws an earlier True, so the start depends on the latest answer of every seat.
    seat.ready = *value == "True" || *value == "true";
    ToAll(room, LEventCode::PLAYER_READY_STATUS_RESPONSE, ReadyDataModel{seat.UserId, seat.ready});
    for (const auto& s : seats_)
        if (!s.ready) return;
    StartMatch(room);
}

void LudoPlugin::SearchTimedOut(RoomContext& room) {
    // This timer has just fired, so its id is dropped first and CloseTable does not try to cancel
    // it.
    searchTimer_ = 0;
    if (phase_ != Phase::Resolving && phase_ != Phase::Filling) return;
    CloseTable(room, "No opponent found! Please try again.");
}

void LudoPlugin::CloseTable(RoomContext& room, const std::string& message) {
    // Set first, so that a table lookup still under way finds the phase changed and is ignored in
    // Resolved.
    phase_ = Phase::Closed;
    room.SetOpen(false);
    if (searchTimer_) room.Cancel(searchTimer_);
    searchTimer_ = 0;
    CancelClock(room);
    // Goes over the room's players rather than seats_, so a player without a seat is also told to
    // leave.
    for (const auto& p : room.GetRoom().Players) {
        Flash(room, p.UserId, message, MessageType::Flash);
        ToUser(room, p.UserId, LEventCode::GAME_LEAVE_RESPONSE, json::Json::object());
    }
}

// ---- the start -------------------------------------------------------------------------------

void LudoPlugin::StartMatch(RoomContext& room) {
    if (searchTimer_) room.Cancel(searchTimer_);
    searchTimer_ = 0;
    // Drawn before the phase changes: if it fails, no stake has been asked for and the table just
    // closes.
    auto seed = NewFairSeed();
    if (!seed) {
        host_.Log("referee: no secure random seed: " + seed.error());
        return CloseTable(room, std::string(rpc::msg::kFailed));
    }
    // From here CheckFull and OnReady refuse to start again, so the stakes are requested once for
    // this attempt.
    phase_ = Phase::Starting;
    room.SetOpen(false);
    seed_ = *seed;
    // The id is the hash of the seed and thus fixes it before any roll. It also names the match in
    // storage and its log file.
    handId_ = HandIdOfSeed(seed_);
    MatchStartRecord record;
    record.HandId = handId_;
    record.RoomId = room.GetRoom().RoomId;
    record.Lobby = tableLobby_;
    record.Bet = bet_;
    record.Win = win_;
    record.Now = host_.UnixNow();
    for (const auto& s : seats_) record.UserIds.push_back(s.UserId);
    host_.RunStorage(record.RoomId, [this, record](Storage& storage) -> RefereeHost::Continuation {
        auto started = storage.StartMatch(record);
        // An error means that storage itself failed, and the table closes. Players who cannot pay
        // are no error; they come back as an outcome that Started handles.
        if (!started) {
            std::string why = started.error();
            return [this, why](RoomContext& c) {
                host_.Log("referee: the stakes of match " + handId_ + " could not be taken: " + why);
                // Cleared after the log line that uses it; with an empty id FlushLog writes
                // nothing for a match that never began.
                handId_.clear();
                CloseTable(c, std::string(rpc::msg::kFailed));
            };
        }
        return [this, outcome = *started](RoomContext& c) { Started(c, outcome); };
    });
}

void LudoPlugin::Started(RoomContext& room, const MatchStartOutcome& outcome) {
    if (phase_ != Phase::Starting) return;
    if (!outcome.accepted()) {
        // Nobody was charged: the players who could not pay leave, the others wait on.
        handId_.clear();
        // The phase goes back before seats are removed, so that RemoveSeat and a later CheckFull
        // treat this as a table that is filling.
        phase_ = Phase::Filling;
        room.SetOpen(true);
        for (const auto& userId : outcome.Unpaid) RefuseUnpaid(room, userId);
        std::vector<std::string> leavers;
        // These players left while the stakes were being taken. As no stake was taken, they go
        // without a forfeit.
        for (const auto& s : seats_)
            if (s.leaving) leavers.push_back(s.UserId);
        for (const auto& userId : leavers) RemoveSeat(room, userId);
        const RefereeConfig& config = host_.Config();
        // The old timer was cancelled in StartMatch, so the remaining players get a full new wait.
        ArmWait(room, table_.gameType == GameType::ONLINE ? config.SearchSeconds : config.PrivateWaitSeconds);
        return;
    }
    // Storage returns the balances after the stake; they replace those read when the players sat
    // down.
    for (const auto& user : outcome.Users)
        if (Seat* s = FindSeat(user.UserId)) s->Coins = user.TotalCoins();
    phase_ = Phase::Playing;
    startedAt_ = room.Now();
    startedUnix_ = host_.UnixNow();
    std::vector<HandPlayer> players;
    // Seats are stored in joining order. Sorting by position gives the log and the choice of the
    // first player a fixed order.
    std::sort(seats_.begin(), seats_.end(), [](const Seat& a, const Seat& b) { return a.Pos < b.Pos; });
    for (auto& s : seats_) {
        s.state = PlayerState::ACTIVE;
        auto& pawns = board_[static_cast<size_t>(s.Pos)];
        // A QUICK seat gets pawn 0 in the yard and pawns 1 to 3 at the final position, so the
        // rules' board stays full while one pawn plays.
        for (int i = 0; i < rules::kPawnsPerSeat; ++i) pawns[i] = i < PawnsInPlay() ? rules::kYardPosition : rules::TotalPosition;
        players.push_back({s.UserId, s.Pos});
    }
    log_.hand.HandId = handId_;
    // The seed is raw bytes, so it is stored as hex. EndMatch books the hand's JSON with the
    // result, which lets the rolls be recomputed later.
    log_.hand.Seed = HexEncode(seed_);
    log_.Start(startedAt_, players, table_.gameMode, table_.MaxTurnSkip, table_.BetAmount);
    FlushLog();
    table_.IsSearchingEnable = false;
    // Must go out before BeginTurn: the players need the hash of the seed before the first value
    // is rolled.
    ToAll(room, LEventCode::GAME_HAND_ID, HandIdDataModel{handId_});
    ToAll(room, LEventCode::GAME_START_RESPONSE, json::Json::object());
    SendPlayers(room);
    std::vector<std::string> leavers;
    // Ids are collected first and put out afterwards, when every seat is active. turnPos_ is still
    // -1, so PutOut does not start a turn of its own.
    for (const auto& s : seats_)
        if (s.leaving) leavers.push_back(s.UserId);
    for (const auto& userId : leavers)
        if (Seat* s = FindSeat(userId)) PutOut(room, *s, false);
    // At a table for two, one leaver leaves a single active player and PutOut has already ended
    // the match; a turn must not begin then.
    if (phase_ != Phase::Playing) return;
    // The lowest active position begins: if the player at 0 left during the start, position 1 has
    // the first turn.
    for (const auto& s : seats_)
        if (s.state == PlayerState::ACTIVE) return BeginTurn(room, s.Pos);
}

// ---- events ----------------------------------------------------------------------------------

EventRelay LudoPlugin::OnEvent(RoomContext& room, const RoomPlayer& sender, const ReceivedEnvelope& event) {
    Seat* seat = FindSeat(sender.UserId);
    auto code = ParseEventMethod(event.Method);
    // A sender without a seat, or a method that is no event code, is dropped without a log line.
    if (!seat || !code) return EventRelay::None;
    switch (static_cast<LEventCode>(*code)) {
        case LEventCode::GAME_INIT:
            // Remembered even while the table is resolving, when nothing can be sent yet; Resolved
            // answers these clients later.
            seat->inited = true;
            if (phase_ != Phase::Resolving && phase_ != Phase::Closed) SendTable(room, *seat);
            if (phase_ == Phase::Closed) ToUser(room, seat->UserId, LEventCode::GAME_LEAVE_RESPONSE, json::Json::object());
            break;
        case LEventCode::ON_DICE_ROLL: OnDiceRoll(room, *seat, event); break;
        case LEventCode::ON_PAWN_CLICK: OnPawnClick(room, *seat, event); break;
        case LEventCode::GAME_LEAVE_REQUEST: OnLeaveRequest(room, *seat); break;
        case LEventCode::ON_APPLICATION_FOCUS: OnFocus(room, *seat); break;
        case LEventCode::PURCHASES_EVEN_ODD: OnPurchaseEvenOdd(room, *seat); break;
        case LEventCode::SET_EVEN_ODD: OnSetEvenOdd(room, *seat, event); break;
        case LEventCode::SET_PLAYER_READY_STATUS: OnReady(room, *seat, event); break;
        case LEventCode::SET_AUTO_DICE_ROLL: OnAutoRoll(room, *seat, event); break;
        // Only the first 8 characters are logged, so a client cannot fill the log with a long
        // method name.
        default: Ignore(*seat, "an event", "code " + event.Method.substr(0, 8) + " is not a client request"); break;
    }
    // No client event is passed on to the other players; they see only what the referee sends
    // itself.
    return EventRelay::None;
}

bool LudoPlugin::OnBroadcast(RoomContext& room, const RoomPlayer& sender, const ReceivedBroadcast& broadcast) {
    // Returning true lets the broadcast pass as it is. A paid emoji returns false and is sent by
    // the continuation once the debit has been accepted.
    if (broadcast.Method != BroadcastMethod::SendEmoji) return true;
    auto cost = PaiseFromRupees(host_.Config().EmojiCost);
    // A cost of zero, or one that cannot be converted to paise, makes the emoji free.
    if (!cost || *cost == 0) return true;
    const std::string userId = sender.UserId;
    host_.RunStorage(room.GetRoom().RoomId, [this, userId, cost = *cost,
                                             out = broadcast.ToBroadcastDataModel()](Storage& storage) -> RefereeHost::Continuation {
        auto paid = storage.DebitStake(userId, cost, "emoji");
        std::string failure = paid ? "" : paid.error();
        const bool accepted = paid && paid->accepted();
        const Paise coins = accepted ? paid->value.TotalCoins() : 0;
        return [this, userId, out, accepted, coins, failure](RoomContext& c) {
            if (!failure.empty()) host_.Log("referee: the emoji of user " + userId + " was not charged: " + failure);
            if (!accepted) return Flash(c, userId, "insufficient coin to send emoji", MessageType::Flash);
            // The sender may have lost the seat during the debit; the emoji is paid for, so it is
            // still sent.
            if (Seat* s = FindSeat(userId)) s->Coins = coins;
            c.SendBroadcastToAll(out);
        };
    });
    return false;
}

}  // namespace ludo::server
