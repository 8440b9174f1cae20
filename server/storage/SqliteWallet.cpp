// Coin movements: credits, stakes, withdrawals, gift claims, cancellations and match results.
// Each runs in one transaction that also writes its ledger and history rows.
#include <ctime>

#include "server/storage/SqliteStorage.h"

namespace ludo::server {

const char* CoinKindName(CoinKind kind) {
    switch (kind) {
        // These strings are stored in coin_ledger.kind by Ledger, so changing one splits old rows
        // from new ones.
        case CoinKind::Deposit: return "deposit";
        case CoinKind::Win: return "win";
        case CoinKind::Bonus: return "bonus";
    }
    // Reached only by a value outside the three enumerators, since the switch has no default.
    return "unknown";
}

namespace {

using sqlite::Statement;

// When a movement whose caller names no time happened: the ledger row still gets its date.
UnixSeconds WallClock() { return static_cast<UnixSeconds>(std::time(nullptr)); }

// Takes the Result of Prepare as it is, so call sites can bind under "if (s)" and leave a failed
// Prepare to be returned from here. The statement is consumed, so this suits writes whose effect
// is then read through Changes() or LastInsertRowId().
Result<void> Run(Result<Statement> s) {
    if (!s) return Error{s.error()};
    return s->Run();
}

// How a spend is split over the three balances: deposit first, then bonus, winnings last so
// that the withdrawable part lasts longest.
struct Split {
    Paise deposit = 0, bonus = 0, win = 0;
};
std::optional<Split> SplitSpend(const UserRecord& user, Paise amount) {
    // A negative amount gives no split, just like an amount above the total, so callers report
    // both as a short balance. An amount of zero passes and yields three zero parts.
    if (amount < 0 || user.TotalCoins() < amount) return std::nullopt;
    Split split;
    Paise rest = amount;
    // With deposit 300, bonus 200 and winnings 1000, a spend of 700 takes 300 from deposit,
    // leaving 400, then 200 from bonus, leaving 200, which falls to winnings.
    split.deposit = std::min(rest, user.DepositCoins);
    rest -= split.deposit;
    split.bonus = std::min(rest, user.BonusCoins);
    rest -= split.bonus;
    // No min is needed here: the check against TotalCoins() above bounds the rest, provided that
    // total is the sum of these three balances. TakeSplit still guards each column on its own.
    split.win = rest;
    return split;
}

// Takes a split off the user's three balances; false when a balance no longer covers its part
// (the guarded UPDATE changed no row).
Result<bool> TakeSplit(sqlite::Database& db, std::int64_t userId, const Split& split) {
    // Numbered parameters let each part serve as both the subtraction and its guard. All three
    // guards sit in one WHERE, so either the whole split is taken or nothing is.
    auto s = db.Prepare(
        "UPDATE users SET deposit_paise = deposit_paise - ?1, bonus_paise = bonus_paise - ?2, "
        "win_paise = win_paise - ?3 WHERE user_id = ?4 AND deposit_paise >= ?1 AND bonus_paise >= ?2 "
        "AND win_paise >= ?3");
    if (s) s->Bind(split.deposit, split.bonus, split.win, userId);
    LUDO_TRY(Run(std::move(s)));
    // Changes() reports the latest write, so it has to be read before a Ledger insert or any other
    // statement replaces the count. A missing user also gives zero rows and thus false.
    return db.Changes() == 1;
}

// The order here is a contract with ReadWithdrawal, which reads by position. Insert, remove or
// move a column in both places together.
constexpr std::string_view kWithdrawalColumns =
    "id, user_id, kind, name, cost, pic, shipping_detail, action, remark, txn_type, amount_paise, fee_paise, "
    "action_on, requested_on, approved_on, payout_detail";

// Indexes 0 to 15 follow kWithdrawalColumns. The numeric user_id becomes text here, and
// DecideWithdrawal turns it back into a number to load the user.
WithdrawalRecord ReadWithdrawal(const Statement& s) {
    WithdrawalRecord w;
    w.Id = s.Int(0);
    w.UserId = std::to_string(s.Int(1));
    w.Kind = s.Text(2);
    w.Name = s.Text(3);
    w.Cost = s.Text(4);
    w.Pic = s.Text(5);
    w.ShippingDetail = s.Text(6);
    w.Action = s.Text(7);
    w.Remark = s.Text(8);
    w.TxnType = s.Text(9);
    w.Amount = s.Int(10);
    w.Fee = s.Int(11);
    w.ActionOn = s.Int(12);
    w.RequestedOn = s.Int(13);
    w.ApprovedOn = s.Int(14);
    w.PayoutDetail = s.Text(15);
    return w;
}

}  // namespace

// Writes one signed row: positive for coins coming in, negative for coins going out. It changes no
// balance and opens no transaction, so the caller must pair it with the matching users update
// inside its own transaction.
Result<void> SqliteStorage::Ledger(std::int64_t userId, CoinKind kind, Paise delta, std::string_view reason,
                                   std::string_view ref, UnixSeconds now) {
    // Lets callers pass all the parts of a split without checking each: a stake paid wholly from
    // deposit leaves one row, not three.
    if (delta == 0) return {};
    auto s = db_->Prepare(
        "INSERT INTO coin_ledger(user_id, kind, delta_paise, reason, ref, created_at) VALUES(?, ?, ?, ?, ?, ?)");
    if (s) s->Bind(userId, CoinKindName(kind), delta, reason, ref, now);
    return Run(std::move(s));
}

// Takes no lock of its own; the callers here already hold mutex_ and an open transaction, so it
// also sees their uncommitted writes. An empty optional means no such id, as opposed to an error
// from the database.
Result<std::optional<WithdrawalRecord>> SqliteStorage::LoadWithdrawal(std::int64_t id) {
    std::string sql = "SELECT ";
    sql += kWithdrawalColumns;
    sql += " FROM withdrawals WHERE id = ?";
    auto s = db_->Prepare(sql);
    if (!s) return Error{s.error()};
    auto row = s->Bind(id).Step();
    if (!row) return Error{row.error()};
    if (!*row) return std::optional<WithdrawalRecord>{};
    return std::optional<WithdrawalRecord>{ReadWithdrawal(*s)};
}

// Adds to exactly one balance and writes one ledger row for it. The returned record is loaded
// after the update, so it carries the new balance.
Result<Outcome<UserRecord>> SqliteStorage::CreditCoins(std::string_view userId, CoinKind kind, Paise amount,
                                                       std::string_view reason) {
    auto id = ParseUserId(userId);
    // An amount of zero or less is refused with the same NotFound as an id that does not parse,
    // before the lock is taken.
    if (!id || amount <= 0) return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    {
        // A column name cannot be a bound parameter, so each kind has its own statement. Whatever
        // is neither Deposit nor Win lands in the bonus balance.
        auto s = kind == CoinKind::Deposit ? db_->Prepare("UPDATE users SET deposit_paise = deposit_paise + ? WHERE user_id = ?")
                 : kind == CoinKind::Win   ? db_->Prepare("UPDATE users SET win_paise = win_paise + ? WHERE user_id = ?")
                                           : db_->Prepare("UPDATE users SET bonus_paise = bonus_paise + ? WHERE user_id = ?");
        if (s) s->Bind(amount, *id);
        LUDO_TRY(Run(std::move(s)));
        // Zero changed rows means the user does not exist. The return comes before Commit and
        // before any ledger row is written.
        if (db_->Changes() != 1) return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    }
    LUDO_TRY(Ledger(*id, kind, amount, reason, "", WallClock()));
    auto user = LoadUserById(*id);
    if (!user) return Error{user.error()};
    LUDO_TRY(tx.Commit());
    // The inner optional is dereferenced unchecked because the update above changed one row, which
    // proves the user exists within this transaction.
    return Outcome<UserRecord>::Accepted(std::move(**user));
}

// Loads the user, splits the amount over the balances, takes the split and logs each part.
// TakeStake does the same steps for callers that already hold a transaction; keep the two in line.
Result<Outcome<UserRecord>> SqliteStorage::DebitStake(std::string_view userId, Paise amount, std::string_view reason) {
    const UnixSeconds now = WallClock();
    auto id = ParseUserId(userId);
    if (!id) return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    auto user = LoadUserById(*id);
    if (!user) return Error{user.error()};
    if (!*user) return Outcome<UserRecord>::Refused(StorageRefusal::NotFound);
    // The split is computed from balances read inside this transaction, and TakeSplit checks them
    // again in SQL, so a stale figure leads to a refusal and not to a negative balance.
    auto split = SplitSpend(**user, amount);
    if (!split) return Outcome<UserRecord>::Refused(StorageRefusal::InsufficientBalance);
    {
        auto taken = TakeSplit(*db_, *id, *split);
        if (!taken) return Error{taken.error()};
        if (!*taken) return Outcome<UserRecord>::Refused(StorageRefusal::InsufficientBalance);
    }
    // The parts are negated because the ledger holds signed movements; together the three rows add
    // up to minus the stake.
    LUDO_TRY(Ledger(*id, CoinKind::Deposit, -split->deposit, reason, "", now));
    LUDO_TRY(Ledger(*id, CoinKind::Bonus, -split->bonus, reason, "", now));
    LUDO_TRY(Ledger(*id, CoinKind::Win, -split->win, reason, "", now));
    auto after = LoadUserById(*id);
    if (!after) return Error{after.error()};
    LUDO_TRY(tx.Commit());
    return Outcome<UserRecord>::Accepted(std::move(**after));
}

// Draws on winnings only; deposit and bonus coins cannot be withdrawn. The whole amount, fee
// included, leaves the balance now, while the request is still pending, so the same coins cannot
// be spent or requested twice.
Result<Outcome<WalletChange>> SqliteStorage::RequestWithdrawal(const WithdrawalRequest& request) {
    auto id = ParseUserId(request.UserId);
    if (!id || request.Amount <= 0) return Outcome<WalletChange>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    {
        // The balance test and the debit are one statement, so no separate read is needed. A user
        // id with no row fails the same test and is reported as InsufficientBalance.
        auto s = db_->Prepare("UPDATE users SET win_paise = win_paise - ? WHERE user_id = ? AND win_paise >= ?");
        if (s) s->Bind(request.Amount, *id, request.Amount);
        LUDO_TRY(Run(std::move(s)));
        if (db_->Changes() != 1) return Outcome<WalletChange>::Refused(StorageRefusal::InsufficientBalance);
    }
    const auto& d = request.Details;
    std::string method(json::EnumName(request.Type));
    std::string payout;
    // Does two jobs: it fills payout, which the insert below stores, and it returns a bound but
    // not yet executed update that saves the details on the user. It must therefore be called
    // before the withdrawals insert. The new details replace those saved earlier for that method.
    auto saveDetails = [&]() -> Result<Statement> {
        switch (request.Type) {
            case WD_TYPE::PAYTM: {
                payout = "Paytm " + d.PaytmNo;
                auto s = db_->Prepare("UPDATE users SET paytm_no = ? WHERE user_id = ?");
                if (s) s->Bind(d.PaytmNo, *id);
                return s;
            }
            case WD_TYPE::UPI: {
                payout = "UPI " + d.Upi;
                auto s = db_->Prepare("UPDATE users SET upi = ? WHERE user_id = ?");
                if (s) s->Bind(d.Upi, *id);
                return s;
            }
            case WD_TYPE::BANK: {
                payout = "Bank " + d.AccountHolderName + " " + d.AccountNumber + " " + d.IfscCode;
                auto s = db_->Prepare(
                    "UPDATE users SET account_holder_name = ?, account_number = ?, ifsc_code = ? WHERE user_id = ?");
                if (s) s->Bind(d.AccountHolderName, d.AccountNumber, d.IfscCode, *id);
                return s;
            }
        }
        // Reached only when Type matches none of the cases. The error leaves the function before
        // Commit, although the debit above has already run.
        return MakeError("storage: unknown withdrawal method");
    };
    LUDO_TRY(Run(saveDetails()));
    // The fee comes out of the amount and is not added to it: a request for 10000 paise with a fee
    // of 300 takes 10000 from the balance and pays out 9700.
    std::string remark = "Fee Rs. " + PaiseText(request.Fee) + ", payout Rs. " + PaiseText(request.Amount - request.Fee);
    {
        auto s = db_->Prepare(
            "INSERT INTO withdrawals(user_id, kind, name, cost, action, remark, txn_type, amount_paise, fee_paise, "
            "payout_detail, refund_win_paise, requested_on) VALUES(?, 'Withdrawal', ?, ?, 'Pending', ?, ?, ?, ?, ?, ?, ?)");
        // Amount is bound twice on purpose, first as amount_paise and later as refund_win_paise.
        // CloseAndRefund restores from the refund columns, so the second copy is what brings the
        // coins back.
        if (s) s->Bind(*id, "Withdrawal (" + method + ")", PaiseText(request.Amount), remark, method, request.Amount,
                       request.Fee, payout, request.Amount, request.Now);
        LUDO_TRY(Run(std::move(s)));
    }
    // Must be read before the Ledger calls, whose own inserts would move the last row id.
    auto rowId = db_->LastInsertRowId();
    // The payout and the fee are two movements, each with its own row.
    const std::string ref = std::to_string(rowId);
    // For 10000 with a fee of 300 the rows are -9700 and -300, which together match the single
    // debit of the balance. A zero fee writes no second row.
    LUDO_TRY(Ledger(*id, CoinKind::Win, -(request.Amount - request.Fee), "withdrawal", ref, request.Now));
    LUDO_TRY(Ledger(*id, CoinKind::Win, -request.Fee, "withdrawal fee", ref, request.Now));
    auto user = LoadUserById(*id);
    if (!user) return Error{user.error()};
    auto row = LoadWithdrawal(rowId);
    if (!row) return Error{row.error()};
    LUDO_TRY(tx.Commit());
    return Outcome<WalletChange>::Accepted(WalletChange{std::move(**user), std::move(**row)});
}

// Pays for a gift at the price stored in the gifts table and files the claim as a pending row in
// withdrawals, with kind 'Gift'. Cancelling, approving and rejecting then work through the same
// code as for money withdrawals.
Result<Outcome<WalletChange>> SqliteStorage::ClaimGift(const GiftClaim& claim) {
    auto id = ParseUserId(claim.UserId);
    if (!id) return Outcome<WalletChange>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    std::string name, pic;
    Paise cost = 0;
    {
        // The name, picture and price are copied into the claim row below, so later edits to the
        // gift do not alter a claim already made.
        auto s = db_->Prepare("SELECT name, pic, cost_paise FROM gifts WHERE id = ?");
        if (!s) return Error{s.error()};
        auto row = s->Bind(claim.GiftId).Step();
        if (!row) return Error{row.error()};
        if (!*row) return Outcome<WalletChange>::Refused(StorageRefusal::NotFound);
        name = s->Text(0);
        pic = s->Text(1);
        cost = s->Int(2);
    }
    auto user = LoadUserById(*id);
    if (!user) return Error{user.error()};
    if (!*user) return Outcome<WalletChange>::Refused(StorageRefusal::NotFound);
    // The KYC check stands before the duplicate and balance checks, so a user without it gets
    // NotKyc whatever else would have refused the claim.
    if (!(*user)->IsKYC) return Outcome<WalletChange>::Refused(StorageRefusal::NotKyc);
    {
        // One claim per gift: a pending or approved claim stands; a cancelled or rejected one
        // leaves the gift free to claim again.
        auto s = db_->Prepare(
            "SELECT 1 FROM withdrawals WHERE user_id = ? AND kind = 'Gift' AND ref_id = ? "
            "AND action IN ('Pending', 'Approved') LIMIT 1");
        if (!s) return Error{s.error()};
        // ref_id holds the gift id, which the insert below writes. This lookup and that insert
        // share one lock and one transaction, so two claims through this object cannot both find
        // nothing.
        auto row = s->Bind(*id, claim.GiftId).Step();
        if (!row) return Error{row.error()};
        if (*row) return Outcome<WalletChange>::Refused(StorageRefusal::AlreadyClaimed);
    }
    auto split = SplitSpend(**user, cost);
    if (!split) return Outcome<WalletChange>::Refused(StorageRefusal::InsufficientBalance);
    {
        auto taken = TakeSplit(*db_, *id, *split);
        if (!taken) return Error{taken.error()};
        if (!*taken) return Outcome<WalletChange>::Refused(StorageRefusal::InsufficientBalance);
    }
    {
        auto s = db_->Prepare(
            "INSERT INTO withdrawals(user_id, kind, name, cost, pic, shipping_detail, action, txn_type, amount_paise, "
            "refund_deposit_paise, refund_win_paise, refund_bonus_paise, requested_on, ref_id) "
            "VALUES(?, 'Gift', ?, ?, ?, ?, 'Pending', 'Gift', ?, ?, ?, ?, ?, ?)");
        // The split is stored so that a refund returns each part to the balance it came from. Mind
        // the order: the refund columns run deposit, win, bonus, while Split and the ledger calls
        // run deposit, bonus, win.
        if (s) s->Bind(*id, name, PaiseText(cost), pic, claim.ShippingDetail, cost, split->deposit, split->win,
                       split->bonus, claim.Now, claim.GiftId);
        LUDO_TRY(Run(std::move(s)));
    }
    auto rowId = db_->LastInsertRowId();
    std::string ref = std::to_string(rowId);
    LUDO_TRY(Ledger(*id, CoinKind::Deposit, -split->deposit, "gift claim", ref, claim.Now));
    LUDO_TRY(Ledger(*id, CoinKind::Bonus, -split->bonus, "gift claim", ref, claim.Now));
    LUDO_TRY(Ledger(*id, CoinKind::Win, -split->win, "gift claim", ref, claim.Now));
    auto after = LoadUserById(*id);
    if (!after) return Error{after.error()};
    auto row = LoadWithdrawal(rowId);
    if (!row) return Error{row.error()};
    LUDO_TRY(tx.Commit());
    return Outcome<WalletChange>::Accepted(WalletChange{std::move(**after), std::move(**row)});
}

// Passes the user's own id as the owner, so CloseAndRefund can only close that user's row.
Result<Outcome<WalletChange>> SqliteStorage::CancelWithdrawal(std::string_view userId, std::int64_t id,
                                                              UnixSeconds now) {
    auto uid = ParseUserId(userId);
    if (!uid) return Outcome<WalletChange>::Refused(StorageRefusal::NotFound);
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    auto change = CloseAndRefund(id, *uid, "Cancelled", "Cancelled by the user", now);
    if (!change) return Error{change.error()};
    // A refusal arrives as a successful Result, so acceptance has to be tested separately; only an
    // accepted change is committed.
    if (change->accepted()) LUDO_TRY(tx.Commit());
    return change;
}

// Shared by a player's cancel and an operator's rejection: marks a pending row closed, returns its
// coins and logs them. It neither locks nor commits, so the caller must hold mutex_ and an open
// transaction, and commit when the outcome is accepted. An empty ownerId skips the ownership
// check.
Result<Outcome<WalletChange>> SqliteStorage::CloseAndRefund(std::int64_t id, std::optional<std::int64_t> ownerId,
                                                            std::string_view action, std::string_view remark,
                                                            UnixSeconds now) {
    std::int64_t uid = 0;
    std::string kind;
    Paise refundDeposit = 0, refundWin = 0, refundBonus = 0, fee = 0;
    {
        auto s = db_->Prepare(
            "SELECT user_id, action, refund_deposit_paise, refund_win_paise, refund_bonus_paise, kind, fee_paise "
            "FROM withdrawals WHERE id = ?");
        if (!s) return Error{s.error()};
        auto row = s->Bind(id).Step();
        if (!row) return Error{row.error()};
        // Someone else's row reads as missing: its existence is not the caller's business.
        if (!*row || (ownerId && s->Int(0) != *ownerId)) return Outcome<WalletChange>::Refused(StorageRefusal::NotFound);
        // Only a pending row can be closed. This is what stops a second cancel, or a rejection
        // after a cancel, from refunding the same coins again.
        if (s->Text(1) != "Pending") return Outcome<WalletChange>::Refused(StorageRefusal::NotPending);
        uid = s->Int(0);
        refundDeposit = s->Int(2);
        refundWin = s->Int(3);
        refundBonus = s->Int(4);
        kind = s->Text(5);
        // The fee is part of refundWin, not an extra sum, and serves only to split the ledger
        // entry. The min keeps the remainder, refundWin - fee, from going below zero. A gift claim
        // has no fee.
        fee = kind == "Withdrawal" ? std::min(s->Int(6), refundWin) : 0;
    }
    {
        // The operator's decision date shows as "Rejected On"; a player's cancel has none.
        auto s = db_->Prepare(
            "UPDATE withdrawals SET action = ?1, action_on = ?2, remark = ?3, "
            "approved_on = CASE WHEN ?1 = 'Rejected' THEN ?2 ELSE approved_on END WHERE id = ?4 AND action = 'Pending'");
        // The CASE compares ?1 with the literal 'Rejected', so the text DecideWithdrawal passes
        // must match it exactly for approved_on to be set.
        if (s) s->Bind(action, now, remark, id);
        LUDO_TRY(Run(std::move(s)));
        // The status is tested again within the update, and the refund below runs only if this
        // call is the one that moved the row out of 'Pending'.
        if (db_->Changes() != 1) return Outcome<WalletChange>::Refused(StorageRefusal::NotPending);
    }
    {
        auto s = db_->Prepare(
            "UPDATE users SET deposit_paise = deposit_paise + ?, win_paise = win_paise + ?, "
            "bonus_paise = bonus_paise + ? WHERE user_id = ?");
        // Amounts come from the row's refund columns and are not worked out from current balances,
        // so spending in between does not change what comes back.
        if (s) s->Bind(refundDeposit, refundWin, refundBonus, uid);
        LUDO_TRY(Run(std::move(s)));
    }
    // Each movement of the request comes back as its own row (the fee of a withdrawal too).
    const std::string ref = std::to_string(id);
    const std::string reason = kind == "Gift" ? "gift claim refund" : "withdrawal refund";
    LUDO_TRY(Ledger(uid, CoinKind::Deposit, refundDeposit, reason, ref, now));
    // The reverse of the rows written at request time: a withdrawal of 10000 with a fee of 300
    // comes back as +9700 here and +300 on the next line. For a gift the fee is 0, so the full
    // winnings part is logged here.
    LUDO_TRY(Ledger(uid, CoinKind::Win, refundWin - fee, reason, ref, now));
    LUDO_TRY(Ledger(uid, CoinKind::Win, fee, "withdrawal fee refund", ref, now));
    LUDO_TRY(Ledger(uid, CoinKind::Bonus, refundBonus, reason, ref, now));
    auto user = LoadUserById(uid);
    if (!user) return Error{user.error()};
    // An error and not a refusal, because the row's user_id should always lead to a user. The
    // callers do not commit, so the closed status is not kept without its refund.
    if (!*user) return MakeError("storage: a withdrawal row names a missing user");
    auto row = LoadWithdrawal(id);
    if (!row) return Error{row.error()};
    return Outcome<WalletChange>::Accepted(WalletChange{std::move(**user), std::move(**row)});
}

Result<std::vector<WithdrawalRecord>> SqliteStorage::ListWithdrawals(std::string_view userId) {
    auto id = ParseUserId(userId);
    // An id that does not parse gives an empty list, the same answer as for a user with no
    // requests.
    if (!id) return std::vector<WithdrawalRecord>{};
    std::lock_guard lock(mutex_);
    std::string sql = "SELECT ";
    sql += kWithdrawalColumns;
    // Highest id first, at most 200 rows; older ones beyond that are left out without notice to
    // the caller.
    sql += " FROM withdrawals WHERE user_id = ? ORDER BY id DESC LIMIT 200";
    auto s = db_->Prepare(sql);
    if (s) s->Bind(*id);
    // A failed Prepare skips Bind and travels on inside s, so the one Result carries either the
    // rows or the error.
    return sqlite::AllRows<WithdrawalRecord>(std::move(s), ReadWithdrawal);
}

Result<std::vector<WithdrawalRecord>> SqliteStorage::ListWithdrawalsForReview(bool pendingOnly) {
    std::lock_guard lock(mutex_);
    std::string sql = "SELECT ";
    sql += kWithdrawalColumns;
    // Pending rows come lowest id first, as a queue to work through; the full list comes highest
    // id first. Neither has a limit, unlike the per-user list.
    sql += pendingOnly ? " FROM withdrawals WHERE action = 'Pending' ORDER BY id" : " FROM withdrawals ORDER BY id DESC";
    return sqlite::AllRows<WithdrawalRecord>(db_->Prepare(sql), ReadWithdrawal);
}

// Both decisions apply to pending rows only. A rejection goes through CloseAndRefund, while an
// approval just updates the row.
Result<Outcome<WalletChange>> SqliteStorage::DecideWithdrawal(std::int64_t id, ReviewDecision decision,
                                                              std::string_view remark, UnixSeconds now) {
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    if (decision == ReviewDecision::Reject) {
        // No owner is given, since the operator may decide on any user's request.
        auto change = CloseAndRefund(id, std::nullopt, "Rejected", remark, now);
        if (!change) return Error{change.error()};
        if (change->accepted()) LUDO_TRY(tx.Commit());
        return change;
    }
    // Approval moves no coins: they left the balance when the request was made.
    {
        auto s = db_->Prepare(
            "UPDATE withdrawals SET action = 'Approved', action_on = ?1, approved_on = ?1, remark = ?2 "
            "WHERE id = ?3 AND action = 'Pending'");
        if (s) s->Bind(now, remark, id);
        LUDO_TRY(Run(std::move(s)));
    }
    // Read straight after the update, before LoadWithdrawal runs. Zero rows can mean an unknown id
    // or a row already closed, and the load here tells the two apart.
    if (db_->Changes() != 1) {
        auto row = LoadWithdrawal(id);
        if (!row) return Error{row.error()};
        return Outcome<WalletChange>::Refused(*row ? StorageRefusal::NotPending : StorageRefusal::NotFound);
    }
    auto row = LoadWithdrawal(id);
    if (!row) return Error{row.error()};
    // UserId was made by std::to_string in ReadWithdrawal, so stoll gets plain digits. The row
    // itself exists because the update above has just changed it.
    auto user = LoadUserById(std::stoll((*row)->UserId));
    if (!user) return Error{user.error()};
    if (!*user) return MakeError("storage: a withdrawal row names a missing user");
    LUDO_TRY(tx.Commit());
    return Outcome<WalletChange>::Accepted(WalletChange{std::move(**user), std::move(**row)});
}

// Supplies the checks, lock and transaction around AddGameResult, so the history row, the prize
// and its ledger row are kept together or not at all.
Result<void> SqliteStorage::RecordGameResult(const GameResultRecord& result) {
    auto id = ParseUserId(result.UserId);
    if (!id) return MakeError("storage: unknown user");
    // The sign check is made here and not in AddGameResult, so a direct caller of that method has
    // to ensure it.
    if (result.Win < 0 || result.Bet < 0) return MakeError("storage: negative amount in a game result");
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    LUDO_TRY(AddGameResult(*id, result));
    return tx.Commit();
}

// Needs the caller's transaction: the history row is inserted first, and a later failure must undo
// it. Bet is only recorded; no stake is taken from the balance here.
Result<void> SqliteStorage::AddGameResult(std::int64_t userId, const GameResultRecord& result) {
    {
        auto s = db_->Prepare(
            "INSERT INTO game_details(user_id, win_type, game, bet_paise, win_rank, win_paise, played_at, won_at) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
        if (s) s->Bind(userId, std::string(json::EnumName(result.WinType)), result.Game, result.Bet, result.WinRank,
                       result.Win, result.PlayedAt, result.WonAt);
        LUDO_TRY(Run(std::move(s)));
    }
    // Taken before Ledger inserts its own row, because the prize entry refers back to this
    // game_details row.
    auto rowId = db_->LastInsertRowId();
    // A result without a prize ends with the history row alone and touches no balance.
    if (result.Win > 0) {
        auto s = db_->Prepare("UPDATE users SET win_paise = win_paise + ? WHERE user_id = ?");
        if (s) s->Bind(result.Win, userId);
        LUDO_TRY(Run(std::move(s)));
        // Returned as an error, with the history row already inserted, so the caller must not
        // commit after it.
        if (db_->Changes() != 1) return MakeError("storage: unknown user");
        LUDO_TRY(Ledger(userId, CoinKind::Win, result.Win, "match prize", std::to_string(rowId), result.WonAt));
    }
    return {};
}

// The stake step for a caller that already has a transaction open: it neither locks nor commits.
// An empty optional covers both an unknown user and a balance that is too small, and nothing has
// been written in either case.
Result<std::optional<StakeSplit>> SqliteStorage::TakeStake(std::int64_t userId, Paise amount, std::string_view reason,
                                                          std::string_view ref, UnixSeconds now) {
    auto user = LoadUserById(userId);
    if (!user) return Error{user.error()};
    if (!*user) return std::optional<StakeSplit>{};
    auto split = SplitSpend(**user, amount);
    if (!split) return std::optional<StakeSplit>{};
    auto taken = TakeSplit(*db_, userId, *split);
    if (!taken) return Error{taken.error()};
    if (!*taken) return std::optional<StakeSplit>{};
    LUDO_TRY(Ledger(userId, CoinKind::Deposit, -split->deposit, reason, ref, now));
    LUDO_TRY(Ledger(userId, CoinKind::Bonus, -split->bonus, reason, ref, now));
    LUDO_TRY(Ledger(userId, CoinKind::Win, -split->win, reason, ref, now));
    // Hands back how the stake was divided, which the ledger rows otherwise hold only as separate
    // entries.
    return std::optional<StakeSplit>{StakeSplit{split->deposit, split->bonus, split->win}};
}

}  // namespace ludo::server
