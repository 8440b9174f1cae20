// Schema, migrations and the one-time seed of a fresh data folder.
#include <charconv>
#include <cmath>
#include <filesystem>

#include "server/storage/SqliteStorage.h"

namespace ludo::server {

namespace {

// Version 1: the whole schema. Later versions append an entry; never edit a shipped one.
constexpr std::string_view kSchemaV1 = R"SQL(
CREATE TABLE users(
  user_id INTEGER PRIMARY KEY,
  guid TEXT NOT NULL UNIQUE,
  login_id TEXT UNIQUE,
  mob_no TEXT UNIQUE,
  email TEXT NOT NULL DEFAULT '',
  u_name TEXT NOT NULL,
  p_pic TEXT NOT NULL DEFAULT '',
  country_id TEXT NOT NULL DEFAULT '0',
  referred_by TEXT NOT NULL DEFAULT '',
  referral_code TEXT NOT NULL UNIQUE,
  pin_hash TEXT NOT NULL DEFAULT '',
  is_profile_lock INTEGER NOT NULL DEFAULT 0,
  is_kyc INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  deposit_paise INTEGER NOT NULL DEFAULT 0 CHECK(deposit_paise >= 0),
  win_paise INTEGER NOT NULL DEFAULT 0 CHECK(win_paise >= 0),
  bonus_paise INTEGER NOT NULL DEFAULT 0 CHECK(bonus_paise >= 0),
  paytm_no TEXT NOT NULL DEFAULT '',
  upi TEXT NOT NULL DEFAULT '',
  account_holder_name TEXT NOT NULL DEFAULT '',
  account_number TEXT NOT NULL DEFAULT '',
  ifsc_code TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE TABLE coin_ledger(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  kind TEXT NOT NULL,
  delta_paise INTEGER NOT NULL,
  reason TEXT NOT NULL,
  ref TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX coin_ledger_user ON coin_ledger(user_id, id);
CREATE TABLE otps(
  mob_no TEXT NOT NULL,
  purpose TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  window_start INTEGER NOT NULL,
  issued_in_window INTEGER NOT NULL,
  PRIMARY KEY(mob_no, purpose)
);
CREATE TABLE device_credentials(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  login_key TEXT NOT NULL,
  device_id TEXT NOT NULL,
  credential_hash TEXT NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  UNIQUE(login_key, device_id)
);
CREATE TABLE referral_codes(
  code TEXT PRIMARY KEY,
  user_id INTEGER REFERENCES users(user_id),
  created_at INTEGER NOT NULL
);
CREATE TABLE referrals(
  id INTEGER PRIMARY KEY,
  referrer_user_id INTEGER NOT NULL REFERENCES users(user_id),
  referred_user_id INTEGER NOT NULL UNIQUE REFERENCES users(user_id),
  code TEXT NOT NULL,
  points REAL NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX referrals_time ON referrals(created_at);
CREATE TABLE stakes(
  id INTEGER PRIMARY KEY,
  lobby TEXT NOT NULL,
  bet_id TEXT NOT NULL,
  bet_paise INTEGER NOT NULL CHECK(bet_paise >= 0),
  win_paise INTEGER NOT NULL CHECK(win_paise >= 0),
  UNIQUE(lobby, bet_id)
);
CREATE TABLE private_tables(
  tbl_id TEXT PRIMARY KEY,
  creator_user_id INTEGER NOT NULL REFERENCES users(user_id),
  bet_paise INTEGER NOT NULL,
  win_paise INTEGER NOT NULL,
  players INTEGER NOT NULL,
  game TEXT NOT NULL,
  game_mode TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE private_table_members(
  tbl_id TEXT NOT NULL REFERENCES private_tables(tbl_id),
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  joined_at INTEGER NOT NULL,
  PRIMARY KEY(tbl_id, user_id)
);
CREATE TABLE withdrawals(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  kind TEXT NOT NULL,
  name TEXT NOT NULL,
  cost TEXT NOT NULL,
  pic TEXT NOT NULL DEFAULT '',
  shipping_detail TEXT NOT NULL DEFAULT '',
  action TEXT NOT NULL,
  action_on INTEGER NOT NULL DEFAULT 0,
  remark TEXT NOT NULL DEFAULT '',
  txn_type TEXT NOT NULL,
  amount_paise INTEGER NOT NULL,
  fee_paise INTEGER NOT NULL DEFAULT 0,
  payout_detail TEXT NOT NULL DEFAULT '',
  refund_deposit_paise INTEGER NOT NULL DEFAULT 0,
  refund_win_paise INTEGER NOT NULL DEFAULT 0,
  refund_bonus_paise INTEGER NOT NULL DEFAULT 0,
  requested_on INTEGER NOT NULL,
  approved_on INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX withdrawals_user ON withdrawals(user_id, id);
CREATE TABLE kyc(
  user_id INTEGER PRIMARY KEY REFERENCES users(user_id),
  name TEXT NOT NULL,
  address TEXT NOT NULL,
  pan_card TEXT NOT NULL,
  adhaar_card_front TEXT NOT NULL,
  adhaar_card_back TEXT NOT NULL,
  kyc_status TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE shop_plans(
  id TEXT PRIMARY KEY, plan_name TEXT NOT NULL, price TEXT NOT NULL, coin TEXT NOT NULL,
  descr TEXT NOT NULL, payment_url TEXT NOT NULL, sort INTEGER NOT NULL
);
CREATE TABLE gifts(
  id TEXT PRIMARY KEY, name TEXT NOT NULL, pic TEXT NOT NULL,
  cost_paise INTEGER NOT NULL CHECK(cost_paise >= 0), sort INTEGER NOT NULL
);
CREATE TABLE game_details(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  win_type TEXT NOT NULL,
  game TEXT NOT NULL,
  bet_paise INTEGER NOT NULL,
  win_rank INTEGER NOT NULL,
  win_paise INTEGER NOT NULL,
  played_at INTEGER NOT NULL,
  won_at INTEGER NOT NULL
);
CREATE INDEX game_details_user ON game_details(user_id, win_type, id);
CREATE INDEX game_details_time ON game_details(won_at);
CREATE TABLE notices(id INTEGER PRIMARY KEY, msg TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, created_at INTEGER NOT NULL);
CREATE TABLE banners(id TEXT PRIMARY KEY, url TEXT NOT NULL, img TEXT NOT NULL, sort INTEGER NOT NULL);
CREATE TABLE game_rules(game_mode TEXT PRIMARY KEY, rules TEXT NOT NULL, sort INTEGER NOT NULL);
CREATE TABLE content(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE fcm_tokens(
  user_id INTEGER NOT NULL REFERENCES users(user_id), device_id TEXT NOT NULL, token TEXT NOT NULL,
  updated_at INTEGER NOT NULL, PRIMARY KEY(user_id, device_id)
);
CREATE TABLE user_peers(
  user_id INTEGER PRIMARY KEY REFERENCES users(user_id), connection_id TEXT NOT NULL,
  is_logout INTEGER NOT NULL, updated_at INTEGER NOT NULL
);
CREATE TABLE current_games(
  user_id INTEGER PRIMARY KEY REFERENCES users(user_id),
  room_name TEXT NOT NULL, lobby_id TEXT NOT NULL, room_id TEXT NOT NULL, lobby_name TEXT NOT NULL,
  game_mode TEXT NOT NULL, is_searching INTEGER NOT NULL, max_player INTEGER NOT NULL,
  bet_paise INTEGER NOT NULL, updated_at INTEGER NOT NULL
);
CREATE INDEX current_games_lobby ON current_games(lobby_name, is_searching);
)SQL";

// Version 2: the money review. A KYC record keeps the operator's remark; a gift claim names its
// gift (ref_id); a paid plan is credited once per payment id (the primary key makes a second
// credit impossible).
constexpr std::string_view kSchemaV2 = R"SQL(
ALTER TABLE kyc ADD COLUMN remark TEXT NOT NULL DEFAULT '';
ALTER TABLE kyc ADD COLUMN reviewed_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE withdrawals ADD COLUMN ref_id TEXT NOT NULL DEFAULT '';
CREATE TABLE payments(
  payment_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  plan_id TEXT NOT NULL,
  price_paise INTEGER NOT NULL CHECK(price_paise >= 0),
  extra_paise INTEGER NOT NULL CHECK(extra_paise >= 0),
  source TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX coin_ledger_user_kind ON coin_ledger(user_id, kind);
)SQL";

// Pairs a schema version with the SQL script that raises a database to it from the version just
// before. Migrate runs the scripts in array order and compares each version with the one stored in
// the file.
struct Migration {
    int version;
    std::string_view sql;
};
// Keep the entries in ascending order: Migrate walks the array from front to back, and the ALTER
// TABLE lines of version 2 need the tables that version 1 creates.
constexpr Migration kMigrations[] = {{1, kSchemaV1}, {2, kSchemaV2}};
// Adding an entry means raising kSchemaVersion in the header too, or the build stops here. The
// check compares only the count, not the version numbers or their order.
static_assert(std::size(kMigrations) == SqliteStorage::kSchemaVersion, "one migration per schema version");

// Turns a rupee amount written as text into paise, so "250" gives 25000. The whole text must be
// digits: "12.50" stops at the dot and "" has no digits, so both give nullopt, as does a negative
// amount. The upper bound of 1,000,000,000 rupees keeps the multiplication by 100 far inside 64
// bits.
std::optional<Paise> WholeRupeesText(std::string_view text) {
    long long rupees = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), rupees);
    // from_chars stops quietly at the first character it cannot use, so the end pointer has to be
    // compared with the end of the text to reject trailing characters.
    if (ec != std::errc() || p != text.data() + text.size() || rupees < 0 || rupees > 1'000'000'000) return std::nullopt;
    return rupees * 100;
}

}  // namespace

// Brings the open file up to kSchemaVersion. It reads the stored version, refuses a newer one,
// then runs each missing migration in a transaction of its own. Call it with mutex_ held and
// before other methods use the tables.
Result<void> SqliteStorage::Migrate(const SeedData& seed) {
    // The meta table stays outside the numbered migrations because the version has to be looked up
    // before it is known which of them to run.
    LUDO_TRY(db_->Exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    int version = 0;
    {
        // The braces end this statement's life before the migrations begin to change the schema.
        auto read = db_->Prepare("SELECT value FROM meta WHERE key = 'schema_version'");
        if (!read) return Error{read.error()};
        auto row = read->Step();
        if (!row) return Error{row.error()};
        // No row means the schema was never recorded, so version stays 0 and the file counts as
        // fresh.
        if (*row) {
            auto text = read->Text(0);
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
            // A stored value that is not entirely a number stops the start. Treating it as 0 would
            // run CREATE TABLE against tables that may already exist.
            if (ec != std::errc() || p != text.data() + text.size())
                return MakeError("storage: unreadable schema version '" + text + "'");
        }
    }
    // The scripts only lead upwards, so a file at version 3 could not be brought back to what a
    // server that knows version 2 expects.
    if (version > kSchemaVersion)
        return MakeError("storage: the data folder was written by a newer server (schema " + std::to_string(version) +
                         ", this server knows " + std::to_string(kSchemaVersion) + ")");
    // Taken once, before the loop, because it describes the file as it was found and not as the
    // migrations leave it.
    const bool fresh = version == 0;
    for (const auto& m : kMigrations) {
        // version keeps the value read at the start. A file at 1 skips the first entry and runs
        // the second; a fresh file at 0 runs both.
        if (m.version <= version) continue;
        sqlite::Transaction tx(*db_);
        LUDO_TRY(tx.Began());
        // The script holds many statements, and they share the transaction with the version row
        // written below, so the schema and its recorded number are committed together.
        LUDO_TRY(db_->Exec(m.sql));
        // The seed waits for the last migration because its inserts are written against the
        // complete schema. On a fresh file the pass for version 1 skips it and the pass for
        // version 2 runs it; an older file being upgraded is not seeded, so its content is kept.
        if (fresh && m.version == kSchemaVersion) LUDO_TRY(Seed(seed));
        {
            // The version is stored as text, since meta.value is a TEXT column, and parsed back by
            // the read above. OR REPLACE overwrites the row left by the previous migration, as the
            // key is the primary key.
            auto write = db_->Prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('schema_version', ?)");
            if (!write) return Error{write.error()};
            LUDO_TRY(write->Bind(std::to_string(m.version)).Run());
        }
        // The commit comes after the write statement has gone out of scope, and once per
        // migration, so a failure in a later script does not undo an earlier one that is already
        // recorded.
        LUDO_TRY(tx.Commit());
    }
    return {};
}

// Runs inside the transaction that created the schema.
Result<void> SqliteStorage::Seed(const SeedData& seed) {
    // Stakes use a plain INSERT, so the same bet id listed twice in one lobby breaks UNIQUE(lobby,
    // bet_id) and fails the seed. The same bet id in two different lobbies is accepted.
    for (const auto& lobby : seed.Stakes) {
        for (const auto& stake : lobby.Stakes) {
            auto s = db_->Prepare("INSERT INTO stakes(lobby, bet_id, bet_paise, win_paise) VALUES(?, ?, ?, ?)");
            if (!s) return Error{s.error()};
            LUDO_TRY(s->Bind(lobby.Lobby, stake.BetId, stake.Bet, stake.Win).Run());
        }
    }
    // Records each entry's position in the seed list, starting at 0, so that the list order
    // survives in the table. It is reset before each table that has a sort column.
    int sort = 0;
    for (const auto& plan : seed.ShopPlans) {
        auto s = db_->Prepare(
            "INSERT INTO shop_plans(id, plan_name, price, coin, descr, payment_url, sort) VALUES(?, ?, ?, ?, ?, ?, ?)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(plan.Id, plan.PlanName, plan.Price, plan.Coin, plan.Descr, plan.PaymentUrl, sort++).Run());
    }
    sort = 0;
    for (const auto& gift : seed.Gifts) {
        // Plan prices are stored as the text they came in, but a gift's cost goes into an integer
        // paise column and must be converted first. A cost of "500" is stored as 50000; one that
        // does not convert fails the whole seed and names the gift.
        auto cost = WholeRupeesText(gift.Cost);
        if (!cost) return MakeError("storage: gift " + gift.Id + " has a cost that is not a whole number");
        auto s = db_->Prepare("INSERT INTO gifts(id, name, pic, cost_paise, sort) VALUES(?, ?, ?, ?, ?)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(gift.Id, gift.Name, gift.Pic, *cost, sort++).Run());
    }
    sort = 0;
    for (const auto& banner : seed.Banners) {
        auto s = db_->Prepare("INSERT INTO banners(id, url, img, sort) VALUES(?, ?, ?, ?)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(banner.Id, banner.Url, banner.Img, sort++).Run());
    }
    for (const auto& notice : seed.Notices) {
        // Seeded notices are active at once and carry the time 0, as they have no creation time of
        // their own.
        auto s = db_->Prepare("INSERT INTO notices(msg, active, created_at) VALUES(?, 1, 0)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(notice).Run());
    }
    sort = 0;
    for (const auto& rule : seed.GameRules) {
        auto s = db_->Prepare("INSERT INTO game_rules(game_mode, rules, sort) VALUES(?, ?, ?)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(rule.GameMode, rule.GameRules, sort++).Run());
    }
    for (const auto& [key, value] : seed.Content) {
        // OR REPLACE lets a repeated key take the later value instead of failing on the primary
        // key.
        auto s = db_->Prepare("INSERT OR REPLACE INTO content(key, value) VALUES(?, ?)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(key, value).Run());
    }
    for (const auto& code : seed.ReferralCodes) {
        // Seeded codes belong to no user, hence the NULL owner, which FindReferralCode reports as
        // an empty user id. OR IGNORE makes a code listed twice harmless.
        auto s = db_->Prepare("INSERT OR IGNORE INTO referral_codes(code, user_id, created_at) VALUES(?, NULL, 0)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(code).Run());
    }
    return {};
}

// Prepares the folder, then leaves the database itself to OpenFile. Both "data" and "data/" lead
// to "data/ludo.db".
Result<std::unique_ptr<SqliteStorage>> SqliteStorage::Open(const std::string& dataDir, const SeedData& seed) {
    std::error_code ec;
    // The error_code overload reports a failure through ec instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) return MakeError("storage: cannot create the data folder " + dataDir + ": " + ec.message());
    std::string file = dataDir;
    if (!file.empty() && file.back() != '/') file += '/';
    return OpenFile(file + "ludo.db", seed);
}

// Opens the given file and returns a storage only after the schema and the match tables are in
// place, so callers do not get a half-prepared object. Unlike Open, it does not create the folder.
Result<std::unique_ptr<SqliteStorage>> SqliteStorage::OpenFile(const std::string& file, const SeedData& seed) {
    auto db = sqlite::Database::Open(file);
    if (!db) return Error{db.error()};
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // with new inside this member.
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage(std::move(*db)));
    // Migrate and EnsureMatchTables expect mutex_ to be held. The lock is declared after storage,
    // so on an early error it is released before the storage that owns the mutex is destroyed.
    std::lock_guard lock(storage->mutex_);
    LUDO_TRY(storage->Migrate(seed));
    LUDO_TRY(storage->EnsureMatchTables());
    return storage;
}

// These texts are stored in otps.purpose, which is part of that table's primary key. Changing one
// would leave the rows already written under the old text out of reach.
const char* OtpPurposeName(OtpPurpose purpose) {
    switch (purpose) {
        case OtpPurpose::Reg: return "Reg";
        case OtpPurpose::Login: return "Login";
        case OtpPurpose::Withdraw: return "Withdraw";
        case OtpPurpose::PinReset: return "PinReset";
    }
    return "Unknown";
}

// Accepts a text made up wholly of a positive decimal number: "100001" gives 100001, while "",
// "0", "-5" and "100001x" give nullopt. The limit of 18 characters keeps the value below the
// 64-bit maximum. Leading zeros pass, so "007" and "7" name the same user.
std::optional<std::int64_t> ParseUserId(std::string_view userId) {
    if (userId.empty() || userId.size() > 18) return std::nullopt;
    std::int64_t id = 0;
    auto [p, ec] = std::from_chars(userId.data(), userId.data() + userId.size(), id);
    if (ec != std::errc() || p != userId.data() + userId.size() || id <= 0) return std::nullopt;
    return id;
}

}  // namespace ludo::server
