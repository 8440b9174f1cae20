// Coins move only as whole transactions: withdrawals, cancellations and gift claims.
#include <thread>

#include "tests/server_rpc/RpcFixture.h"

namespace ludo::server::test {
namespace {

// Gives each test a signed-in player with 510 rupees: 10 of bonus and 500 of winnings. The two
// kinds are kept apart because withdrawals draw on winnings alone, while gift claims may also
// spend the bonus.
class RpcWallet : public RpcFixture {
public:
    void SetUp() override {
        RpcFixture::SetUp();
        asha_ = Register("9876543210");  // 10 rupees of welcome bonus
        // Storage takes paise, so 50000 here is the 500 that Balance() reports as WinCoin.
        ASSERT_TRUE(storage_->CreditCoins(asha_.userId(), CoinKind::Win, 50000, "test").ok());  // 500 won
    }

    // The fields are filled by position: the empty ones belong to the Paytm and bank methods, and
    // the last is the OTP. A new field in the middle of the model would shift these values.
    WithdrawAmountReqModel Upi(std::string amount) {
        return {asha_.userId(), asha_.guid, "UPI", "", "asha@okbank", "", "", "", std::move(amount), ""};
    }
    // A reply that can't be parsed yields a default model, so the caller's comparison fails
    // instead of the helper crashing.
    UserCoinBalanceResModel Balance() {
        auto out = SendMap(asha_.ctx, RPC::GET_USER_COIN_BALANCE, {{"UserId", asha_.userId()}, {"Guid", asha_.guid}});
        EXPECT_TRUE(out.reply.Status) << Message(out);
        return json::FromJson<UserCoinBalanceResModel>(out.reply.Data).value_or({});
    }
    // Gives an empty list for an unreadable reply as well, so callers assert the size before they
    // index.
    std::vector<WithdrawHistoryModel> History() {
        auto out = SendMap(asha_.ctx, RPC::WITHDRAWAL_LIST, {{"UserId", asha_.userId()}});
        EXPECT_TRUE(out.reply.Status) << Message(out);
        return json::FromJson<std::vector<WithdrawHistoryModel>>(out.reply.Data).value_or({});
    }
    RpcOutcome Cancel(std::int32_t id) {
        return SendMap(asha_.ctx, RPC::WITHDRAW_CANCEL, {{"UserId", asha_.userId()}, {"Id", std::to_string(id)}});
    }

    Player asha_;
};

// Follows one request of 200 from 510 rupees: 310 are left in total and 300 of the winnings. The
// amount is taken at once, while the request is still pending, so it can't be spent twice.
TEST_F(RpcWallet, a_withdrawal_takes_the_winnings_and_a_cancel_gives_them_back_exactly_once) {
    auto out = SendRecord(asha_.ctx, RPC::WITHDRAW_AMOUNT, Upi("200"));
    ASSERT_TRUE(out.reply.Status) << Message(out);
    EXPECT_EQ(out.reply.Data["Coins"], 310.0);
    EXPECT_EQ(Balance().WinCoin, 300);
    auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Action, "Pending");
    EXPECT_EQ(history[0].Cost, "200");
    EXPECT_EQ(history[0].TxnType, "UPI");
    // The fee comes out of the payout and not on top: the balance drops by 200, of which 5 are fee
    // and 195 are paid.
    EXPECT_EQ(history[0].Remark, "Fee Rs. 5, payout Rs. 195");  // 2.5 % of 200
    EXPECT_EQ(history[0].ReqstdOn, "2024-06-01 00:00:00");

    auto cancel = Cancel(history[0].Id);
    ASSERT_TRUE(cancel.reply.Status) << Message(cancel);
    EXPECT_EQ(cancel.reply.Data["Action"], "Cancelled");
    EXPECT_EQ(Balance().WinCoin, 500);
    // A repeated cancel must not credit again; otherwise WinCoin would read 700 instead of 500.
    auto again = Cancel(history[0].Id);
    EXPECT_FALSE(again.reply.Status);
    EXPECT_EQ(Message(again), "This request can't be cancelled!");
    EXPECT_EQ(Balance().WinCoin, 500);
    EXPECT_EQ(Balance().Coins, 510);
}

TEST_F(RpcWallet, withdrawals_that_do_not_fit_are_refused_and_move_nothing) {
    struct Case {
        std::string name;
        WithdrawAmountReqModel request;
        std::string message;
    };
    // The helpers use 150, which lies within the limits and the winnings, so that only the field
    // under test can cause the refusal.
    auto bank = [&](std::string holder, std::string account, std::string ifsc) {
        return WithdrawAmountReqModel{asha_.userId(), asha_.guid, "BANK", "", "", holder, account, ifsc, "150", ""};
    };
    auto withType = [&](std::string type) {
        auto r = Upi("150");
        r.Type = type;
        return r;
    };
    auto paytm = [&](std::string number) {
        return WithdrawAmountReqModel{asha_.userId(), asha_.guid, "PAYTM", number, "", "", "", "", "150", ""};
    };
    // Where several rules are broken, the message shows which is checked first: 20000 exceeds the
    // winnings too, but the maximum is reported. 501 is refused although Coins is 510, because the
    // bonus can't be withdrawn. The bad IFSC has a 1 where the fifth character must be 0.
    const Case cases[] = {
        {"text amount", Upi("abc"), "Invalid amount!"},
        {"negative amount", Upi("-5"), "Invalid amount!"},
        {"zero", Upi("0"), "Invalid amount!"},
        {"finer than a paisa", Upi("150.123"), "Invalid amount!"},
        {"below the minimum", Upi("50"), "Min. withdrawal amount is 100"},
        {"above the maximum", Upi("20000"), "Max. withdrawal amount is 10000"},
        {"more than the winnings", Upi("501"), "Insufficient Withdrawable Balance!"},
        {"unknown method", withType("CASH"), "Invalid withdrawal method!"},
        {"UPI id without @", [&] { auto r = Upi("150"); r.Upi = "asha"; return r; }(), "Invalid UPI ID.!"},
        {"short Paytm number", paytm("12345"), "Invalid Paytm No.!"},
        {"bad IFSC", bank("Asha K", "123456789012", "SBIN1234567"), "Invalid IFSC code!"},
        {"letters in the account number", bank("Asha K", "12345ABC9012", "SBIN0001234"), "Invalid account number!"},
        {"a wrong OTP", [&] { auto r = Upi("150"); r.Otp = "0000"; return r; }(),
         "OTP not found or already used! Please request a new one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = SendRecord(asha_.ctx, RPC::WITHDRAW_AMOUNT, c.request);
        EXPECT_FALSE(out.reply.Status);
        EXPECT_EQ(Message(out), c.message);
    }
    // Checked once after all cases, so a single refused request that moved coins or left a history
    // entry shows up here.
    EXPECT_EQ(Balance().WinCoin, 500);
    EXPECT_TRUE(History().empty());
}

// Eight workers ask for 200 each from winnings of 500. Two fit, the other six must be refused, and
// 100 remain. A balance check separated from the deduction would let more through.
TEST_F(RpcWallet, concurrent_withdrawals_never_take_more_than_the_winnings) {
    constexpr int kThreads = 8;
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            // Copied inside the worker, since a request may change its context and sharing one
            // would be a data race.
            ConnectionContext ctx = asha_.ctx;  // each worker owns its context
            if (SendRecord(ctx, RPC::WITHDRAW_AMOUNT, Upi("200")).reply.Status) ++accepted;
        });
    }
    // All workers must have finished before the counter, balance and history are compared.
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 2);
    EXPECT_EQ(Balance().WinCoin, 100);
    EXPECT_EQ(History().size(), 2u);
}

TEST_F(RpcWallet, a_gift_claim_needs_approved_kyc_and_enough_coins_and_cancels_back_exactly) {
    auto claim = [&](std::string id) { return SendMap(asha_.ctx, RPC::WITHDRAWAL_REQUEST, {{"UserId", asha_.userId()}, {"ID", id}}); };
    // Gift 1 costs 500 and the player has 510, so the missing KYC is the only reason for this
    // refusal.
    auto out = claim("1");
    EXPECT_FALSE(out.reply.Status);
    EXPECT_EQ(Message(out), "Please complete your KYC first!");

    // Written straight to storage as already approved. Name and address given here return later as
    // the shipping detail of the claim.
    ASSERT_TRUE(storage_->PutKyc({asha_.userId(), "Asha", "1 Lake Road", "p", "f", "b", "Approved"}, now_).ok());
    out = claim("2");  // 1500 rupees
    EXPECT_FALSE(out.reply.Status);
    EXPECT_EQ(Message(out), "Insufficient Balance!");
    out = claim("99");
    EXPECT_EQ(Message(out), "Gift not found!");

    out = claim("1");  // 500 rupees: the 10 bonus first, then 490 of the winnings
    ASSERT_TRUE(out.reply.Status) << Message(out);
    auto balance = json::FromJson<UserCoinBalanceResModel>(out.reply.Data);
    ASSERT_TRUE(balance.ok());
    // What is left is 10 of the winnings: 510 minus 500, with the bonus at 0.
    EXPECT_EQ(balance->Coins, 10);
    EXPECT_EQ(balance->BonusCoin, 0);
    auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].TxnType, "Gift");
    EXPECT_EQ(history[0].ShippingDetail, "Asha, 1 Lake Road");

    ASSERT_TRUE(Cancel(history[0].Id).reply.Status);
    // The cancel must return each part to where it came from: 10 to the bonus and 490 to the
    // remaining 10 of the winnings. Crediting everything as winnings would give the right total
    // but a WinCoin of 510, turning bonus into withdrawable money.
    auto after = Balance();
    EXPECT_EQ(after.BonusCoin, 10);
    EXPECT_EQ(after.WinCoin, 500);
}

}  // namespace
}  // namespace ludo::server::test
