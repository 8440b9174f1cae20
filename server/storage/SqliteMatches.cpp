// Refereed matches: the stakes taken at the start, the results and prizes at the end, and the
// refund of a match the server could not finish. Each runs in one transaction with its ledger
// rows (ref = the match's HandId).
#include "server/storage/SqliteStorage.h"

namespace ludo::server {

namespace {

// A match's status starts as 'running' and ends as 'finished' or 'void'; ended_at is 0 until then.
// match_stakes keeps how each player's stake was split over the three balances, which is what a
// refund needs to put every part back. Its primary key allows a player one stake per match, so a
// user listed twice makes the start fail.
constexpr std::string_view kMatchTables = R"SQL(
CREATE TABLE IF NOT EXISTS matches(
  hand_id TEXT PRIMARY KEY,
  room_id TEXT NOT NULL,
  lobby TEXT NOT NULL,
  bet_paise INTEGER NOT NULL CHECK(bet_paise >= 0),
  win_paise INTEGER NOT NULL CHECK(win_paise >= 0),
  status TEXT NOT NULL,
  hand_json TEXT NOT NULL DEFAULT '',
  started_at INTEGER NOT NULL,
  ended_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS matches_status ON matches(status);
CREATE TABLE IF NOT EXISTS match_stakes(
  hand_id TEXT NOT NULL REFERENCES matches(hand_id),
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  deposit_paise INTEGER NOT NULL,
  bonus_paise INTEGER NOT NULL,
  win_paise INTEGER NOT NULL,
  PRIMARY KEY(hand_id, user_id)
);
)SQL";

// Takes the Result of Prepare as it is, so a failed Prepare surfaces here. It owns the statement,
// which is therefore reset on return and free for the next loop round that uses the same text.
Result<void> Run(Result<sqlite::Statement> s) {
    if (!s) return Error{s.error()};
    return s->Run();
}

// Deleting no row is not an error, so a user without a current game passes. Callers run it inside
// their own transaction.
Result<void> ClearCurrentGameOf(sqlite::Database& db, std::int64_t userId) {
    auto s = db.Prepare("DELETE FROM current_games WHERE user_id = ?");
    if (s) s->Bind(userId);
    return Run(std::move(s));
}

}  // namespace

Result<void> SqliteStorage::EnsureMatchTables() { return db_->Exec(kMatchTables); }

// Charges all players or none. An Error means storage failed; players who cannot be charged are
// named in Unpaid, in an outcome that is returned without a commit.
Result<MatchStartOutcome> SqliteStorage::StartMatch(const MatchStartRecord& match) {
    if (match.HandId.empty() || match.Bet < 0 || match.Win < 0 || match.UserIds.empty())
        return MakeError("storage: a match needs a hand id, players and amounts that are not negative");
    std::vector<std::int64_t> ids;
    MatchStartOutcome out;
    for (const auto& user : match.UserIds) {
        auto id = ParseUserId(user);
        if (!id) out.Unpaid.push_back(user);
        else ids.push_back(*id);
    }
    // The charging loop pairs ids[i] with match.UserIds[i], so this return has to catch every user
    // id that did not parse; a gap would put the wrong name in Unpaid.
    if (!out.accepted()) return out;
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    {
        // The match row goes in before the stakes because they reference it. hand_id is the
        // primary key, so starting the same hand twice fails here, before anyone is charged.
        auto s = db_->Prepare(
            "INSERT INTO matches(hand_id, room_id, lobby, bet_paise, win_paise, status, started_at) "
            "VALUES(?, ?, ?, ?, ?, 'running', ?)");
        if (s) s->Bind(match.HandId, match.RoomId, match.Lobby, match.Bet, match.Win, match.Now);
        LUDO_TRY(Run(std::move(s)));
    }
    std::vector<StakeSplit> splits;
    for (size_t i = 0; i < ids.size(); ++i) {
        // An empty result means this player could not pay. The loop goes on so that Unpaid names
        // all of them: with a bet of 500 and only the second of three players short, the first and
        // third are charged, the second is listed, and the missing commit undoes both charges.
        auto taken = TakeStake(ids[i], match.Bet, "match stake", match.HandId, match.Now);
        if (!taken) return Error{taken.error()};
        if (!*taken) {
            out.Unpaid.push_back(match.UserIds[i]);
            continue;
        }
        splits.push_back(**taken);
        auto s = db_->Prepare(
            "INSERT INTO match_stakes(hand_id, user_id, deposit_paise, bonus_paise, win_paise) VALUES(?, ?, ?, ?, ?)");
        if (s) s->Bind(match.HandId, ids[i], (*taken)->Deposit, (*taken)->Bonus, (*taken)->Win);
        LUDO_TRY(Run(std::move(s)));
    }
    if (!out.accepted()) return out;  // the transaction rolls back: nobody is charged
    // Loaded after the last stake so the records show the balances after the charge, and before
    // the commit so a failed load still undoes everything.
    for (auto id : ids) {
        auto user = LoadUserById(id);
        if (!user) return Error{user.error()};
        if (*user) out.Users.push_back(std::move(**user));
    }
    LUDO_TRY(tx.Commit());
    return out;
}

// Returns true only for the call that moves the match out of 'running'. An unknown, finished or
// voided hand gives false and changes nothing, so repeating a call cannot pay prizes twice.
Result<bool> SqliteStorage::FinishMatch(const MatchFinishRecord& match) {
    // Checked up front so that the loop below can dereference ParseUserId without testing it.
    for (const auto& r : match.Results)
        if (!ParseUserId(r.UserId) || r.Win < 0 || r.Bet < 0) return MakeError("storage: a match result that does not fit");
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    {
        auto s = db_->Prepare(
            "UPDATE matches SET status = 'finished', hand_json = ?, ended_at = ? WHERE hand_id = ? AND status = 'running'");
        if (s) s->Bind(match.HandJson, match.Now, match.HandId);
        LUDO_TRY(Run(std::move(s)));
        // Changes() counts the latest write, so it must be read before the results are written.
        if (db_->Changes() != 1) return false;
    }
    for (const auto& r : match.Results) {
        const std::int64_t id = *ParseUserId(r.UserId);
        LUDO_TRY(AddGameResult(id, r));
        LUDO_TRY(ClearCurrentGameOf(*db_, id));
    }
    LUDO_TRY(tx.Commit());
    return true;
}

// Treats every 'running' row as abandoned, whatever its age, so call it only when no match is in
// play. All matches share one transaction: an error in one leaves all of them running and
// unrefunded.
Result<std::vector<VoidMatch>> SqliteStorage::VoidRunningMatches(UnixSeconds now) {
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    std::vector<VoidMatch> out;
    {
        // The ids are gathered first and the statement released, because the loop below changes
        // the status this query selects on.
        auto s = db_->Prepare("SELECT hand_id FROM matches WHERE status = 'running' ORDER BY started_at, hand_id");
        if (!s) return Error{s.error()};
        for (;;) {
            auto row = s->Step();
            if (!row) return Error{row.error()};
            if (!*row) break;
            out.push_back({s->Text(0), {}});
        }
    }
    for (auto& match : out) {
        struct Stake {
            std::int64_t user;
            StakeSplit split;
        };
        std::vector<Stake> stakes;
        {
            // The stakes are read to the end inside this block so the statement is reset before
            // the next match prepares the same text.
            auto s = db_->Prepare(
                "SELECT user_id, deposit_paise, bonus_paise, win_paise FROM match_stakes WHERE hand_id = ? ORDER BY user_id");
            if (!s) return Error{s.error()};
            s->Bind(match.HandId);
            for (;;) {
                auto row = s->Step();
                if (!row) return Error{row.error()};
                if (!*row) break;
                stakes.push_back({s->Int(0), {s->Int(1), s->Int(2), s->Int(3)}});
            }
        }
        for (const auto& stake : stakes) {
            // Each part returns to the balance it came from. A stake of 500 taken as 300 deposit,
            // 50 bonus and 150 win raises those columns by 300, 50 and 150, and the ledger calls
            // below record the same amounts, which keeps AuditBalances in agreement.
            auto s = db_->Prepare(
                "UPDATE users SET deposit_paise = deposit_paise + ?, bonus_paise = bonus_paise + ?, "
                "win_paise = win_paise + ? WHERE user_id = ?");
            if (s) s->Bind(stake.split.Deposit, stake.split.Bonus, stake.split.Win, stake.user);
            LUDO_TRY(Run(std::move(s)));
            LUDO_TRY(Ledger(stake.user, CoinKind::Deposit, stake.split.Deposit, "void match refund", match.HandId, now));
            LUDO_TRY(Ledger(stake.user, CoinKind::Bonus, stake.split.Bonus, "void match refund", match.HandId, now));
            LUDO_TRY(Ledger(stake.user, CoinKind::Win, stake.split.Win, "void match refund", match.HandId, now));
            LUDO_TRY(ClearCurrentGameOf(*db_, stake.user));
            match.Refunds.emplace_back(std::to_string(stake.user), stake.split.Total());
        }
        // Once the row is 'void', a late FinishMatch returns false and another run of this method
        // does not refund it again.
        auto s = db_->Prepare("UPDATE matches SET status = 'void', ended_at = ? WHERE hand_id = ? AND status = 'running'");
        if (s) s->Bind(now, match.HandId);
        LUDO_TRY(Run(std::move(s)));
    }
    LUDO_TRY(tx.Commit());
    return out;
}

// Empty for a hand that is unknown, still running or voided; an Error is kept for storage
// failures.
Result<std::optional<std::string>> SqliteStorage::GetFinishedHand(std::string_view handId) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("SELECT hand_json FROM matches WHERE hand_id = ? AND status = 'finished'");
    if (!s) return Error{s.error()};
    auto row = s->Bind(handId).Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<std::string>{};
    return std::optional<std::string>{s->Text(0)};
}

}  // namespace ludo::server
