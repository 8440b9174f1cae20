// Users, referral codes, one-time passwords, device credentials, KYC, peers and push tokens.
#include <cctype>

#include "core/crypto/Hash.h"
#include "core/crypto/Random.h"
#include "server/storage/SqliteStorage.h"

namespace ludo::server {

namespace {

using sqlite::Null;
using sqlite::Statement;

// The order here is a contract with ReadUser, which fetches by position from 0 (user_id) to 22
// (created_at). Add a column at the end, or renumber the reads. login_id and mob_no may be NULL in
// the table, and COALESCE hands them over as empty text.
constexpr std::string_view kUserColumns =
    "user_id, guid, COALESCE(login_id, ''), COALESCE(mob_no, ''), email, u_name, p_pic, country_id, referred_by, "
    "referral_code, pin_hash, is_profile_lock, is_kyc, is_active, deposit_paise, win_paise, bonus_paise, paytm_no, "
    "upi, account_holder_name, account_number, ifsc_code, created_at";

// Builds a record from the row the statement stands on, so Step must have returned a row first.
// The indexes follow kUserColumns.
UserRecord ReadUser(const Statement& s) {
    UserRecord u;
    // The id is a number in the database but text in the records; ParseUserId makes the way back.
    u.UserId = std::to_string(s.Int(0));
    u.Guid = s.Text(1);
    u.LoginId = s.Text(2);
    u.MobNo = s.Text(3);
    u.Email = s.Text(4);
    u.UName = s.Text(5);
    u.PPic = s.Text(6);
    u.CountryId = s.Text(7);
    u.ReferredBy = s.Text(8);
    u.ReferralCode = s.Text(9);
    u.PinHash = s.Text(10);
    u.IsProfileLock = s.Int(11) != 0;
    u.IsKYC = s.Int(12) != 0;
    u.IsActive = s.Int(13) != 0;
    // The three balances are copied in paise without scaling, although the record's fields are
    // called coins.
    u.DepositCoins = s.Int(14);
    u.WinCoins = s.Int(15);
    u.BonusCoins = s.Int(16);
    u.AccountDetail.PaytmNo = s.Text(17);
    u.AccountDetail.Upi = s.Text(18);
    u.AccountDetail.AccountHolderName = s.Text(19);
    u.AccountDetail.AccountNumber = s.Text(20);
    u.AccountDetail.IfscCode = s.Text(21);
    u.CreatedAt = s.Int(22);
    return u;
}

// Takes the result of Prepare as it is, so a failed Prepare passes through as the error. Otherwise
// it steps once: no row gives an empty optional, which is a normal answer and not an error, and a
// row gives the user. One step is enough because the lookups in this file go by unique columns.
Result<std::optional<UserRecord>> FirstUser(Result<Statement> s) {
    if (!s) return Error{s.error()};
    auto row = s->Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<UserRecord>{};
    return std::optional<UserRecord>{ReadUser(*s)};
}

// Puts the shared column list between the two parts, so each user query selects exactly what
// ReadUser expects. The parts must bring their own spaces, as in "SELECT " and " FROM users".
std::string Sql(std::string_view head, std::string_view tail) {
    std::string sql(head);
    sql += kUserColumns;
    sql += tail;
    return sql;
}

// A version-4 style GUID text from 16 random bytes.
Result<std::string> NewGuid() {
    auto bytes = RandomBytes(16);
    if (!bytes) return Error{bytes.error()};
    std::string b = *bytes;
    // The high half of byte 6 becomes 4, the version digit, and the low half stays random: 0xAB
    // turns into 0x4B.
    b[6] = static_cast<char>((b[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the standard variant mark, so 0xF7 turns into
    // 0xB7 and the digit in that place is 8, 9, a or b.
    b[8] = static_cast<char>((b[8] & 0x3F) | 0x80);
    std::string hex = HexEncode(b);
    // Cuts the 32 hex digits into the usual groups of 8, 4, 4, 4 and 12.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

// Lets callers write "if (s) s->Bind(...)" and check only once: a failed Prepare skips the binding
// and its error comes out here.
Result<void> Run(Result<Statement> s) {
    if (!s) return Error{s.error()};
    return s->Run();
}

}  // namespace

// Needs mutex_ held and takes no lock itself, so that methods already inside a transaction can
// call it. The mutex is not recursive, and calling FindUserById from there would lock it twice.
Result<std::optional<UserRecord>> SqliteStorage::LoadUserById(std::int64_t userId) {
    auto s = db_->Prepare(Sql("SELECT ", " FROM users WHERE user_id = ?"));
    if (s) s->Bind(userId);
    return FirstUser(std::move(s));
}

// Looks a user up by mobile number or login id, with mutex_ held. The column only selects one of
// two fixed queries, and the value is bound as a parameter; another column name gives an error.
Result<std::optional<UserRecord>> SqliteStorage::LoadUser(std::string_view column, std::string_view value) {
    // `column` is one of the fixed names below, never caller text.
    Result<Statement> s = column == "mob_no"     ? db_->Prepare(Sql("SELECT ", " FROM users WHERE mob_no = ?"))
                          : column == "login_id" ? db_->Prepare(Sql("SELECT ", " FROM users WHERE login_id = ?"))
                                                 : Result<Statement>(MakeError("storage: unknown user key"));
    if (s) s->Bind(value);
    return FirstUser(std::move(s));
}

Result<std::optional<UserRecord>> SqliteStorage::FindUserById(std::string_view userId) {
    // A text that cannot be an id is answered as "no such user", without waiting for the mutex.
    auto id = ParseUserId(userId);
    if (!id) return std::optional<UserRecord>{};
    std::lock_guard lock(mutex_);
    return LoadUserById(*id);
}

Result<std::optional<UserRecord>> SqliteStorage::FindUserByMobile(std::string_view mobNo) {
    // A user without a number has NULL in mob_no, so an empty number identifies nobody and needs
    // no query.
    if (mobNo.empty()) return std::optional<UserRecord>{};
    std::lock_guard lock(mutex_);
    return LoadUser("mob_no", mobNo);
}

Result<std::optional<UserRecord>> SqliteStorage::FindUserByLoginId(std::string_view loginId) {
    if (loginId.empty()) return std::optional<UserRecord>{};
    std::lock_guard lock(mutex_);
    return LoadUser("login_id", loginId);
}

// Draws eight characters from a 32-letter alphabet, about 1.1 trillion combinations, and returns
// the first code not yet in referral_codes. The code is not reserved here: the caller must insert
// it under the same lock, as CreateUser does.
Result<std::string> SqliteStorage::NewReferralCode() {
    // No 0/O or 1/I, so a code read aloud or off a screen is typed right.
    constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // A clash is unlikely, so the limit of 20 mainly keeps the loop from running on without end
    // while the mutex is held.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string code;
        for (int i = 0; i < 8; ++i) {
            auto n = RandomBelow(kAlphabet.size());
            if (!n) return Error{n.error()};
            code += kAlphabet[*n];
        }
        // This table holds the seeded codes as well as those of users, so a new user cannot be
        // given a seeded one.
        auto s = db_->Prepare("SELECT 1 FROM referral_codes WHERE code = ?");
        if (!s) return Error{s.error()};
        auto row = s->Bind(code).Step();
        if (!row) return Error{row.error()};
        if (!*row) return code;
    }
    return MakeError("storage: no free referral code found");
}

// Creates the user, the referral code, the welcome bonus and the referral row in one transaction.
// A mobile number or login id already in use is refused as Conflict before anything is written;
// database failures come back as errors instead.
Result<Outcome<UserRecord>> SqliteStorage::CreateUser(const NewUser& user) {
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    // Only a number that was given can clash, so users without one are not compared with each
    // other. The login id is treated the same way below.
    if (!user.MobNo.empty()) {
        auto existing = LoadUser("mob_no", user.MobNo);
        if (!existing) return Error{existing.error()};
        if (*existing) return Outcome<UserRecord>::Refused(StorageRefusal::Conflict);
    }
    if (!user.LoginId.empty()) {
        auto existing = LoadUser("login_id", user.LoginId);
        if (!existing) return Error{existing.error()};
        if (*existing) return Outcome<UserRecord>::Refused(StorageRefusal::Conflict);
    }
    std::int64_t userId = 0;
    {
        // Ids continue from the highest one present, and an empty table yields 100000 + 1 =
        // 100001. Reading the maximum and inserting happen under the same lock, so two calls
        // cannot pick the same id. The aggregate returns a row even without users, so only an
        // error needs checking.
        auto s = db_->Prepare("SELECT COALESCE(MAX(user_id), 100000) + 1 FROM users");
        if (!s) return Error{s.error()};
        auto row = s->Step();
        if (!row) return Error{row.error()};
        userId = s->Int(0);
    }
    auto guid = NewGuid();
    if (!guid) return Error{guid.error()};
    auto code = NewReferralCode();
    if (!code) return Error{code.error()};
    // A missing number or login id must be stored as NULL. The columns are UNIQUE, and SQLite
    // allows many NULLs there but only one empty text, so a second user without a number would
    // otherwise fail.
    auto mob = user.MobNo.empty() ? std::optional<std::string>{} : std::optional<std::string>{user.MobNo};
    auto login = user.LoginId.empty() ? std::optional<std::string>{} : std::optional<std::string>{user.LoginId};
    {
        auto s = db_->Prepare(
            "INSERT INTO users(user_id, guid, login_id, mob_no, email, u_name, p_pic, referred_by, referral_code, "
            "pin_hash, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (s) s->Bind(userId, *guid, login, mob, user.Email, user.UName, user.PPic, user.ReferredBy, *code,
                       user.PinHash, user.Now);
        LUDO_TRY(Run(std::move(s)));
    }
    {
        // users.referral_code shows the user their own code, while this row is what
        // FindReferralCode and the search for a free code look at. Both have to be written.
        auto s = db_->Prepare("INSERT INTO referral_codes(code, user_id, created_at) VALUES(?, ?, ?)");
        if (s) s->Bind(*code, userId, user.Now);
        LUDO_TRY(Run(std::move(s)));
    }
    // The insert leaves the balances at their default of 0. The bonus is then added together with
    // a ledger entry, so the balance and its history change in the same transaction.
    if (user.WelcomeBonus > 0) {
        auto s = db_->Prepare("UPDATE users SET bonus_paise = bonus_paise + ? WHERE user_id = ?");
        if (s) s->Bind(user.WelcomeBonus, userId);
        LUDO_TRY(Run(std::move(s)));
        LUDO_TRY(Ledger(userId, CoinKind::Bonus, user.WelcomeBonus, "welcome bonus", "", user.Now));
    }
    // An empty or malformed referrer id simply means there is no referral to record.
    if (auto referrer = ParseUserId(user.ReferrerUserId)) {
        auto s = db_->Prepare(
            "INSERT INTO referrals(referrer_user_id, referred_user_id, code, points, created_at) VALUES(?, ?, ?, ?, ?)");
        if (s) s->Bind(*referrer, userId, user.ReferredBy, user.ReferralPoints, user.Now);
        LUDO_TRY(Run(std::move(s)));
    }
    // The row is read back so that the caller sees the column defaults and the bonus too, and this
    // happens before the commit, so a failed read does not follow a user already committed.
    auto created = LoadUserById(userId);
    if (!created) return Error{created.error()};
    if (!*created) return MakeError("storage: the new user vanished");
    LUDO_TRY(tx.Commit());
    // The first star opens the Result, the second the optional inside it.
    return Outcome<UserRecord>::Accepted(std::move(**created));
}

// Changes only the fields that are given and returns the stored result. The profile, a referral
// and a bonus are committed together; an unknown user is refused as NotFound and a number held by
// someone else as Conflict.
Result<Outcome<UserRecord>> SqliteStorage::UpdateProfile(std::string_view userId, const ProfileChange& change) {
    auto id = ParseUserId(userId);
    if (!id) return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    auto current = LoadUserById(*id);
    if (!current) return Error{current.error()};
    if (!*current) return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    // The check runs only when the number differs from the stored one, because otherwise the
    // lookup would find this very user and report a conflict.
    if (change.MobNo && !change.MobNo->empty() && *change.MobNo != (*current)->MobNo) {
        auto other = LoadUser("mob_no", *change.MobNo);
        if (!other) return Error{other.error()};
        if (*other) return Outcome<UserRecord>::Refused(StorageRefusal::Conflict);
    }
    // An empty number is treated as not given and bound as NULL, so the old number stays. This
    // method can replace a number but not clear it.
    std::optional<std::string> mob;
    if (change.MobNo && !change.MobNo->empty()) mob = change.MobNo;
    // Three states are needed here: unset keeps the stored flag, while 1 and 0 set or clear it.
    std::optional<std::int64_t> lock_;
    if (change.IsProfileLock) lock_ = *change.IsProfileLock ? 1 : 0;
    {
        // COALESCE(?, column) keeps the old value when NULL is bound. Empty text is not NULL, so
        // an empty name that is given does overwrite the old one.
        auto s = db_->Prepare(
            "UPDATE users SET u_name = COALESCE(?, u_name), country_id = COALESCE(?, country_id), "
            "p_pic = COALESCE(?, p_pic), mob_no = COALESCE(?, mob_no), referred_by = COALESCE(?, referred_by), "
            "is_profile_lock = COALESCE(?, is_profile_lock) WHERE user_id = ?");
        if (s) s->Bind(change.UName, change.CountryId, change.PPic, mob, change.ReferredBy, lock_, *id);
        LUDO_TRY(Run(std::move(s)));
    }
    // A user cannot be recorded as their own referrer; the rest of the change still goes through.
    if (auto referrer = ParseUserId(change.ReferrerUserId); referrer && *referrer != *id) {
        // Uses the newly given code or, without one, the code the user had before this update.
        const std::string& code = change.ReferredBy ? *change.ReferredBy : (*current)->ReferredBy;
        // referred_user_id is UNIQUE, so a user is referred once. OR IGNORE keeps the first
        // referral and drops a later one without failing the profile change.
        auto s = db_->Prepare(
            "INSERT OR IGNORE INTO referrals(referrer_user_id, referred_user_id, code, points, created_at) "
            "VALUES(?, ?, ?, ?, ?)");
        if (s) s->Bind(*referrer, *id, code, change.ReferralPoints, change.Now);
        LUDO_TRY(Run(std::move(s)));
    }
    // The caller decides whether a bonus is due: each call with a positive amount adds it and
    // writes a ledger row.
    if (change.WelcomeBonus > 0) {
        auto s = db_->Prepare("UPDATE users SET bonus_paise = bonus_paise + ? WHERE user_id = ?");
        if (s) s->Bind(change.WelcomeBonus, *id);
        LUDO_TRY(Run(std::move(s)));
        LUDO_TRY(Ledger(*id, CoinKind::Bonus, change.WelcomeBonus, "welcome bonus", "", change.Now));
    }
    auto updated = LoadUserById(*id);
    if (!updated) return Error{updated.error()};
    LUDO_TRY(tx.Commit());
    return Outcome<UserRecord>::Accepted(std::move(**updated));
}

// The value is stored as passed, so it must already be hashed. A malformed id is an error, while a
// well-formed id without a user matches no row and changes nothing.
Result<void> SqliteStorage::SetPinHash(std::string_view userId, std::string_view pinHash) {
    auto id = ParseUserId(userId);
    if (!id) return MakeError("storage: unknown user");
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("UPDATE users SET pin_hash = ? WHERE user_id = ?");
    if (s) s->Bind(pinHash, *id);
    return Run(std::move(s));
}

Result<void> SqliteStorage::SetUserActive(std::string_view userId, bool active) {
    auto id = ParseUserId(userId);
    if (!id) return MakeError("storage: unknown user");
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("UPDATE users SET is_active = ? WHERE user_id = ?");
    if (s) s->Bind(active, *id);
    return Run(std::move(s));
}

// Counts the user's results in a single pass over game_details. For first places in TWO_PLAYER and
// PRIVATE games and a second place in TWO_PLAYER, it gives Played 3, Won 2, TwoPWin 1 and
// PvtTblWin 1. A malformed id gives the untouched default record.
Result<GameStats> SqliteStorage::GetGameStats(std::string_view userId) {
    GameStats stats;
    auto id = ParseUserId(userId);
    if (!id) return stats;
    std::lock_guard lock(mutex_);
    // A comparison is 1 or 0 in SQLite, so SUM counts the rows where it holds. SUM over no rows is
    // NULL, which COALESCE turns into 0 for a user who has not played.
    auto s = db_->Prepare(
        "SELECT COUNT(*), COALESCE(SUM(win_rank = 1), 0), "
        "COALESCE(SUM(win_rank = 1 AND win_type = 'TWO_PLAYER'), 0), "
        "COALESCE(SUM(win_rank = 1 AND win_type = 'FOUR_PLAYER'), 0), "
        "COALESCE(SUM(win_rank = 1 AND win_type = 'PRIVATE'), 0), COALESCE(SUM(win_paise), 0) "
        "FROM game_details WHERE user_id = ?");
    if (!s) return Error{s.error()};
    auto row = s->Bind(*id).Step();
    if (!row) return Error{row.error()};
    stats.Played = static_cast<int>(s->Int(0));
    stats.Won = static_cast<int>(s->Int(1));
    stats.TwoPWin = static_cast<int>(s->Int(2));
    stats.FourPWin = static_cast<int>(s->Int(3));
    stats.PvtTblWin = static_cast<int>(s->Int(4));
    stats.Earnings = s->Int(5);
    return stats;
}

Result<std::optional<ReferralCodeRecord>> SqliteStorage::FindReferralCode(std::string_view code) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("SELECT code, user_id FROM referral_codes WHERE code = ?");
    if (!s) return Error{s.error()};
    auto row = s->Bind(code).Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<ReferralCodeRecord>{};
    // A code without an owner, such as a seeded one, is returned with an empty user id. The caller
    // can thus tell it from an unknown code, which gives an empty optional.
    ReferralCodeRecord record{s->Text(0), s->IsNull(1) ? std::string() : std::to_string(s->Int(1))};
    return std::optional<ReferralCodeRecord>{std::move(record)};
}

// There is one row per number and purpose, so a new code replaces the old one and the failure
// count starts again at 0. The window fields are stored as given: to carry an issue count across
// codes, the caller must read the old row and pass the values on.
Result<void> SqliteStorage::PutOtp(const OtpRecord& otp) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "INSERT OR REPLACE INTO otps(mob_no, purpose, code_hash, expires_at, attempts, created_at, window_start, "
        "issued_in_window) VALUES(?, ?, ?, ?, 0, ?, ?, ?)");
    if (s) s->Bind(otp.MobNo, OtpPurposeName(otp.Purpose), otp.CodeHash, otp.ExpiresAt, otp.CreatedAt, otp.WindowStart,
                   otp.IssuedInWindow);
    return Run(std::move(s));
}

// Returns the row whatever its state. The expiry time is handed over without being compared with
// the clock, and a code already taken or voided shows up with an empty hash.
Result<std::optional<OtpRecord>> SqliteStorage::GetOtp(std::string_view mobNo, OtpPurpose purpose) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "SELECT code_hash, expires_at, attempts, created_at, window_start, issued_in_window FROM otps "
        "WHERE mob_no = ? AND purpose = ?");
    if (!s) return Error{s.error()};
    auto row = s->Bind(mobNo, OtpPurposeName(purpose)).Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<OtpRecord>{};
    OtpRecord otp{std::string(mobNo), purpose, s->Text(0), s->Int(1), static_cast<int>(s->Int(2)), s->Int(3),
                  s->Int(4), static_cast<int>(s->Int(5))};
    return std::optional<OtpRecord>{std::move(otp)};
}

// Raises the count and returns the new value under one lock, so parallel failures each see their
// own number. Without a row there is nothing to count and the result is 0.
Result<int> SqliteStorage::CountOtpFailure(std::string_view mobNo, OtpPurpose purpose) {
    std::lock_guard lock(mutex_);
    {
        auto s = db_->Prepare("UPDATE otps SET attempts = attempts + 1 WHERE mob_no = ? AND purpose = ?");
        if (s) s->Bind(mobNo, OtpPurposeName(purpose));
        LUDO_TRY(Run(std::move(s)));
    }
    auto s = db_->Prepare("SELECT attempts FROM otps WHERE mob_no = ? AND purpose = ?");
    if (!s) return Error{s.error()};
    auto row = s->Bind(mobNo, OtpPurposeName(purpose)).Step();
    if (!row) return Error{row.error()};
    return *row ? static_cast<int>(s->Int(0)) : 0;
}

// Uses up a code: the hash is compared and cleared in one UPDATE, so of two calls with the same
// code only the first gets true. The row stays, which preserves its attempts and window counters.
// Expiry and the number of attempts are not looked at here.
Result<bool> SqliteStorage::TakeOtp(std::string_view mobNo, OtpPurpose purpose, std::string_view codeHash) {
    std::lock_guard lock(mutex_);
    // The last condition keeps a cleared row from matching again when the caller passes an empty
    // hash.
    auto s = db_->Prepare(
        "UPDATE otps SET code_hash = '' WHERE mob_no = ? AND purpose = ? AND code_hash = ? AND code_hash <> ''");
    if (s) s->Bind(mobNo, OtpPurposeName(purpose), codeHash);
    LUDO_TRY(Run(std::move(s)));
    // Must be read before the lock is released, as the change counter belongs to the connection
    // and another call's statement would overwrite it.
    return db_->Changes() == 1;
}

// Clears the hash instead of deleting the row, so the window counters survive and TakeOtp finds
// nothing to match.
Result<void> SqliteStorage::VoidOtp(std::string_view mobNo, OtpPurpose purpose) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("UPDATE otps SET code_hash = '' WHERE mob_no = ? AND purpose = ?");
    if (s) s->Bind(mobNo, OtpPurposeName(purpose));
    return Run(std::move(s));
}

// Stores one credential per login key and device. When the pair already exists, its row is updated
// in place: it keeps its id, moves to the given user, takes the new hash and starts again with no
// failures.
Result<void> SqliteStorage::PutDeviceCredential(const DeviceCredential& credential) {
    auto id = ParseUserId(credential.UserId);
    if (!id) return MakeError("storage: unknown user");
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "INSERT INTO device_credentials(user_id, login_key, device_id, credential_hash, failures, created_at) "
        "VALUES(?, ?, ?, ?, 0, ?) ON CONFLICT(login_key, device_id) DO UPDATE SET user_id = excluded.user_id, "
        "credential_hash = excluded.credential_hash, failures = 0, created_at = excluded.created_at");
    if (s) s->Bind(*id, credential.LoginKey, credential.DeviceId, credential.CredentialHash, credential.CreatedAt);
    return Run(std::move(s));
}

// The id in the returned record is what the count, reset and delete methods below expect.
Result<std::optional<DeviceCredential>> SqliteStorage::FindDeviceCredential(std::string_view loginKey,
                                                                            std::string_view deviceId) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "SELECT id, user_id, credential_hash, failures, created_at FROM device_credentials "
        "WHERE login_key = ? AND device_id = ?");
    if (!s) return Error{s.error()};
    auto row = s->Bind(loginKey, deviceId).Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<DeviceCredential>{};
    DeviceCredential c{s->Int(0), std::to_string(s->Int(1)), std::string(loginKey), std::string(deviceId),
                       s->Text(2), static_cast<int>(s->Int(3)), s->Int(4)};
    return std::optional<DeviceCredential>{std::move(c)};
}

// Works like CountOtpFailure: the new count is read under the same lock, and an id that no longer
// exists gives 0.
Result<int> SqliteStorage::CountDeviceCredentialFailure(std::int64_t id) {
    std::lock_guard lock(mutex_);
    {
        auto s = db_->Prepare("UPDATE device_credentials SET failures = failures + 1 WHERE id = ?");
        if (s) s->Bind(id);
        LUDO_TRY(Run(std::move(s)));
    }
    auto s = db_->Prepare("SELECT failures FROM device_credentials WHERE id = ?");
    if (!s) return Error{s.error()};
    auto row = s->Bind(id).Step();
    if (!row) return Error{row.error()};
    return *row ? static_cast<int>(s->Int(0)) : 0;
}

Result<void> SqliteStorage::DeleteDeviceCredential(std::int64_t id) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("DELETE FROM device_credentials WHERE id = ?");
    if (s) s->Bind(id);
    return Run(std::move(s));
}

Result<void> SqliteStorage::ResetDeviceCredentialFailures(std::int64_t id) {
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare("UPDATE device_credentials SET failures = 0 WHERE id = ?");
    if (s) s->Bind(id);
    return Run(std::move(s));
}

// The user id in the result is rebuilt from the parsed number, so "0100001" comes back as
// "100001".
Result<std::optional<KycModel>> SqliteStorage::GetKyc(std::string_view userId) {
    auto id = ParseUserId(userId);
    if (!id) return std::optional<KycModel>{};
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "SELECT name, address, pan_card, adhaar_card_front, adhaar_card_back, kyc_status FROM kyc WHERE user_id = ?");
    if (!s) return Error{s.error()};
    auto row = s->Bind(*id).Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<KycModel>{};
    KycModel k{std::to_string(*id), s->Text(0), s->Text(1), s->Text(2), s->Text(3), s->Text(4), s->Text(5)};
    return std::optional<KycModel>{std::move(k)};
}

// Saves the KYC record and sets users.is_kyc to match, in one transaction, so the flag and the
// record cannot drift apart here.
Result<void> SqliteStorage::PutKyc(const KycModel& kyc, UnixSeconds now) {
    auto id = ParseUserId(kyc.UserId);
    if (!id) return MakeError("storage: unknown user");
    std::string status;
    // The lower-case copy serves only the comparison below; the table keeps the status as it was
    // spelled. The cast is needed because tolower is undefined for negative char values.
    for (char c : kyc.KycStatus) status += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    {
        // OR REPLACE deletes the old row first, so the columns not listed here, remark and
        // reviewed_at, fall back to their defaults when a user submits again.
        auto s = db_->Prepare(
            "INSERT OR REPLACE INTO kyc(user_id, name, address, pan_card, adhaar_card_front, adhaar_card_back, "
            "kyc_status, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
        if (s) s->Bind(*id, kyc.Name, kyc.Address, kyc.PanCard, kyc.AdhaarCardFront, kyc.AdhaarCardBack,
                       kyc.KycStatus, now);
        LUDO_TRY(Run(std::move(s)));
    }
    {
        // Only "approved", in any letter case, sets the flag. Any other status clears it, even for
        // a user who was approved before.
        auto s = db_->Prepare("UPDATE users SET is_kyc = ? WHERE user_id = ?");
        if (s) s->Bind(status == "approved", *id);
        LUDO_TRY(Run(std::move(s)));
    }
    return tx.Commit();
}

// user_id is the whole primary key, so a user has one peer row and a newer connection replaces the
// older one.
Result<void> SqliteStorage::SetUserPeer(std::string_view userId, std::string_view connectionId, bool isLogout,
                                        UnixSeconds now) {
    auto id = ParseUserId(userId);
    if (!id) return MakeError("storage: unknown user");
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "INSERT OR REPLACE INTO user_peers(user_id, connection_id, is_logout, updated_at) VALUES(?, ?, ?, ?)");
    if (s) s->Bind(*id, connectionId, isLogout, now);
    return Run(std::move(s));
}

// The key is user and device together: a new token replaces the one of the same device and leaves
// the user's other devices alone.
Result<void> SqliteStorage::SetFcmToken(std::string_view userId, std::string_view deviceId, std::string_view token,
                                        UnixSeconds now) {
    auto id = ParseUserId(userId);
    if (!id) return MakeError("storage: unknown user");
    std::lock_guard lock(mutex_);
    auto s = db_->Prepare(
        "INSERT OR REPLACE INTO fcm_tokens(user_id, device_id, token, updated_at) VALUES(?, ?, ?, ?)");
    if (s) s->Bind(*id, deviceId, token, now);
    return Run(std::move(s));
}

}  // namespace ludo::server
