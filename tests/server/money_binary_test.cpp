// Money through the real ludo-server on loopback: the simulated payment page, the provider's
// signed callback, racing withdrawals from several connections of one user, and the operator's
// `ludo-server admin` commands on the same data folder, ending with an audit.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <regex>
#include <thread>

#include "core/crypto/Base64.h"
#include "core/crypto/Hash.h"
#include "core/wire/HttpRecords.h"
#include "core/wire/RpcNames.h"
#include "core/wire/RpcWalletRecords.h"
#include "server/http/HttpPages.h"
#include "server/storage/SqliteStorage.h"
#include "tests/fixtures/HubTestClient.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/SuiteServer.h"
#include "tests/fixtures/LudoBot.h"

namespace ludo::testing {
namespace {

// Drives a ludo-server process through web forms, hub connections and its admin command line, and
// checks that a payment or claim counts once and that balances agree with the ledger. The
// MoneyBinary tests share one server and one data folder, so those that sign in use different
// mobile numbers and start from untouched balances. Ask and Balance go through a hub client,
// CreditWinnings writes straight to the store, and RunAdmin starts a second process on the same
// folder. One test leaves a balance altered, so tests that expect a balanced audit have to run
// before it. The match test at the end starts a server of its own.
constexpr const char* kSecret = "test-provider-secret";
// The length is given because the bytes contain zeros: built from the bare literal, the string
// would stop at the first zero, after four bytes instead of 22.
const std::string kJpeg = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9", 22);

struct AdminRun {
    // Stays -1 when the command could not be started or did not exit normally, so it cannot be
    // mistaken for one of the exit codes 0, 1 and 2 that the tests expect.
    int exitCode = -1;
    std::string output;
};

// `ludo-server admin WORDS --data-dir` of the server's folder: its exit code and output.
AdminRun RunAdmin(const LoopbackServer& server, const std::string& words) {
    // The folder is quoted for the shell, and 2>&1 merges error text into the same pipe, so output
    // holds both streams and a failing check can print the whole reason.
    const std::string command =
        LoopbackServer::BinaryPath() + " admin " + words + " --data-dir '" + server.DataDir().string() + "' 2>&1";
    AdminRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // The pipe is read to its end before pclose; a command with much output would otherwise block
    // on a full pipe. The byte count is passed to append because fread adds no terminating zero.
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be unpacked, and only
    // when the process ended by exiting. A process killed by a signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The server and its data folder outlive each single test here: what one test books is still in
// the database when the next one runs, and an audit looks at the users of all earlier tests as
// well.
class MoneyBinary : public SuiteServer<MoneyBinary> {
public:
    static void SetUpTestSuite() {
        LoopbackServerOptions options;
        // The callback secret is spliced into the JSON from kSecret, so the tests sign with the
        // same key the server checks against. It is not escaped, so it must contain no quote or
        // backslash.
        options.configJson = std::string(R"({"PinHashIterations": 1000, "Payments": {"CallbackSecret": ")") + kSecret + "\"}}";
        options.workers = 4;
        StartSharedServer(options);
    }

    // Sends one request and waits for the reply of the same name. An empty result means either
    // that sending failed or that no reply came, so callers test the optional first and Status
    // second.
    static std::optional<BaseDataModel> Ask(HubTestClient& client, std::string_view rpc, const json::Json& data) {
        if (!client.Rpc(rpc, data)) return std::nullopt;
        return client.NextReply(rpc);
    }
    // A missing or refused reply is recorded as a failure, but the function still returns a model,
    // so the calling test goes on and its own comparisons show which step was affected.
    static UserCoinBalanceResModel Balance(HubTestClient& client, const UserProfileModel& p) {
        auto reply = Ask(client, RPC::GET_USER_COIN_BALANCE, {{"UserId", p.UserId}, {"Guid", p.Guid}});
        EXPECT_TRUE(reply && reply->Status);
        return reply ? json::FromJson<UserCoinBalanceResModel>(reply->Data).value_or({}) : UserCoinBalanceResModel{};
    }

    // Coins a match would have paid, booked with their ledger row through the store (a second
    // writer on the server's file, as the operator's commands are).
    void CreditWinnings(const std::string& userId, server::Paise paise) {
        // The store is opened only for this call and closed on return. The amount is in paise, a
        // hundredth of the rupees that the wire models show: 50000 here appears as 500 coins.
        auto storage = server::SqliteStorage::Open(server_->DataDir().string(), {});
        ASSERT_TRUE(storage.ok()) << storage.error();
        auto done = (*storage)->CreditCoins(userId, server::CoinKind::Win, paise, "match prize");
        // Two things are checked: that the store worked at all, and that it accepted the booking.
        // A failed ASSERT leaves only this helper; the calling test carries on and fails later on
        // its balances.
        ASSERT_TRUE(done.ok() && done->accepted());
    }

    static AdminRun Admin(const std::string& words) { return RunAdmin(*server_, words); }

};

// Returns what lies between the first "before" and the next "after" that follows it, or an empty
// string if either is missing. For "x[ab]y" with "[" and "]", b moves from 1 to 2, e is 4, and two
// characters are taken: "ab".
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
    auto b = text.find(before);
    if (b == std::string::npos) return {};
    b += before.size();
    auto e = text.find(after, b);
    return e == std::string::npos ? std::string() : text.substr(b, e - b);
}

TEST_F(MoneyBinary, the_simulated_payment_page_credits_a_plan_once_per_payment) {
    auto [client, profile] = SignedIn("9876522001");
    // The shop's address: the plan's PaymentUrl followed by the user id.
    auto plans = Ask(*client, RPC::GET_SHOP_PLAN, {{"UserId", profile.UserId}});
    ASSERT_TRUE(plans && plans->Status);
    // The second entry of the list is used; the form below names it as plan 2 and the page calls
    // it Silver. The address is incomplete until the user id is appended.
    const std::string url = plans->Data[1]["PaymentUrl"].get<std::string>() + profile.UserId;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It has to hold before the base address is cut off by its length in the next step.
    ASSERT_EQ(url.rfind(server_->BaseUrl(), 0), 0u) << url;
    auto page = HttpGet(Port(), "/" + url.substr(server_->BaseUrl().size()));
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_NE(page.body.find("SIMULATED PAYMENT PAGE"), std::string::npos);
    EXPECT_NE(page.body.find("Silver"), std::string::npos);
    // The payment id comes out of the page's hidden form data, as a browser would send it. If the
    // page's markup changes, Between returns an empty string and the length check stops the test
    // here.
    const std::string paymentId = Between(page.body, "name=\"paymentid\" value=\"", "\"");
    ASSERT_EQ(paymentId.size(), 32u);

    const HttpFormFields pay = {{"plan", "2"}, {"userid", profile.UserId}, {"paymentid", paymentId}, {"pay", "Pay"}};
    // The identical form is posted twice with one payment id. The first adds 50 deposit and 5
    // bonus coins, the 55 in the message; the second must only report that the payment was
    // completed before.
    auto first = HttpPostForm(Port(), "/pay/", pay);
    EXPECT_NE(first.body.find("Payment successful! 55 coins were added."), std::string::npos) << first.body;
    auto second = HttpPostForm(Port(), "/pay/", pay);
    EXPECT_NE(second.body.find("completed before"), std::string::npos) << second.body;
    auto balance = Balance(*client, profile);
    EXPECT_EQ(balance.DepositeCoin, 50);
    EXPECT_EQ(balance.BonusCoin, 15);  // 10 welcome + 5 of the plan

    // Something that is not a page of ours changes nothing.
    for (const auto& bad : std::vector<HttpFormFields>{{{"plan", "9"}, {"userid", profile.UserId}, {"paymentid", "abcdef0123456789"}},
                                                        {{"plan", "2"}, {"userid", profile.UserId}, {"paymentid", "short"}},
                                                        {{"plan", "2"}, {"userid", "100x"}, {"paymentid", "abcdef0123456789"}}})
        EXPECT_NE(HttpPostForm(Port(), "/pay/", bad).status, 200);
    // The total is still 50 deposit + 15 bonus = 65, so the repeated form and the three refused
    // ones, which vary the plan, the payment id and the user id in turn, added nothing.
    EXPECT_EQ(Balance(*client, profile).Coins, 65);
}

TEST_F(MoneyBinary, a_providers_callback_is_taken_only_with_its_signature_and_once) {
    auto [client, profile] = SignedIn("9876522002");
    // Builds a callback for plan 3 and signs it with the given secret. The signature is made from
    // the same values that are sent, so a wrong amount still carries a valid signature and gets as
    // far as the amount check.
    auto callback = [&](std::string paymentId, std::string amount, std::string status, std::string secret) {
        HttpFormFields f = {{"PaymentId", paymentId}, {"UserId", profile.UserId}, {"PlanId", "3"}, {"Amount", amount},
                            {"Status", status}};
        // The text to sign comes from the server's own function, which fixes the order of the
        // fields. This test therefore checks how signatures are handled, not the layout of the
        // signed text.
        f.emplace_back("Signature", HmacSha256Hex(secret, server::PaymentSignedText(paymentId, profile.UserId, "3", amount, status)));
        auto reply = json::FromJsonText<RpcResponseModel>(HttpPostForm(Port(), "/api/payment/callback", f).body);
        EXPECT_TRUE(reply.ok());
        return reply.ok() ? *reply : RpcResponseModel{};
    };
    // These three calls fail at different points: signature, amount, status. They share one
    // payment id with the successful call below, which shows that a refused or failed notice does
    // not use up the id.
    EXPECT_EQ(callback("prov-000000001", "100", "success", "wrong-secret").Message, "Invalid signature.");
    EXPECT_EQ(callback("prov-000000001", "99", "success", kSecret).Message, "Amount and plan do not match.");
    EXPECT_EQ(callback("prov-000000001", "100", "failed", kSecret).Message, "Noted; nothing credited.");
    EXPECT_EQ(Balance(*client, profile).Coins, 10);
    auto done = callback("prov-000000001", "100", "success", kSecret);
    EXPECT_TRUE(done.Status);
    EXPECT_EQ(done.Message, "Credited.");
    EXPECT_EQ(callback("prov-000000001", "100", "success", kSecret).Message, "Already credited.");
    // 10 welcome coins plus 115 for plan 3. A second credit from the repeated callback would have
    // made it 240.
    EXPECT_EQ(Balance(*client, profile).Coins, 10 + 115);
}

TEST_F(MoneyBinary, withdrawals_and_claims_racing_from_several_connections_of_one_user_never_overdraw) {
    const std::string mobile = "9876522003";
    auto [first, profile] = SignedIn(mobile);
    // 500 rupees of winnings against six requests of 200: two fit, and the third would need 600.
    // That leaves 100 and fixes the outcome, whichever connections happen to come first.
    CreditWinnings(profile.UserId, 50000);
    constexpr int kConnections = 6;
    std::vector<std::unique_ptr<HubTestClient>> clients;
    for (int i = 0; i < kConnections; ++i) {
        auto c = std::make_unique<HubTestClient>();
        ASSERT_TRUE(c->Connect(Port()).ok());
        // Each connection signs in as the same user under its own device name and stays open in
        // clients, so all six are live when the race begins.
        auto signedIn = LoginOnHub(*c, server_->DataDir(), mobile, "race-" + std::to_string(i));
        ASSERT_TRUE(signedIn.ok()) << signedIn.error();
        clients.push_back(std::move(c));
    }
    // Every thread adds to one of these only when an answer arrives. A lost reply raises neither,
    // so the checks for 2 accepted and 4 refused also prove that all six were answered.
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> threads;
    for (auto& c : clients) {
        // The raw client pointer is copied into the thread, since the loop variable changes with
        // each round. The clients vector keeps the objects alive until the joins.
        threads.emplace_back([&, client = c.get()] {
            WithdrawAmountReqModel w{profile.UserId, profile.Guid, "UPI", "", "asha@okbank", "", "", "", "200", ""};
            if (!client->Rpc(RPC::WITHDRAW_AMOUNT, json::ToJson(w))) return;
            auto answer = client->NextReply(RPC::WITHDRAW_AMOUNT);
            if (answer && answer->Status) ++accepted;
            else if (answer) ++refused;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 2);
    EXPECT_EQ(refused.load(), kConnections - 2);
    auto balance = Balance(*first, profile);
    EXPECT_EQ(balance.WinCoin, 100);
    auto history = Ask(*first, RPC::WITHDRAWAL_LIST, {{"UserId", profile.UserId}});
    ASSERT_TRUE(history && history->Status);
    // The list must agree with the answers: two rows for the two accepted requests and none for
    // the four refused.
    EXPECT_EQ(history->Data.size(), 2u);

    // The same for one gift claimed from every connection at once: one claim stands.
    {
        auto storage = server::SqliteStorage::Open(server_->DataDir().string(), {});
        ASSERT_TRUE(storage.ok());
        // KYC is stored as approved and 5000 rupees are added, enough for ten gifts at 500.
        // Neither missing papers nor missing coins can then explain why only one claim succeeds.
        ASSERT_TRUE((*storage)->PutKyc({profile.UserId, "Ravi", "4 Hill Street", "p.jpg", "f.jpg", "b.jpg", "approved"}, 0).ok());
        ASSERT_TRUE((*storage)->CreditCoins(profile.UserId, server::CoinKind::Deposit, 500000, "test").ok());
    }
    // The counter and the thread list are used again for the second race; without the reset, the
    // two accepted withdrawals would still be counted.
    accepted = 0;
    threads.clear();
    for (auto& c : clients) {
        threads.emplace_back([&, client = c.get()] {
            if (!client->Rpc(RPC::WITHDRAWAL_REQUEST, {{"UserId", profile.UserId}, {"ID", "1"}})) return;
            auto answer = client->NextReply(RPC::WITHDRAWAL_REQUEST);
            if (answer && answer->Status) ++accepted;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 1);
    // 10 welcome + 5000 deposit + 100 winnings left - 500 for one gift = 4610. A second accepted
    // gift would show as 4110.
    EXPECT_EQ(Balance(*first, profile).Coins, 10 + 5000 + 100 - 500);
    auto audit = Admin("audit");
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
}

TEST_F(MoneyBinary, the_operator_reviews_kyc_and_withdrawals_and_the_audit_stays_balanced) {
    auto [client, profile] = SignedIn("9876522004");
    // 1000 rupees of winnings cover what follows: a gift of 500 and withdrawals of 200, 100 and
    // 150, together 950.
    CreditWinnings(profile.UserId, 100000);
    // KYC: submitted with the connection's token, listed with its private files, approved.
    auto token = Ask(*client, RPC::GET_KYC_UPLOAD_TOKEN, {{"UserId", profile.UserId}});
    ASSERT_TRUE(token && token->Status);
    HttpFormFields form = {{"UserId", profile.UserId}, {"Name", "Ravi Kumar"}, {"Address", "4 Hill Street, Mysuru"},
                           {"PanCard", Base64Encode(kJpeg)}, {"AdhaarCardFront", Base64Encode(kJpeg)},
                           {"AdhaarCardBack", Base64Encode(kJpeg)}, {"UploadToken", token->Data["Token"].get<std::string>()}};
    ASSERT_TRUE(json::FromJsonText<RpcResponseModel>(HttpPostForm(Port(), "/api/Kyc", form).body)->Status);
    auto list = Admin("kyc list");
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("user " + profile.UserId + "  pending"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("Ravi Kumar"), std::string::npos);
    EXPECT_NE(list.output.find((server_->DataDir() / "private" / "kyc").string()), std::string::npos) << list.output;
    // A well-formed command for a user with nothing to approve exits with 1; malformed commands
    // exit with 2, as the last test of this suite checks.
    EXPECT_EQ(Admin("kyc approve 1").exitCode, 1);
    auto approve = Admin("kyc approve " + profile.UserId);
    EXPECT_EQ(approve.exitCode, 0) << approve.output;
    EXPECT_EQ(Admin("kyc approve " + profile.UserId).exitCode, 1);  // no longer pending
    auto state = Ask(*client, RPC::GET_KYC_DATA, {{"UserId", profile.UserId}});
    ASSERT_TRUE(state && state->Status);
    EXPECT_EQ(state->Data["KycStatus"], "approved");

    // A gift, then two withdrawals: one rejected (coins back), one approved; one cancelled.
    auto gift = Ask(*client, RPC::WITHDRAWAL_REQUEST, {{"UserId", profile.UserId}, {"ID", "1"}});
    ASSERT_TRUE(gift && gift->Status) << gift->Message.value_or("");
    // Taken after the gift is paid for, so the final comparison concerns the three withdrawals
    // alone.
    const double afterGift = Balance(*client, profile).Coins;
    auto withdraw = [&](std::string amount) {
        WithdrawAmountReqModel w{profile.UserId, profile.Guid, "UPI", "", "ravi@upi", "", "", "", std::move(amount), ""};
        auto reply = Ask(*client, RPC::WITHDRAW_AMOUNT, json::ToJson(w));
        EXPECT_TRUE(reply && reply->Status);
    };
    withdraw("200");
    withdraw("100");
    withdraw("150");
    auto pending = Admin("withdrawals list");
    EXPECT_EQ(pending.exitCode, 0);
    // The gift row is matched with its user id, because the list may also hold pending requests
    // that earlier tests left in the shared folder.
    EXPECT_NE(pending.output.find("user " + profile.UserId + "  Gift  Pending  Rs. 500"), std::string::npos) << pending.output;
    // Only the 200 request can give this line: the amount to pay out is 5 less than the amount
    // requested.
    EXPECT_NE(pending.output.find("pay Rs. 195 to UPI ravi@upi"), std::string::npos) << pending.output;
    EXPECT_NE(pending.output.find("ship to: Ravi Kumar, 4 Hill Street, Mysuru"), std::string::npos) << pending.output;
    std::vector<std::string> withdrawalIds;
    std::string text = pending.output;
    // The pattern takes the request number from rows of this user marked Withdrawal, so the gift
    // row is left out. The text and the pattern are named variables because the iterator refers to
    // both while it runs.
    std::regex row("#([0-9]+)  user " + profile.UserId + "  Withdrawal");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        withdrawalIds.push_back((*it)[1]);
    ASSERT_EQ(withdrawalIds.size(), 3u);
    auto reject = Admin("withdrawals reject " + withdrawalIds[0] + " UPI id not found");
    EXPECT_EQ(reject.exitCode, 0) << reject.output;
    EXPECT_EQ(Admin("withdrawals approve " + withdrawalIds[1] + " paid by UPI").exitCode, 0);
    // An approved request counts as paid, so rejecting it afterwards must fail; otherwise the
    // coins would come back although the money had gone out.
    EXPECT_EQ(Admin("withdrawals reject " + withdrawalIds[1] + " too late").exitCode, 1);
    auto cancel = Ask(*client, RPC::WITHDRAW_CANCEL, {{"UserId", profile.UserId}, {"Id", withdrawalIds[2]}});
    ASSERT_TRUE(cancel && cancel->Status);
    // Of the 450 taken, 200 and 150 return through the rejection and the cancellation, and only
    // the approved 100 stays out. The 100 was requested second, so it is the middle entry whether
    // the list runs oldest or newest first.
    EXPECT_EQ(Balance(*client, profile).Coins, afterGift - 100);
    auto history = Ask(*client, RPC::WITHDRAWAL_LIST, {{"UserId", profile.UserId}});
    ASSERT_TRUE(history && history->Status);
    std::map<std::string, std::string> actions;
    // The history gives ids as numbers while the admin list gave text, so they are converted to
    // text to serve as keys for the lookups below.
    for (const auto& h : history->Data) actions[std::to_string(h["Id"].get<int>())] = h["Action"].get<std::string>();
    EXPECT_EQ(actions[withdrawalIds[0]], "Rejected");
    EXPECT_EQ(actions[withdrawalIds[1]], "Approved");
    EXPECT_EQ(actions[withdrawalIds[2]], "Cancelled");

    auto audit = Admin("audit");
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    EXPECT_NE(audit.output.find("no difference"), std::string::npos) << audit.output;
}

// googletest runs the tests of a suite in the order they are written unless told to shuffle, so
// the balanced audits above come first. The altered balance is not put back.
TEST_F(MoneyBinary, zz_the_audit_reports_a_balance_changed_behind_the_ledgers_back) {
    auto [client, profile] = SignedIn("9876522005");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server_->DataDir() / "ludo.db").c_str(), &db), SQLITE_OK);
    // The running server has the same database open, so a write may find it locked; the update
    // waits up to five seconds instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // Adds 99900 paise, or 999 rupees, without a ledger row. This user never paid anything in, so
    // the audit has to show 999 against a ledger sum of 0.
    const std::string sql = "UPDATE users SET deposit_paise = deposit_paise + 99900 WHERE user_id = " + profile.UserId;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto audit = Admin("audit");
    EXPECT_EQ(audit.exitCode, 1) << audit.output;
    EXPECT_NE(audit.output.find("difference: user " + profile.UserId + " deposit balance Rs. 999, ledger adds up to Rs. 0"),
              std::string::npos)
        << audit.output;
    // Exactly one difference is reported, so the many bookings of the earlier tests are still in
    // balance.
    EXPECT_NE(audit.output.find("1 difference"), std::string::npos);
}

TEST_F(MoneyBinary, admin_commands_that_do_not_fit_are_refused) {
    EXPECT_EQ(Admin("").exitCode, 2);
    EXPECT_EQ(Admin("audit extra").exitCode, 2);
    EXPECT_EQ(Admin("withdrawals reject 12").exitCode, 2);  // a reason is required
    EXPECT_EQ(Admin("withdrawals approve abc").exitCode, 2);
    EXPECT_EQ(Admin("kyc reject 100001").exitCode, 2);
    // RunAdmin would add the shared server's folder, so this command is put together by hand. The
    // words are valid and the folder is not, which gives exit code 1 instead of 2.
    const std::string missing = LoopbackServer::BinaryPath() + " admin audit --data-dir /nonexistent/ludo 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 1);
}

TEST(MoneyAfterMatch, a_refereed_match_leaves_every_balance_equal_to_its_ledger) {
    LoopbackServerOptions options;
    // Bots play without pauses; the welcome bonus pays the stake.
    options.configJson = R"({"PinHashIterations": 1000, "WelcomeBonus": 100, "Referee": {"PauseScale": 0}})";
    auto server = LoopbackServer::Start(options);
    ASSERT_TRUE(server.ok()) << server.error();
    std::vector<std::unique_ptr<LudoBot>> bots;
    // Two bots fill the two seats of the table. They sign up before either joins, so a failed
    // sign-up ends the test before a match has begun.
    for (const char* mobile : {"9876533001", "9876533002"})
        bots.push_back(std::make_unique<LudoBot>((*server)->Port(), (*server)->DataDir(), mobile));
    for (auto& bot : bots) ASSERT_TRUE(bot->SignUp().ok());
    for (auto& bot : bots) {
        ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_2_10", 2).ok());
        bot->Init();
    }
    // Each bot needs its own thread because a match moves on only when both answer their turns;
    // played one after the other, the first would wait for an opponent who does nothing.
    std::vector<std::thread> players;
    std::atomic<int> finished{0};
    for (auto& bot : bots)
        players.emplace_back([&, b = bot.get()] {
            if (b->Play().ok()) ++finished;
        });
    for (auto& t : players) t.join();
    // Required before the audit: with both bots finished, the match has reached its result and the
    // prize is part of what is checked.
    ASSERT_EQ(finished.load(), 2);
    // The stake went out and the prize came in, each with its ledger rows, whenever the audit looks.
    auto audit = RunAdmin(**server, "audit");
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    EXPECT_NE(audit.output.find("no difference"), std::string::npos) << audit.output;
}

}  // namespace
}  // namespace ludo::testing
