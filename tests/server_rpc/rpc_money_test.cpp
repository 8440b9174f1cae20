// Coins that add up: withdrawal fees and checks, the operator's decisions, gift claims, paid
// plans and the audit that recomputes every balance from the ledger.
#include <sqlite3.h>

#include "tests/server_rpc/RpcFixture.h"

namespace ludo::server::test {
namespace {

// Storage and the ledger count in paise, 100 to the rupee, while requests carry rupees as text.
// Each test starts from 1000 paise of bonus and 50000 of winnings, and the expected totals below
// are worked out from these two numbers.
class RpcMoney : public RpcFixture {
public:
    void SetUp() override {
        RpcFixture::SetUp();
        asha_ = Register("9876543210");  // 10 rupees of welcome bonus
        ASSERT_TRUE(storage_->CreditCoins(asha_.userId(), CoinKind::Win, 50000, "test").ok());  // 500 won
    }

    // Fills in valid details for all the payout methods, so that only type and amount decide the
    // outcome, and a test overwrites the one field it wants wrong. Otp stays empty: withdrawals
    // here succeed without a code, but a wrong code is refused, as the "otp" case shows.
    WithdrawAmountReqModel Request(std::string type, std::string amount) {
        WithdrawAmountReqModel r{asha_.userId(), asha_.guid, std::move(type), "", "", "", "", "", std::move(amount), ""};
        r.PaytmNo = "9876543210";
        r.Upi = "asha@okbank";
        r.AccountHolderName = "Asha K";
        r.AccountNumber = "123456789012";
        r.IfscCode = "SBIN0001234";
        return r;
    }
    RpcOutcome Withdraw(const WithdrawAmountReqModel& r) { return SendRecord(asha_.ctx, RPC::WITHDRAW_AMOUNT, r); }
    // The newest request comes first, which the tests rely on when they take front() or index the
    // list. A failed read is recorded and gives an empty list, so front() needs a request to have
    // been made.
    std::vector<WithdrawalRecord> Rows() {
        auto rows = storage_->ListWithdrawals(asha_.userId());
        EXPECT_TRUE(rows.ok());
        return rows.ok() ? *rows : std::vector<WithdrawalRecord>{};
    }
    // The audit compares each balance with the sum of its ledger rows, and every mismatch is
    // reported as a failure of its own. The ASSERT leaves only this helper, so the calling test
    // goes on after it.
    void ExpectBalanced() {
        auto report = storage_->AuditBalances();
        ASSERT_TRUE(report.ok()) << report.error();
        for (const auto& d : report->Differences)
            ADD_FAILURE() << "user " << d.UserId << " " << CoinKindName(d.Kind) << ": balance " << d.Balance
                          << ", ledger " << d.Ledger;
    }

    // The sum of the ledger rows written for `reason`.
    Paise LedgerSum(const std::string& reason) {
        // Opens a second connection to the file that storage_ uses, to read the ledger rows
        // themselves and not what the storage class reports about them.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((dir_ / "ludo.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // TOTAL gives 0.0 where SUM would give NULL when no row matches, so an unused reason reads
        // as zero. It returns a floating-point number, hence the cast; whole paise stay exact in a
        // double up to 2^53.
        sqlite3_prepare_v2(db, "SELECT TOTAL(delta_paise) FROM coin_ledger WHERE reason = ?", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, reason.c_str(), -1, SQLITE_TRANSIENT);
        // An aggregate without GROUP BY yields one row even for an empty table, so -1 stands for a
        // query that failed.
        Paise sum = sqlite3_step(s) == SQLITE_ROW ? static_cast<Paise>(sqlite3_column_double(s, 0)) : -1;
        // The statement is finalised before the close, because sqlite3_close refuses to close a
        // connection that still has open statements.
        sqlite3_finalize(s);
        sqlite3_close(db);
        return sum;
    }

    Player asha_;
};

TEST_F(RpcMoney, the_fee_of_each_method_is_taken_with_the_amount_and_written_as_its_own_ledger_row) {
    // Defaults: UPI 2.5 %, Paytm 2 %, bank 10 rupees fixed.
    struct Case {
        std::string type, amount;
        Paise fee;
        std::string remark;
    };
    // The fee is worked out in paise and comes out of the requested amount. For 133.33 by UPI,
    // 13333 x 2.5 % is 333.325, rounded to 333, and 13333 - 333 leaves 13000, written as "130".
    // The remark drops trailing zeros, so 250 paise reads "2.5".
    const Case cases[] = {
        {"UPI", "200", 500, "Fee Rs. 5, payout Rs. 195"},
        {"UPI", "100", 250, "Fee Rs. 2.5, payout Rs. 97.5"},
        {"UPI", "133.33", 333, "Fee Rs. 3.33, payout Rs. 130"},  // 3.33325 rounds to the paisa
        {"PAYTM", "150", 300, "Fee Rs. 3, payout Rs. 147"},
        {"BANK", "100", 1000, "Fee Rs. 10, payout Rs. 90"},
    };
    // The five cases take 68333 paise together, more than the 50000 from SetUp, so the winnings
    // are doubled first.
    ASSERT_TRUE(storage_->CreditCoins(asha_.userId(), CoinKind::Win, 50000, "test").ok());
    Paise win = 100000, fees = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + c.amount);
        auto out = Withdraw(Request(c.type, c.amount));
        ASSERT_TRUE(out.reply.Status) << Message(out);
        // The row is copied because Rows() returns a temporary list; a reference into it would
        // dangle after this line.
        const auto row = Rows().front();
        EXPECT_EQ(row.Fee, c.fee);
        EXPECT_EQ(row.Remark, c.remark);
        // Amount already includes the fee, so the winnings fall by Amount alone and the fee is not
        // charged on top.
        win -= row.Amount;
        fees += row.Fee;
        EXPECT_EQ(User(asha_.userId()).WinCoins, win);
    }
    // Fees are stored as negative ledger rows. The five add up to 500 + 250 + 333 + 300 + 1000 =
    // 2383, so the sum must be -2383.
    EXPECT_EQ(LedgerSum("withdrawal fee"), -fees);
    ExpectBalanced();
}

TEST_F(RpcMoney, a_withdrawal_that_fails_several_checks_gets_the_first_ones_message) {
    // Each row fails its own check and every later one, so only the order picks the message.
    struct Case {
        std::string name, type, amount, upi, otp, message;
    };
    // Going down the table, each row mends what the row above was refused for: CASH becomes UPI,
    // "abc" becomes 50, then 20000, then 600, then the UPI id is valid, and at last 200 fits the
    // 500 rupees of winnings, leaving only the code wrong.
    const Case cases[] = {
        {"method", "CASH", "abc", "nobank", "1", "Invalid withdrawal method!"},
        {"amount", "UPI", "abc", "nobank", "1", "Invalid amount!"},
        {"minimum", "UPI", "50", "nobank", "1", "Min. withdrawal amount is 100"},
        {"maximum", "UPI", "20000", "nobank", "1", "Max. withdrawal amount is 10000"},
        {"payout details", "UPI", "600", "nobank", "1", "Invalid UPI ID.!"},
        {"winnings", "UPI", "600", "asha@okbank", "1", "Insufficient Withdrawable Balance!"},
        {"otp", "UPI", "200", "asha@okbank", "1", "OTP not found or already used! Please request a new one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Request(c.type, c.amount);
        r.Upi = c.upi;
        r.Otp = c.otp;
        auto out = Withdraw(r);
        EXPECT_FALSE(out.reply.Status);
        EXPECT_EQ(Message(out), c.message);
    }
    // A fixed fee that eats the whole amount comes between the details and the balance.
    config_.Withdrawal.WithdrawChargeBank = 150;
    auto out = Withdraw(Request("BANK", "150"));
    EXPECT_EQ(Message(out), "Amount is too small to cover the withdrawal fee!");
    EXPECT_EQ(User(asha_.userId()).WinCoins, 50000);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(RpcMoney, an_operator_rejection_gives_back_exactly_what_the_request_took_and_an_approval_keeps_it) {
    ASSERT_TRUE(Withdraw(Request("UPI", "200")).reply.Status);
    ASSERT_TRUE(Withdraw(Request("BANK", "150")).reply.Status);
    // Newest first: rows[0] is the bank request for 150 and rows[1] the UPI request for 200.
    // Together they took 35000 of the 50000 paise.
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(User(asha_.userId()).WinCoins, 15000);

    auto rejected = storage_->DecideWithdrawal(rows[1].Id, ReviewDecision::Reject, "Name does not match", now_);
    // ok() says that the storage call worked and accepted() that the decision was taken. A refusal
    // is still ok() and carries its reason in refusal.
    ASSERT_TRUE(rejected.ok() && rejected->accepted());
    EXPECT_EQ(rejected->value.Withdrawal.Action, "Rejected");
    EXPECT_EQ(rejected->value.Withdrawal.Remark, "Name does not match");
    // The full 20000 comes back, the fee included: 15000 + 20000 = 35000.
    EXPECT_EQ(User(asha_.userId()).WinCoins, 35000);
    // The time is shifted by 5 seconds so that ApprovedOn can be told apart from the time of the
    // request.
    auto approved = storage_->DecideWithdrawal(rows[0].Id, ReviewDecision::Approve, "Paid", now_ + 5);
    ASSERT_TRUE(approved.ok() && approved->accepted());
    EXPECT_EQ(approved->value.Withdrawal.ApprovedOn, now_ + 5);
    EXPECT_EQ(User(asha_.userId()).WinCoins, 35000);

    // Decided rows stay decided: no second refund, no cancel by the player.
    for (auto decision : {ReviewDecision::Reject, ReviewDecision::Approve}) {
        for (auto id : {rows[0].Id, rows[1].Id}) {
            auto again = storage_->DecideWithdrawal(id, decision, "again", now_);
            ASSERT_TRUE(again.ok());
            EXPECT_EQ(again->refusal, StorageRefusal::NotPending);
        }
    }
    auto missing = storage_->DecideWithdrawal(999, ReviewDecision::Reject, "x", now_);
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing->refusal, StorageRefusal::NotFound);
    auto cancel = SendMap(asha_.ctx, RPC::WITHDRAW_CANCEL, {{"UserId", asha_.userId()}, {"Id", std::to_string(rows[1].Id)}});
    EXPECT_EQ(Message(cancel), "This request can't be cancelled!");
    EXPECT_EQ(User(asha_.userId()).WinCoins, 35000);
    ExpectBalanced();
}

TEST_F(RpcMoney, a_gift_is_claimed_once_until_that_claim_is_cancelled_or_rejected) {
    ASSERT_TRUE(storage_->PutKyc({asha_.userId(), "Asha", "1 Lake Road", "p", "f", "b", "pending"}, now_).ok());
    ASSERT_TRUE(storage_->ReviewKyc(asha_.userId(), ReviewDecision::Approve, "", now_).ok());
    ASSERT_TRUE(storage_->CreditCoins(asha_.userId(), CoinKind::Deposit, 100000, "test").ok());
    // A gift claim lands in the same list as the money withdrawals, which is why Rows() and
    // DecideWithdrawal work on it below.
    auto claim = [&] { return SendMap(asha_.ctx, RPC::WITHDRAWAL_REQUEST, {{"UserId", asha_.userId()}, {"ID", "1"}}); };
    ASSERT_TRUE(claim().reply.Status);
    auto twice = claim();
    EXPECT_FALSE(twice.reply.Status);
    EXPECT_EQ(Message(twice), "You have already claimed this gift!");
    EXPECT_EQ(Rows().size(), 1u);

    auto rejected = storage_->DecideWithdrawal(Rows().front().Id, ReviewDecision::Reject, "Out of stock", now_);
    ASSERT_TRUE(rejected.ok() && rejected->accepted());
    // The total is back to bonus, winnings and deposit as they stood before the claim.
    // ExpectBalanced then compares each kind of coin with its ledger, which a total alone would
    // not show.
    EXPECT_EQ(User(asha_.userId()).TotalCoins(), 1000 + 50000 + 100000);
    EXPECT_TRUE(claim().reply.Status);  // free to claim again
    ExpectBalanced();
}

TEST_F(RpcMoney, kyc_review_decides_only_a_pending_record_and_the_flag_follows) {
    // Returns None for an accepted review. A failed call also returns None, but the EXPECT has
    // recorded it by then, so the test fails either way.
    auto review = [&](ReviewDecision d, std::string remark = "") {
        auto out = storage_->ReviewKyc(asha_.userId(), d, remark, now_);
        EXPECT_TRUE(out.ok());
        return out.ok() ? out->refusal : StorageRefusal::None;
    };
    EXPECT_EQ(review(ReviewDecision::Approve), StorageRefusal::NotFound);
    ASSERT_TRUE(storage_->PutKyc({asha_.userId(), "Asha", "1 Lake Road", "p", "f", "b", "pending"}, now_).ok());
    EXPECT_EQ(review(ReviewDecision::Reject, "Blurred PAN card"), StorageRefusal::None);
    auto record = storage_->GetKycForReview(asha_.userId());
    ASSERT_TRUE(record.ok() && record->has_value());
    EXPECT_EQ((*record)->Kyc.KycStatus, "rejected");
    EXPECT_EQ((*record)->Remark, "Blurred PAN card");
    EXPECT_FALSE(User(asha_.userId()).IsKYC);
    // A rejected record is no longer pending, so it can't be approved directly; the player has to
    // send the documents again first.
    EXPECT_EQ(review(ReviewDecision::Approve), StorageRefusal::NotPending);

    // Sent again: pending once more, without the old remark; then approved.
    ASSERT_TRUE(storage_->PutKyc({asha_.userId(), "Asha", "1 Lake Road", "p2", "f2", "b2", "pending"}, now_).ok());
    auto pending = storage_->ListKycForReview(true);
    ASSERT_TRUE(pending.ok());
    ASSERT_EQ(pending->size(), 1u);
    EXPECT_EQ(pending->front().Remark, "");
    EXPECT_EQ(review(ReviewDecision::Approve), StorageRefusal::None);
    EXPECT_TRUE(User(asha_.userId()).IsKYC);
    auto state = SendMap(asha_.ctx, RPC::GET_KYC_DATA, {{"UserId", asha_.userId()}});
    EXPECT_EQ(state.reply.Data["KycStatus"], "approved");
    EXPECT_EQ(state.reply.Data["PanCard"], "");  // the file name stays on the server
}

TEST_F(RpcMoney, a_payment_id_is_credited_once_price_to_deposit_and_the_rest_to_bonus) {
    // The price of 5000 goes to the deposit coins and the extra 500 to the bonus, where it joins
    // the 1000 of welcome bonus and makes 1500.
    PurchaseRecord purchase{"pay-0001-abcd", asha_.userId(), "2", 5000, 500, "simulated", now_};
    auto first = storage_->CreditPurchase(purchase);
    ASSERT_TRUE(first.ok() && first->accepted());
    EXPECT_EQ(first->value.DepositCoins, 5000);
    EXPECT_EQ(first->value.BonusCoins, 1500);
    auto second = storage_->CreditPurchase(purchase);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->refusal, StorageRefusal::AlreadyDone);
    // A fresh payment id keeps the duplicate check from answering first, so the unknown user is
    // the only reason left.
    purchase.PaymentId = "pay-0002-abcd";
    purchase.UserId = "999999";
    auto nobody = storage_->CreditPurchase(purchase);
    ASSERT_TRUE(nobody.ok());
    EXPECT_EQ(nobody->refusal, StorageRefusal::NotFound);
    EXPECT_EQ(User(asha_.userId()).TotalCoins(), 5000 + 1500 + 50000);
    ExpectBalanced();
}

TEST_F(RpcMoney, the_audit_finds_a_balance_changed_behind_the_ledgers_back) {
    ASSERT_TRUE(Withdraw(Request("UPI", "200")).reply.Status);
    ExpectBalanced();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "ludo.db").c_str(), &db), SQLITE_OK);
    // The UPDATE writes no ledger row, and SQLite commits it on its own before sqlite3_exec
    // returns, so the audit sees it. The winnings go from 30000 after the withdrawal to 100000,
    // while the ledger still adds up to 30000.
    ASSERT_EQ(sqlite3_exec(db, ("UPDATE users SET win_paise = win_paise + 70000 WHERE user_id = " + asha_.userId()).c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto report = storage_->AuditBalances();
    ASSERT_TRUE(report.ok()) << report.error();
    ASSERT_EQ(report->Differences.size(), 1u);
    const auto& d = report->Differences[0];
    EXPECT_EQ(d.UserId, asha_.userId());
    EXPECT_EQ(d.Kind, CoinKind::Win);
    EXPECT_EQ(d.Balance, 100000);
    EXPECT_EQ(d.Ledger, 30000);
}

}  // namespace
}  // namespace ludo::server::test
