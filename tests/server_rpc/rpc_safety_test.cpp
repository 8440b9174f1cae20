// A connection acts only as its own signed-in user, and input that does not fit is refused
// without changing anything.
#include "tests/server_rpc/RpcFixture.h"

namespace ludo::server::test {
namespace {

using json::Json;

// Asha is the one who sends the requests and Ravi the one whose account they aim at, so Ravi gets
// winnings and a pending withdrawal that could be lost. The members are public because the payload
// lambdas reach them through a RpcSafety&.
class RpcSafety : public RpcFixture {
public:
    void SetUp() override {
        RpcFixture::SetUp();
        asha_ = Register("9876543210", "Asha", "dev-A");
        ravi_ = Register("9123456789", "Ravi", "dev-R");
        ASSERT_TRUE(storage_->CreditCoins(ravi_.userId(), CoinKind::Win, 50000, "test").ok());
        WithdrawAmountReqModel w{ravi_.userId(), ravi_.guid, "UPI", "", "ravi@bank", "", "", "", "100", ""};
        ASSERT_TRUE(SendRecord(ravi_.ctx, RPC::WITHDRAW_AMOUNT, w).reply.Status);
        // The snapshots are taken after the withdrawal, so they already hold its effect: Ravi's
        // winnings stand at 50000 - 10000 = 40000 paise. Taken earlier, they would make every
        // later comparison fail.
        raviBefore_ = User(ravi_.userId());
        ashaBefore_ = User(asha_.userId());
    }

    // Compares both accounts with the snapshots from SetUp, so a test that changes anything on
    // purpose can't end with this call.
    void ExpectUnchanged() {
        for (auto [before, id] : {std::pair{&raviBefore_, ravi_.userId()}, std::pair{&ashaBefore_, asha_.userId()}}) {
            UserRecord now = User(id);
            EXPECT_EQ(now.UName, before->UName);
            EXPECT_EQ(now.MobNo, before->MobNo);
            EXPECT_EQ(now.PinHash, before->PinHash);
            EXPECT_EQ(now.TotalCoins(), before->TotalCoins());
            // Winnings are compared as well as the total, because coins moved from winnings to
            // another kind would leave the total the same.
            EXPECT_EQ(now.WinCoins, before->WinCoins);
            EXPECT_EQ(now.CountryId, before->CountryId);
        }
        auto rows = storage_->ListWithdrawals(ravi_.userId());
        ASSERT_TRUE(rows.ok());
        // The single row, still pending, shows that no request was added for Ravi and that his own
        // was neither cancelled nor decided.
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ(rows->front().Action, "Pending");
    }

    // Takes the first row without a check, relying on the withdrawal that SetUp made.
    std::int64_t RaviWithdrawalId() { return storage_->ListWithdrawals(ravi_.userId())->front().Id; }

    Player asha_;
    Player ravi_;
    UserRecord raviBefore_;
    UserRecord ashaBefore_;
};

// Each request goes out on Asha's connection while its payload names Ravi's id, guid or
// withdrawal. The id in the payload must not decide on whose behalf the server acts.
TEST_F(RpcSafety, requests_naming_another_user_are_refused_and_change_nothing) {
    struct Case {
        std::string_view method;
        // Built when the case runs, since the ids and guids exist only after SetUp.
        std::function<Json(RpcSafety&)> payload;
        std::string message = "Unauthorized request!";
    };
    auto map = [](RpcMap m) { return json::ToJson(m); };
    const Case cases[] = {
        {RPC::EDIT_PROFILE,
         [](auto& t) { return json::ToJson(EditProfileReqModel{t.ravi_.guid, t.ravi_.userId(), "Hacked", "7", "", "", ""}); }},
        {RPC::EDIT_PROFILE,  // own id with someone else's account guid
         [](auto& t) { return json::ToJson(EditProfileReqModel{t.ravi_.guid, t.asha_.userId(), "Hacked", "7", "", "", ""}); }},
        {RPC::GET_USER_COIN_BALANCE, [&](auto& t) { return map({{"UserId", t.ravi_.userId()}, {"Guid", t.ravi_.guid}}); }},
        {RPC::PIN_CHANGE, [](auto& t) { return json::ToJson(ChangePinReqModel{t.ravi_.userId(), "123456", "000000"}); }},
        {RPC::WITHDRAW_AMOUNT,
         [](auto& t) {
             return json::ToJson(WithdrawAmountReqModel{t.ravi_.userId(), t.ravi_.guid, "UPI", "", "asha@bank", "", "", "",
                                                        "100", ""});
         }},
        {RPC::WITHDRAW_CANCEL,
         [&](auto& t) { return map({{"UserId", t.ravi_.userId()}, {"Id", std::to_string(t.RaviWithdrawalId())}}); }},
        // Own id, someone else's row: that row reads as missing.
        {RPC::WITHDRAW_CANCEL,
         [&](auto& t) { return map({{"UserId", t.asha_.userId()}, {"Id", std::to_string(t.RaviWithdrawalId())}}); },
         "Request not found!"},
        {RPC::GET_PROFILE, [&](auto& t) { return map({{"UserId", t.ravi_.userId()}}); }},
        {RPC::WITHDRAWAL_LIST, [&](auto& t) { return map({{"UserId", t.ravi_.userId()}}); }},
        {RPC::WITHDRAWAL_REQUEST, [&](auto& t) { return map({{"UserId", t.ravi_.userId()}, {"ID", "1"}}); }},
        {RPC::CREATE_PVT_TABLE,
         [](auto& t) { return json::ToJson(CreatePvtTblReqModel{t.ravi_.userId(), 10, 2, "Ludo", "Classic"}); }},
        {RPC::UPDATE_FCM_TOKEN,
         [&](auto& t) { return map({{"UserId", t.ravi_.userId()}, {"DeviceId", "x"}, {"DeviceToken", "y"}}); }},
        {RPC::GET_GAME_INFO, [&](auto& t) { return map({{"UserId", t.ravi_.userId()}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method));
        auto out = Send(asha_.ctx, c.method, c.payload(*this));
        EXPECT_FALSE(out.reply.Status);
        EXPECT_EQ(Message(out), c.message);
        // A refused request must not switch the connection to another user either, or the cases
        // after it would run under the wrong account.
        EXPECT_EQ(asha_.ctx.userId, ashaBefore_.UserId);
    }
    ExpectUnchanged();
}

TEST_F(RpcSafety, user_requests_before_a_sign_in_are_refused) {
    // A default-built context has no signed-in user. The same one serves all the cases, so a
    // request that signed it in by mistake would show up in the next ones.
    ConnectionContext stranger;
    const std::pair<std::string_view, RpcMap> cases[] = {
        {RPC::GET_PROFILE, {{"UserId", "100001"}}},
        {RPC::GET_USER_COIN_BALANCE, {{"UserId", "100001"}, {"Guid", ""}}},
        {RPC::WITHDRAWAL_LIST, {{"UserId", "100001"}}},
        {RPC::GET_SHOP_PLAN, {{"UserId", "100001"}}},
        {RPC::CURRENT_GAME, {{"UserId", "100001"}}},
        {RPC::GET_GAME_INFO, {}},
    };
    for (const auto& [method, data] : cases) {
        SCOPED_TRACE(std::string(method));
        auto out = SendMap(stranger, method, data);
        EXPECT_FALSE(out.reply.Status);
        // The missing sign-in is reported instead of "Unauthorized request!", so this check comes
        // before the one that compares user ids. GET_GAME_INFO shows that it applies even when the
        // payload names no user.
        EXPECT_EQ(Message(out), "Please login first!");
    }
}

TEST_F(RpcSafety, sql_like_text_is_stored_verbatim_and_harms_nothing) {
    // The text is 29 characters long, just inside the limit of 30 for a user name, so the length
    // check lets it through and it really reaches the database.
    const std::string name = "Robert'); DROP TABLE users;--";
    auto edit = SendRecord(asha_.ctx, RPC::EDIT_PROFILE,
                           EditProfileReqModel{asha_.guid, asha_.userId(), name, "", "", "", ""});
    ASSERT_TRUE(edit.reply.Status) << Message(edit);
    auto profile = SendMap(asha_.ctx, RPC::GET_PROFILE, {{"UserId", asha_.userId()}});
    ASSERT_TRUE(profile.reply.Status);
    // The name must come back character for character, with nothing escaped or cut off.
    EXPECT_EQ(profile.reply.Data["UName"], name);
    EXPECT_EQ(User(ravi_.userId()).UName, "Ravi");  // the users table is still there

    ConnectionContext stranger;
    // These fields are compared with stored values, so the whole text has to be taken as one value
    // that matches nothing. Were it spliced into a query, a condition such as '1'='1' would hold
    // for every row.
    const std::pair<std::string_view, Json> refused[] = {
        {RPC::VALIDATE_REFERRAL, json::ToJson(RpcMap{{"ReferralCode", "WELCOME' OR '1'='1"}})},
        {RPC::GET_OTP, json::ToJson(OtpReqModel{"9876543210' OR 1=1", "", "", "", std::string("Login")})},
        {RPC::LOGIN_USER, json::ToJson(LoginReqModel{"9876543210", "", "' OR ''='", "dev-A", ""})},
    };
    for (const auto& [method, data] : refused) {
        SCOPED_TRACE(std::string(method));
        EXPECT_FALSE(Send(stranger, method, data).reply.Status);
        // Matters most for the login case, where a refused reply must also leave the connection
        // without a user.
        EXPECT_FALSE(stranger.IsSignedIn());
    }
}

TEST_F(RpcSafety, payloads_of_the_wrong_kind_are_refused) {
    ConnectionContext stranger;
    // The cases cover a bare string, arrays, a number, a null, and objects whose field holds an
    // object or a list where text is expected.
    const std::pair<std::string_view, Json> cases[] = {
        {RPC::GET_OTP, Json("9876543210")},
        {RPC::GET_OTP, Json::array({1, 2})},
        {RPC::GET_OTP, Json(42)},
        {RPC::GET_OTP, Json::parse(R"({"MobNo": {"a": 1}})")},
        {RPC::LOGIN_USER, Json::parse(R"({"MobNo": ["9876543210"], "Pin": "1234"})")},
        {RPC::LOGIN_USER, Json()},
        {RPC::VALIDATE_REFERRAL, Json::parse(R"({"ReferralCode": {"$ne": ""}})")},
        {RPC::GET_PROFILE, Json::array({"100001"})},
    };
    for (const auto& [method, data] : cases) {
        // The payload is part of the trace because several cases share one method name.
        SCOPED_TRACE(std::string(method) + " " + data.dump());
        auto out = Send(stranger, method, data);
        EXPECT_FALSE(out.reply.Status);
        // The GET_PROFILE case comes from a connection without a user and still gets this message,
        // so the form of the payload is checked before the sign-in.
        EXPECT_EQ(Message(out), "Invalid request data!");
        EXPECT_FALSE(stranger.IsSignedIn());
    }
    // Only the refusal is checked here, not the message, since two things are wrong: "two" is not
    // a number and "x" is not Asha's id.
    auto table = Send(asha_.ctx, RPC::CREATE_PVT_TABLE, Json::parse(R"({"UserId": "x", "Players": "two"})"));
    EXPECT_FALSE(table.reply.Status);
    ExpectUnchanged();
}

TEST_F(RpcSafety, values_that_do_not_fit_are_refused_with_a_clear_message) {
    struct Case {
        std::string_view method;
        std::function<Json(RpcSafety&)> payload;
        std::string message;
    };
    // Each payload is otherwise in order, so that the intended check is the one that answers. Asha
    // has only the 10 rupee welcome bonus: a bet of 500 is too high for her, while the five-player
    // case bets 10, which she can pay. The GET_OTP cases marked "Login" need a registered number,
    // those with std::nullopt a new one.
    const Case cases[] = {
        {RPC::GET_OTP, [](auto&) { return json::ToJson(OtpReqModel{"12345", "", "", "", std::string("Login")}); },
         "Invalid Mobile No.!"},
        {RPC::GET_OTP, [](auto&) { return json::ToJson(OtpReqModel{"98765abcde", "", "", "", std::string("Login")}); },
         "Invalid Mobile No.!"},
        {RPC::GET_OTP, [](auto&) { return json::ToJson(OtpReqModel{"9000000000", "", "", "", std::string("Login")}); },
         "Mobile No. is not registered! Please register first."},
        {RPC::GET_OTP, [](auto&) { return json::ToJson(OtpReqModel{"9876543210", "Asha", "", "WELCOME", std::nullopt}); },
         "Mobile No. is already registered! Please login."},
        {RPC::GET_OTP,
         [](auto&) { return json::ToJson(OtpReqModel{"9000000000", std::string(31, 'a'), "123456", "WELCOME", std::nullopt}); },
         "Invalid user name! Use 1 to 30 characters."},
        {RPC::GET_OTP, [](auto&) { return json::ToJson(OtpReqModel{"9000000000", "Meera", "12", "WELCOME", std::nullopt}); },
         "Pin must be of 6 digits!"},
        {RPC::GET_OTP, [](auto&) { return json::ToJson(OtpReqModel{"9000000000", "Meera", "123456", "NOPE", std::nullopt}); },
         "Invalid referral code!"},
        {RPC::CREATE_PVT_TABLE,
         [](auto& t) { return json::ToJson(CreatePvtTblReqModel{t.asha_.userId(), 7, 2, "Ludo", "Classic"}); },
         "Invalid bet amount!"},
        {RPC::CREATE_PVT_TABLE,
         [](auto& t) { return json::ToJson(CreatePvtTblReqModel{t.asha_.userId(), 500, 2, "Ludo", "Classic"}); },
         "Insufficient coin to play game!"},
        {RPC::CREATE_PVT_TABLE,
         [](auto& t) { return json::ToJson(CreatePvtTblReqModel{t.asha_.userId(), 10, 5, "Ludo", "Classic"}); },
         "Invalid number of players!"},
        {RPC::PRIVATE_TABLE_GET,
         [](auto& t) { return json::ToJson(RpcMap{{"UserId", t.asha_.userId()}, {"TblId", "12ab"}}); }, "Invalid room code!"},
        {RPC::PRIVATE_TABLE_GET,
         [](auto& t) { return json::ToJson(RpcMap{{"UserId", t.asha_.userId()}, {"TblId", "999"}}); }, "Invalid room code!"},
        {RPC::GET_ONLINE_GAME_BETLIST,
         [](auto& t) { return json::ToJson(OnlineGameBetReqModel{t.asha_.userId(), "ONLINE_CLASSIC_3", 3}); },
         "Invalid lobby!"},
        {RPC::GET_ONLINE_GAME_BETLIST,
         [](auto& t) { return json::ToJson(OnlineGameBetReqModel{t.asha_.userId(), "ONLINE_CLASSIC_2", 4}); },
         "Invalid lobby!"},
        {RPC::EDIT_PROFILE,
         [](auto& t) { return json::ToJson(EditProfileReqModel{t.asha_.guid, t.asha_.userId(), "", "", "", "", "9123456789"}); },
         "Mobile No. is already registered with another account!"},
        {RPC::EDIT_PROFILE,
         [](auto& t) { return json::ToJson(EditProfileReqModel{t.asha_.guid, t.asha_.userId(), "", "", "x/../../y", "", ""}); },
         "Invalid picture!"},
        {"deleteeverything", [](auto&) { return Json::object(); }, "Unknown request \"deleteeverything\"!"},
        {"", [](auto&) { return Json::object(); }, "Unknown request!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method));
        auto out = Send(asha_.ctx, c.method, c.payload(*this));
        EXPECT_FALSE(out.reply.Status);
        EXPECT_EQ(Message(out), c.message);
        // The reply repeats the name it was sent, even one that is unknown or empty.
        EXPECT_EQ(out.reply.Method, c.method);
    }
    ExpectUnchanged();
}

TEST_F(RpcSafety, an_event_envelope_is_not_answered_as_an_rpc) {
    // Method and Data would make a valid profile request for Asha herself, so the EVENT type is
    // the only ground for refusing it.
    BaseDataModel event;
    event.Type = RequestType::EVENT;
    event.Method = std::string(RPC::GET_PROFILE);
    event.Data = json::ToJson(RpcMap{{"UserId", asha_.userId()}});
    // Handle is called directly because the test needs to set the envelope's type itself.
    auto out = service_->Handle(asha_.ctx, event);
    EXPECT_FALSE(out.reply.Status);
    // The refusal is itself an RPC reply; the type of the incoming envelope is not copied into it.
    EXPECT_EQ(out.reply.Type, RequestType::RPC);
}

}  // namespace
}  // namespace ludo::server::test
