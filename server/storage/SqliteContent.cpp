// Seeded content (stakes, plans, gifts, banners, rules, notices), private tables, the live
// current-game rows, match history and leaderboards.
#include "core/crypto/Random.h"
#include "server/storage/SqliteStorage.h"

namespace ludo::server {

namespace {

using sqlite::Statement;

// Takes the prepared statement as a Result, so callers can bind under "if (s)" and pass it on; a
// failed prepare then comes out here as the error.
Result<void> Run(Result<Statement> s) {
    if (!s) return Error{s.error()};
    return s->Run();
}


// For single-number queries: reads column 0 of the first row, or gives 0 when there is no row.
Result<int> Count(Result<Statement> s) {
    if (!s) return Error{s.error()};
    auto row = s->Step();
    if (!row) return Error{row.error()};
    return *row ? static_cast<int>(s->Int(0)) : 0;
}

// LoadPrivateTable reads these columns by position, so their order is fixed. Column 8, the member
// count, is computed from the member rows at each read and can't drift from them.
constexpr std::string_view kTableSelect =
    "SELECT t.tbl_id, t.creator_user_id, t.bet_paise, t.win_paise, t.players, t.game, t.game_mode, t.status, "
    "(SELECT COUNT(*) FROM private_table_members m WHERE m.tbl_id = t.tbl_id), t.created_at "
    "FROM private_tables t WHERE t.tbl_id = ?";

}  // namespace

// Tells a lobby without stakes (empty optional) from a store failure (Error). The rows carry
// bet_id; the separate id column only sets their order.
Result<std::optional<std::vector<StakeRecord>>> SqliteStorage::ListStakes(std::string_view lobby) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("SELECT bet_id, bet_paise, win_paise FROM stakes WHERE lobby = ? ORDER BY id");
    // A failed prepare skips the bind and travels on into AllRows, which returns it as the error;
    // the other readers here do the same.
    if (s) s->Bind(lobby);
    auto rows = sqlite::AllRows<StakeRecord>(std::move(s), [](const Statement& r) {
        return StakeRecord{r.Text(0), r.Int(1), r.Int(2)};
    });
    if (!rows) return Error{rows.error()};
    if (rows->empty()) return std::optional<std::vector<StakeRecord>>{};
    return std::optional<std::vector<StakeRecord>>{std::move(*rows)};
}

Result<std::vector<std::string>> SqliteStorage::ListStakeLobbies() {
    std::lock_guard lock(mutex_);
    return sqlite::AllRows<std::string>(db_->Prepare("SELECT DISTINCT lobby FROM stakes ORDER BY lobby"),
                            [](const Statement& r) { return r.Text(0); });
}

Result<std::vector<PlanModel>> SqliteStorage::ListShopPlans() {
    std::lock_guard lock(mutex_);
    return sqlite::AllRows<PlanModel>(
        db_->Prepare("SELECT id, plan_name, price, coin, descr, payment_url FROM shop_plans ORDER BY sort"),
        [](const Statement& r) {
            // Filled by position: the SELECT order must follow the field order of PlanModel. All
            // of these are text, so a swapped pair would compile and show wrong values.
            return PlanModel{r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5)};
        });
}

Result<std::vector<GiftModel>> SqliteStorage::ListGifts() {
    std::lock_guard lock(mutex_);
    // The cost is stored in paise and leaves as display text through PaiseText.
    return sqlite::AllRows<GiftModel>(db_->Prepare("SELECT id, name, pic, cost_paise FROM gifts ORDER BY sort"),
                          [](const Statement& r) { return GiftModel{r.Text(0), r.Text(1), r.Text(2), PaiseText(r.Int(3))}; });
}

Result<std::vector<BannerDataModel>> SqliteStorage::ListBanners() {
    std::lock_guard lock(mutex_);
    return sqlite::AllRows<BannerDataModel>(db_->Prepare("SELECT id, url, img FROM banners ORDER BY sort"),
                                [](const Statement& r) { return BannerDataModel{r.Text(0), r.Text(1), r.Text(2)}; });
}

Result<std::vector<GameRulesModel>> SqliteStorage::ListGameRules() {
    std::lock_guard lock(mutex_);
    return sqlite::AllRows<GameRulesModel>(db_->Prepare("SELECT game_mode, rules FROM game_rules ORDER BY sort"),
                               [](const Statement& r) { return GameRulesModel{r.Text(0), r.Text(1)}; });
}

Result<std::string> SqliteStorage::GetNotice() {
    std::lock_guard lock(mutex_);
    // The highest id wins among active notices, so the one inserted last is shown. With none
    // active the answer is an empty string, not an error.
    auto rows = sqlite::AllRows<std::string>(db_->Prepare("SELECT msg FROM notices WHERE active = 1 ORDER BY id DESC LIMIT 1"),
                                 [](const Statement& r) { return r.Text(0); });
    if (!rows) return Error{rows.error()};
    return rows->empty() ? std::string() : rows->front();
}

Result<std::string> SqliteStorage::GetContent(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("SELECT value FROM content WHERE key = ?");
    if (s) s->Bind(key);
    auto rows = sqlite::AllRows<std::string>(std::move(s), [](const Statement& r) { return r.Text(0); });
    if (!rows) return Error{rows.error()};
    // A key without a row and a key with an empty value both answer an empty string; callers can't
    // tell them apart.
    return rows->empty() ? std::string() : rows->front();
}

// Takes no lock: callers hold mutex_ already. Creating and joining also call it inside their open
// transaction, where it sees the rows they have just inserted.
Result<std::optional<PrivateTableRecord>> SqliteStorage::LoadPrivateTable(std::string_view tblId) {
    auto s = db_->Prepare(kTableSelect);
    if (s) s->Bind(tblId);
    auto rows = sqlite::AllRows<PrivateTableRecord>(std::move(s), [](const Statement& r) {
        PrivateTableRecord t;
        t.TblId = r.Text(0);
        t.CreatorUserId = std::to_string(r.Int(1));
        t.Bet = r.Int(2);
        t.Win = r.Int(3);
        t.Players = static_cast<int>(r.Int(4));
        t.Game = r.Text(5);
        t.GameMode = r.Text(6);
        t.Status = r.Text(7);
        t.Members = static_cast<int>(r.Int(8));
        t.CreatedAt = r.Int(9);
        return t;
    });
    if (!rows) return Error{rows.error()};
    if (rows->empty()) return std::optional<PrivateTableRecord>{};
    return std::optional<PrivateTableRecord>{std::move(rows->front())};
}

// Picks a free code, inserts the table and seats its creator in one transaction. Commit is reached
// only after both inserts and the re-read succeed, so a table without its creator is not
// committed.
Result<PrivateTableRecord> SqliteStorage::CreatePrivateTable(const PrivateTableRecord& table) {
    auto creator = ParseUserId(table.CreatorUserId);
    if (!creator) return MakeError("storage: unknown user");
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    // Six digits: short to type on the keypad, and below the 11 characters that mark a public room.
    std::string code;
    // The loop ends at the first free code or after 50 tries, so a crowded code range gives an
    // error instead of a hang. A closed table still occupies its code, because the lookup does not
    // filter by status.
    for (int attempt = 0; attempt < 50 && code.empty(); ++attempt) {
        auto n = RandomBelow(900000);
        if (!n) return Error{n.error()};
        // RandomBelow(900000) gives 0 to 899999, so codes run from 100000 to 999999 and never
        // start with a zero.
        std::string candidate = std::to_string(100000 + *n);
        auto existing = LoadPrivateTable(candidate);
        if (!existing) return Error{existing.error()};
        if (!*existing) code = candidate;
    }
    if (code.empty()) return MakeError("storage: no free room code found");
    {
        auto s = db_->Prepare(
            "INSERT INTO private_tables(tbl_id, creator_user_id, bet_paise, win_paise, players, game, game_mode, "
            "status, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, 'Open', ?)");
        if (s) s->Bind(code, *creator, table.Bet, table.Win, table.Players, table.Game, table.GameMode, table.CreatedAt);
        LUDO_TRY(Run(std::move(s)));
    }
    {
        // The creator takes a seat at once: a table for 2 starts with Members at 1 and has room
        // for one more.
        auto s = db_->Prepare("INSERT INTO private_table_members(tbl_id, user_id, joined_at) VALUES(?, ?, ?)");
        if (s) s->Bind(code, *creator, table.CreatedAt);
        LUDO_TRY(Run(std::move(s)));
    }
    // Read back rather than built from the argument, so the reply carries the new code, the status
    // 'Open' and the counted member.
    auto created = LoadPrivateTable(code);
    if (!created) return Error{created.error()};
    LUDO_TRY(tx.Commit());
    // The first star opens the Result, the second the optional, which is set because the row was
    // inserted above under the same lock.
    return std::move(**created);
}

Result<std::optional<PrivateTableRecord>> SqliteStorage::FindPrivateTable(std::string_view tblId) {
    std::lock_guard lock(mutex_);
    return LoadPrivateTable(tblId);
}

// The seat count, the balance test and the insert run under one lock and one transaction, so two
// players can't both take the last seat. The order of the tests decides which refusal is given
// when several apply.
Result<Outcome<PrivateTableRecord>> SqliteStorage::JoinPrivateTable(std::string_view tblId, std::string_view userId,
                                                                    UnixSeconds now) {
    auto id = ParseUserId(userId);
    if (!id) return Outcome<PrivateTableRecord>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    auto table = LoadPrivateTable(tblId);
    if (!table) return Error{table.error()};
    if (!*table) return Outcome<PrivateTableRecord>::Refused(StorageRefusal::NotFound);
    // Comes before the membership test, so a member who returns after the table was closed is
    // refused as well.
    if ((*table)->Status != "Open") return Outcome<PrivateTableRecord>::Refused(StorageRefusal::TableClosed);
    {
        auto s = db_->Prepare("SELECT COUNT(*) FROM private_table_members WHERE tbl_id = ? AND user_id = ?");
        if (s) s->Bind(tblId, *id);
        auto already = Count(std::move(s));
        if (!already) return Error{already.error()};
        // Joining again is accepted without a second row. It has to come before the full-table
        // test: with 4 of 4 seats taken, a seated player who reconnects would otherwise be told
        // the table is full.
        if (*already > 0) return Outcome<PrivateTableRecord>::Accepted(std::move(**table));
    }
    if ((*table)->Members >= (*table)->Players) return Outcome<PrivateTableRecord>::Refused(StorageRefusal::TableFull);
    auto user = LoadUserById(*id);
    if (!user) return Error{user.error()};
    if (!*user) return Outcome<PrivateTableRecord>::Refused(StorageRefusal::NotFound);
    // Only tests that the player could pay the stake; no coins are taken here, so the balance may
    // be lower when the game starts.
    if ((*user)->TotalCoins() < (*table)->Bet)
        return Outcome<PrivateTableRecord>::Refused(StorageRefusal::InsufficientBalance);
    {
        auto s = db_->Prepare("INSERT INTO private_table_members(tbl_id, user_id, joined_at) VALUES(?, ?, ?)");
        if (s) s->Bind(tblId, *id, now);
        LUDO_TRY(Run(std::move(s)));
    }
    // The record loaded at the top still has the old count; reading again makes Members include
    // this player.
    auto joined = LoadPrivateTable(tblId);
    if (!joined) return Error{joined.error()};
    LUDO_TRY(tx.Commit());
    return Outcome<PrivateTableRecord>::Accepted(std::move(**joined));
}

Result<void> SqliteStorage::ClosePrivateTable(std::string_view tblId) {
    std::lock_guard lock(mutex_);
    // The row is kept and only marked, so LoadPrivateTable still finds it. An unknown id changes
    // no row and still counts as success.
    auto s = db_->Prepare("UPDATE private_tables SET status = 'Closed' WHERE tbl_id = ?");
    if (s) s->Bind(tblId);
    return Run(std::move(s));
}

Result<void> SqliteStorage::SetCurrentGame(std::string_view userId, const CurrentGameRecord& game) {
    auto id = ParseUserId(userId);
    // Storing a game for an id that does not parse is an error, whereas clearing one is a quiet
    // success and reading one answers no game.
    if (!id) return MakeError("storage: unknown user");
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "INSERT OR REPLACE INTO current_games(user_id, room_name, lobby_id, room_id, lobby_name, game_mode, "
        "is_searching, max_player, bet_paise, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Binds by position, so the arguments must follow the column list above, with the user id
    // first.
    if (s) s->Bind(*id, game.RoomName, game.LobbyId, game.RoomId, game.LobbyName, game.GameMode, game.IsSearchingEnable,
                   game.MaxPlayer, game.Bet, game.UpdatedAt);
    return Run(std::move(s));
}

Result<void> SqliteStorage::ClearCurrentGame(std::string_view userId) {
    auto id = ParseUserId(userId);
    if (!id) return {};
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("DELETE FROM current_games WHERE user_id = ?");
    if (s) s->Bind(*id);
    return Run(std::move(s));
}

Result<std::optional<CurrentGameRecord>> SqliteStorage::GetCurrentGame(std::string_view userId) {
    auto id = ParseUserId(userId);
    if (!id) return std::optional<CurrentGameRecord>{};
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "SELECT room_name, lobby_id, room_id, lobby_name, game_mode, is_searching, max_player, bet_paise, updated_at "
        "FROM current_games WHERE user_id = ?");
    if (s) s->Bind(*id);
    auto rows = sqlite::AllRows<CurrentGameRecord>(std::move(s), [](const Statement& r) {
        // Positional again: column 5 is the searching flag, stored as a number and read as true
        // for anything but 0.
        return CurrentGameRecord{r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Int(5) != 0,
                                 static_cast<int>(r.Int(6)), r.Int(7), r.Int(8)};
    });
    if (!rows) return Error{rows.error()};
    if (rows->empty()) return std::optional<CurrentGameRecord>{};
    return std::optional<CurrentGameRecord>{std::move(rows->front())};
}

Result<int> SqliteStorage::CountCurrentGames(std::string_view gameMode) {
    std::lock_guard lock(mutex_);
    // Counts each stored game of the mode, whether it is still searching or already playing;
    // CountSearching narrows to the searching ones, by lobby.
    auto s = db_->Prepare("SELECT COUNT(*) FROM current_games WHERE game_mode = ?");
    if (s) s->Bind(gameMode);
    return Count(std::move(s));
}

Result<int> SqliteStorage::CountSearching(std::string_view lobbyName) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("SELECT COUNT(*) FROM current_games WHERE lobby_name = ? AND is_searching = 1");
    if (s) s->Bind(lobbyName);
    return Count(std::move(s));
}

Result<std::vector<GameDetailRecord>> SqliteStorage::ListGameDetails(std::string_view userId, GameWinType type) {
    auto id = ParseUserId(userId);
    if (!id) return std::vector<GameDetailRecord>{};
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "SELECT game, user_id, bet_paise, win_rank, win_paise, played_at, won_at FROM game_details "
        "WHERE user_id = ? AND win_type = ? ORDER BY id DESC LIMIT 200");
    // win_type is matched against the enumerator's name as text, so renaming a GameWinType value
    // would hide the rows stored under the old name. The newest 200 rows are returned, highest id
    // first.
    if (s) s->Bind(*id, std::string(json::EnumName(type)));
    return sqlite::AllRows<GameDetailRecord>(std::move(s), [](const Statement& r) {
        return GameDetailRecord{r.Text(0), std::to_string(r.Int(1)), r.Int(2), static_cast<int>(r.Int(3)), r.Int(4),
                                r.Int(5), r.Int(6)};
    });
}

// Shared by both leaderboards. The SQL must have three placeholders in the order from, to, limit,
// and return user id, name, picture, mobile number and points in that order. It takes no lock, so
// callers lock first.
Result<std::vector<LeaderRow>> SqliteStorage::Leaderboard(std::string_view sql, UnixSeconds from, UnixSeconds to,
                                                          int limit) {
    auto s = db_->Prepare(sql);
    if (s) s->Bind(from, to, limit);
    return sqlite::AllRows<LeaderRow>(std::move(s), [](const Statement& r) {
        return LeaderRow{std::to_string(r.Int(0)), r.Text(1), r.Text(2), r.Text(3), r.Real(4)};
    });
}

Result<std::vector<LeaderRow>> SqliteStorage::ReferralLeaderboard(UnixSeconds from, UnixSeconds to, int limit) {
    std::lock_guard lock(mutex_);
    // The window includes `from` and excludes `to`, so a referral exactly on the boundary of two
    // adjoining windows counts once, in the later one. Equal points are ranked by the earlier
    // first referral inside the window, then by user id, which keeps the order stable between
    // calls. Users without a number get an empty string.
    return Leaderboard(
        "SELECT u.user_id, u.u_name, u.p_pic, COALESCE(u.mob_no, ''), SUM(r.points) AS pts FROM referrals r "
        "JOIN users u ON u.user_id = r.referrer_user_id WHERE r.created_at >= ? AND r.created_at < ? "
        "GROUP BY u.user_id ORDER BY pts DESC, MIN(r.created_at), u.user_id LIMIT ?",
        from, to, limit);
}

Result<std::vector<LeaderRow>> SqliteStorage::WinLeaderboard(UnixSeconds from, UnixSeconds to, int limit) {
    std::lock_guard lock(mutex_);
    // Dividing by 100.0 makes the points fractional rupees: 12550 paise is 125.5, where an integer
    // 100 would give 125. The window tests won_at, not played_at, and rows without winnings are
    // left out, so a player who won nothing is not listed at zero. Ties go to whoever won first in
    // the window.
    return Leaderboard(
        "SELECT u.user_id, u.u_name, u.p_pic, COALESCE(u.mob_no, ''), SUM(g.win_paise) / 100.0 AS pts "
        "FROM game_details g JOIN users u ON u.user_id = g.user_id "
        "WHERE g.win_paise > 0 AND g.won_at >= ? AND g.won_at < ? "
        "GROUP BY u.user_id ORDER BY pts DESC, MIN(g.won_at), u.user_id LIMIT ?",
        from, to, limit);
}

}  // namespace ludo::server
