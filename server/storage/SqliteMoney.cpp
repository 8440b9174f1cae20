// Money under review: KYC decisions, paid plans and the audit that recomputes every balance
// from the ledger.
#include <map>
#include <tuple>

#include "server/storage/SqliteStorage.h"

namespace ludo::server {

namespace {

using sqlite::Statement;

// Passes on a failed Prepare, otherwise runs the statement and resets it on return.
Result<void> Run(Result<Statement> s) {
    if (!s) return Error{s.error()};
    return s->Run();
}

// ReadKyc reads these by position, from 0 for user_id to 9 for reviewed_at, so change the order in
// both places together.
constexpr std::string_view kKycColumns =
    "user_id, name, address, pan_card, adhaar_card_front, adhaar_card_back, kyc_status, remark, updated_at, "
    "reviewed_at";

// Copies everything out of the current row, so the record outlives the statement. NULL columns
// become empty text or 0.
KycReviewRecord ReadKyc(const Statement& s) {
    KycReviewRecord r;
    r.Kyc = {std::to_string(s.Int(0)), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6)};
    r.Remark = s.Text(7);
    r.UpdatedAt = s.Int(8);
    r.ReviewedAt = s.Int(9);
    return r;
}

}  // namespace

Result<std::vector<KycReviewRecord>> SqliteStorage::ListKycForReview(bool pendingOnly) {
    std::lock_guard lock(mutex_);
    std::string sql = "SELECT ";
    sql += kKycColumns;
    // lower() lets 'Pending' and 'pending' both match. The longest-waiting entry comes first, with
    // user_id settling ties.
    sql += pendingOnly ? " FROM kyc WHERE lower(kyc_status) = 'pending' ORDER BY updated_at, user_id"
                       : " FROM kyc ORDER BY updated_at, user_id";
    return sqlite::AllRows<KycReviewRecord>(db_->Prepare(sql), ReadKyc);
}

Result<std::optional<KycReviewRecord>> SqliteStorage::GetKycForReview(std::string_view userId) {
    auto id = ParseUserId(userId);
    // An id that does not parse cannot have a row, so it is answered as absent and not as an
    // error.
    if (!id) return std::optional<KycReviewRecord>{};
    std::lock_guard lock(mutex_);
    std::string sql = "SELECT ";
    sql += kKycColumns;
    sql += " FROM kyc WHERE user_id = ?";
    auto s = db_->Prepare(sql);
    if (!s) return Error{s.error()};
    auto row = s->Bind(*id).Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<KycReviewRecord>{};
    return std::optional<KycReviewRecord>{ReadKyc(*s)};
}

// Decides a pending KYC entry once. The entry and the user's is_kyc flag change in one
// transaction, so neither can be seen without the other.
Result<Outcome<KycReviewRecord>> SqliteStorage::ReviewKyc(std::string_view userId, ReviewDecision decision,
                                                          std::string_view remark, UnixSeconds now) {
    auto id = ParseUserId(userId);
    if (!id) return Outcome<KycReviewRecord>::Refused(StorageRefusal::NotFound);
    const bool approve = decision == ReviewDecision::Approve;
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    {
        // The pending test sits in the UPDATE itself, so an entry already decided keeps its
        // status, remark and review time.
        auto s = db_->Prepare(
            "UPDATE kyc SET kyc_status = ?, remark = ?, reviewed_at = ? WHERE user_id = ? AND lower(kyc_status) = 'pending'");
        if (s) s->Bind(approve ? "approved" : "rejected", remark, now, *id);
        LUDO_TRY(Run(std::move(s)));
    }
    // Taken now because the is_kyc UPDATE further down replaces the count.
    const bool changed = db_->Changes() == 1;
    std::string sql = "SELECT ";
    sql += kKycColumns;
    sql += " FROM kyc WHERE user_id = ?";
    // Reading the row back serves two ends: it tells a missing entry (NotFound) from one already
    // decided (NotPending), and it sees this transaction's own UPDATE, so the returned record
    // carries the new status.
    auto s = db_->Prepare(sql);
    if (!s) return Error{s.error()};
    auto row = s->Bind(*id).Step();
    if (!row) return Error{row.error()};
    if (!*row) return Outcome<KycReviewRecord>::Refused(StorageRefusal::NotFound);
    if (!changed) return Outcome<KycReviewRecord>::Refused(StorageRefusal::NotPending);
    KycReviewRecord record = ReadKyc(*s);
    {
        // A rejection writes 0 as well, so an earlier 1 does not survive it.
        auto flag = db_->Prepare("UPDATE users SET is_kyc = ? WHERE user_id = ?");
        if (flag) flag->Bind(approve, *id);
        LUDO_TRY(Run(std::move(flag)));
    }
    LUDO_TRY(tx.Commit());
    return Outcome<KycReviewRecord>::Accepted(std::move(record));
}

// Credits a payment at most once, keyed by PaymentId. A price of 10000 with 500 extra adds 10000
// to the deposit and 500 to the bonus, with one ledger call for each. Malformed input is refused
// as NotFound, the same answer as for an unknown user.
Result<Outcome<UserRecord>> SqliteStorage::CreditPurchase(const PurchaseRecord& purchase) {
    auto id = ParseUserId(purchase.UserId);
    if (!id || purchase.PaymentId.empty() || purchase.Price < 0 || purchase.Extra < 0)
        return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    {
        // The transaction already holds the write lock, so no other connection can record this
        // payment between the check and the INSERT below.
        auto s = db_->Prepare("SELECT 1 FROM payments WHERE payment_id = ?");
        if (!s) return Error{s.error()};
        auto row = s->Bind(purchase.PaymentId).Step();
        if (!row) return Error{row.error()};
        if (*row) return Outcome<UserRecord>::Refused(StorageRefusal::AlreadyDone);
    }
    {
        auto s = db_->Prepare(
            "UPDATE users SET deposit_paise = deposit_paise + ?, bonus_paise = bonus_paise + ? WHERE user_id = ?");
        if (s) s->Bind(purchase.Price, purchase.Extra, *id);
        LUDO_TRY(Run(std::move(s)));
        // No row changed means no such user. Leaving before the INSERT keeps the payment id
        // unused, so the same payment can be tried again.
        if (db_->Changes() != 1) return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    }
    // The lambda is called on the spot, giving Run one Result that is either a bound statement or
    // the Prepare error.
    LUDO_TRY(Run([&] {
        auto s = db_->Prepare(
            "INSERT INTO payments(payment_id, user_id, plan_id, price_paise, extra_paise, source, created_at) "
            "VALUES(?, ?, ?, ?, ?, ?, ?)");
        if (s) s->Bind(purchase.PaymentId, *id, purchase.PlanId, purchase.Price, purchase.Extra, purchase.Source,
                       purchase.Now);
        return s;
    }()));
    LUDO_TRY(Ledger(*id, CoinKind::Deposit, purchase.Price, "purchase", purchase.PaymentId, purchase.Now));
    LUDO_TRY(Ledger(*id, CoinKind::Bonus, purchase.Extra, "purchase bonus", purchase.PaymentId, purchase.Now));
    auto user = LoadUserById(*id);
    if (!user) return Error{user.error()};
    LUDO_TRY(tx.Commit());
    // The double dereference relies on the UPDATE above having changed exactly one row for this id
    // in the same transaction.
    return Outcome<UserRecord>::Accepted(std::move(**user));
}

// Compares each user's three balances with the ledger sums and reports mismatches without
// correcting them.
Result<AuditReport> SqliteStorage::AuditBalances() {
    std::lock_guard lock(mutex_);
    // One read transaction, so that the balances and the ledger are one snapshot even while a
    // server writes to the same file.
    LUDO_TRY(db_->Exec("BEGIN"));
    // Ends the read transaction on every return path. It is declared after the lock and before the
    // statements, so they are reset first and the mutex is still held when COMMIT runs.
    struct EndRead {
        sqlite::Database& db;
        ~EndRead() { (void)db.Exec("COMMIT"); }
    } endRead{*db_};

    AuditReport report;
    // Keyed by user and the kind's text as stored, so kinds that CoinKind does not know are kept
    // too.
    std::map<std::pair<std::int64_t, std::string>, Paise> sums;
    {
        auto s = db_->Prepare("SELECT user_id, kind, SUM(delta_paise), COUNT(*) FROM coin_ledger GROUP BY user_id, kind");
        if (!s) return Error{s.error()};
        for (;;) {
            auto row = s->Step();
            if (!row) return Error{row.error()};
            if (!*row) break;
            sums[{s->Int(0), s->Text(1)}] = s->Int(2);
            report.LedgerRows += static_cast<int>(s->Int(3));
        }
    }
    auto s = db_->Prepare("SELECT user_id, deposit_paise, win_paise, bonus_paise FROM users ORDER BY user_id");
    if (!s) return Error{s.error()};
    for (;;) {
        auto row = s->Step();
        if (!row) return Error{row.error()};
        if (!*row) break;
        ++report.Users;
        const std::int64_t userId = s->Int(0);
        // Must follow the column order of the SELECT: deposit, win, bonus.
        const std::tuple<CoinKind, Paise> balances[] = {
            {CoinKind::Deposit, s->Int(1)}, {CoinKind::Win, s->Int(2)}, {CoinKind::Bonus, s->Int(3)}};
        for (const auto& [kind, balance] : balances) {
            auto it = sums.find({userId, CoinKindName(kind)});
            // No ledger rows counts as 0, so a new user with empty balances agrees. A deposit of
            // 700 against a ledger sum of 650 is reported with both numbers. Matched sums are
            // erased, which leaves only the unclaimed ones for the last loop.
            const Paise ledger = it == sums.end() ? 0 : it->second;
            if (it != sums.end()) sums.erase(it);
            if (ledger != balance) report.Differences.push_back({std::to_string(userId), kind, balance, ledger});
        }
    }
    // Ledger rows of a kind no balance has, or of a user who is gone, are differences too.
    for (const auto& [key, sum] : sums) {
        // Entries that cancel out, such as +500 and -500, agree with a balance that does not
        // exist.
        if (sum == 0) continue;
        BalanceDifference d;
        d.UserId = std::to_string(key.first);
        // Any text other than 'win' or 'bonus' becomes Deposit, so a Deposit entry from this loop
        // may stand for an unknown kind.
        d.Kind = key.second == "win" ? CoinKind::Win : key.second == "bonus" ? CoinKind::Bonus : CoinKind::Deposit;
        d.Ledger = sum;
        report.Differences.push_back(d);
    }
    return report;
}

}  // namespace ludo::server
