// The RPC layer: every reply name of the catalogue reaches its handler and the caller's callback
// (by name, any letter case), refused replies become toasts (with the catalogue's exceptions),
// requests carry their data, and a sign-up and sign-in run against the real RPC service.
#include <cctype>

#include "app/Constant.h"
#include "core/wire/RpcCatalogue.h"
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

// Tests here mostly drive both ends: they ask through the controller, then push the reply as the
// server would. The stored user id and Guid are what the controller fills into requests, so the
// expected request data repeats "42" and "g-42".
class Rpc : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        UserProfileModel profile;
        profile.UserId = "42";
        profile.Guid = "g-42";
        ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
        StartClient();
        ASSERT_TRUE(ConnectClient());
    }

    // Requests get no answer from the server; the test pushes the replies itself.
    void SilenceServer() {
        // Called before the first request of a test, so that an answer from the service cannot
        // reach a callback ahead of the reply the test pushes. The sign-up test leaves it out
        // because it needs the real answers.
        backEnd_->SetRpcOverride([](const BaseDataModel&) { return RpcReply("", true, nullptr); });
    }

    // A failed assertion leaves only this helper, not the test that called it; that test carries
    // on to its own wait.
    void PushReply(const BaseDataModel& reply) { ASSERT_TRUE(backEnd_->PushEnvelope(reply)); }

    // The Data of the last request of that name.
    json::Json LastRequestData(const std::string& name) {
        // Later matches overwrite earlier ones, so the last request wins. Null means either that
        // no such request was sent or that it had null Data, so a caller that expects null must
        // first check that the request went out.
        json::Json data;
        for (auto& call : backEnd_->CallsOf("OnRequestEvent")) {
            auto envelope = EnvelopeFromJsonText(call.plain);
            if (envelope && envelope->Method == name) data = envelope->Data;
        }
        return data;
    }

    // The cast to unsigned char is required: std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    static std::string Upper(std::string_view name) {
        std::string out(name);
        for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    }
};

// The screen is loaded or about to be.
bool OnScreen(const std::string& name) {
    // A pending screen takes precedence over the active one. With "_Game" pending over an active
    // "_Login", only "_Game" counts; the active name is compared only when nothing is pending.
    auto& screens = ScreenManager::Current();
    return screens.PendingScreenName() == name || (screens.PendingScreenName().empty() && screens.ActiveScreenName() == name);
}

// How to ask for one RPC and how to see that its reply arrived.
struct RpcRow {
    std::string_view name;
    // JSON text, parsed when the reply is built; "null" gives a reply whose Data is JSON null.
    const char* data;  // reply Data
    // Callbacks set `seen` through a reference they keep after `ask` has returned, so the flag has
    // to be alive when the reply arrives.
    std::function<void(RpcController&, bool& seen)> ask;
    // When set, it is polled in place of `seen` and looks at stored preferences or the current
    // screen. The logout and banner rows ask for nothing at all: the pushed reply alone must have
    // the effect.
    std::function<bool()> sideEffect;  // for replies that call no callback
};

// Needs a row for each reply the catalogue marks as handled by the client; the test that walks the
// catalogue stops at a handled name without one. The order of the rows does not matter, since they
// are looked up by name.
std::vector<RpcRow> Rows() {
    using R = RpcController;
    // The generic parameter pack lets one helper fit callbacks of different signatures. The inner
    // lambda refers to the caller's bool, not to a local. Rows capture `flag` by value because it
    // is gone once this function returns.
    auto flag = [](bool& seen) { return [&seen](const auto&...) { seen = true; }; };
    return {
        {RPC::GAME_RULES, R"([{"GameMode":"CLASSIC","GameRules":"..."}])", [=](R& r, bool& s) { r.GetGameRules(flag(s)); }},
        {RPC::LEADER_BOARD_RULES, R"({"Msg":"rules"})", [=](R& r, bool& s) { r.GetLeaderboardRules(flag(s)); }},
        {RPC::CHECK_FOR_UPDATE, R"({"IsForcefulUpdate":true})", [=](R& r, bool& s) { r.CheckForUpdate({}, flag(s)); }},
        {RPC::PIN_CHANGE, R"({"Pin":"654321","MobNo":"9876543210","UserId":"42"})",
         [=](R& r, bool& s) { r.ChangePassword({"42", "123456", "654321"}, flag(s)); }},
        {RPC::GET_SHOP_PLAN, R"([{"Id":"1"}])", [=](R& r, bool& s) { r.GetShopPlan({{"UserId", "42"}}, flag(s)); }},
        {RPC::GET_CONTACT_US_DATA, R"({"BaseUrl":"http://contact.test/","IsActive":true})",
         [](R& r, bool&) { r.GetContactUsData(); },
         [] { return PreferenceManager::GetContactUsData().BaseUrl == "http://contact.test/"; }},
        {RPC::GET_ONLINE_PLAYERS, R"({"Classic":"3","OneGoti":"1"})",
         [](R& r, bool& s) {
             // This reply is announced through an event, so the listener goes in before the
             // request. Comparing a value with the pushed Data shows that the content arrived, not
             // merely that something fired.
             r.EventGetOnlinePlayers.AddListener([&s](const OnlinePlayers& p) { s = p.Classic == "3"; });
             r.GetOnlinePlayers();
         }},
        {RPC::GET_OTP, R"({"Otp":"","MobileNo":"9876543210"})", [=](R& r, bool& s) { r.GetOtp({}, flag(s)); }},
        {RPC::VALIDATE_REFERRAL, "null", [](R& r, bool& s) {
             // Here `seen` follows the status passed to the callback, so the row passes only if
             // the reply's true status is handed on.
             r.ValidateReferral("WELCOME", [&s](bool status, const std::string&) { s = status; });
         }},
        {RPC::REGISTER_USER, R"({"UserId":"42","IsActive":true})", [=](R& r, bool& s) { r.RegisterUser({}, flag(s)); }},
        {RPC::LOGIN_USER, R"({"UserId":"42","IsActive":true})", [=](R& r, bool& s) { r.LoginUser({}, flag(s), {}); }},
        {RPC::RETRIEVE_PIN, R"({"Pin":""})", [=](R& r, bool& s) { r.RetrievePin({"9876543210"}, flag(s)); }},
        {RPC::EDIT_PROFILE, R"({"UName":"Ravi"})", [](R& r, bool& s) {
             r.EventDelegateEditProfile.AddListener([&s](const EditProfileResModel& e) { s = e.UName == "Ravi"; });
             r.EditProfile({});
         }},
        {RPC::GET_USER_COIN_BALANCE, R"({"Coins":25})", [=](R& r, bool& s) { r.GetUserCoinBalance(flag(s)); }},
        {RPC::GET_ONLINE_GAME_BETLIST, R"([{"BetId":"1","BetAmt":10}])",
         [=](R& r, bool& s) { r.GetOnlineGameBetlist({"42", "ONLINE_CLASSIC", 2}, flag(s)); }},
        {RPC::CREATE_PVT_TABLE, R"({"TblId":"123456"})", [=](R& r, bool& s) { r.CreatePvtTable({}, flag(s)); }},
        {RPC::JOIN_PVT_TABLE, "{}", [=](R& r, bool& s) { r.JoinPvtTable({"42", "123456"}, flag(s)); }},
        {RPC::GET_PROFILE, R"({"UserId":"42","IsActive":true})", [=](R& r, bool& s) { r.GetUserData("42", flag(s)); }},
        {RPC::GIFT_LIST, R"([{"Id":"1","Name":"Cap"}])", [](R& r, bool&) { r.GetGiftList({}); },
         [] { return PreferenceManager::GetGiftList().value_or(std::vector<GiftModel>{}).size() == 1; }},
        {RPC::WITHDRAWAL_REQUEST, R"({"Coins":5})", [](R& r, bool& s) {
             // The withdrawal reply comes back through the claim-gift event as a coin balance; 5
             // is the value pushed in this row's Data.
             r.EventDelegateClaimGiftRes.AddListener([&s](const UserCoinBalanceResModel& b) { s = b.Coins == 5; });
             r.WithdrawGift({{"UserId", "42"}, {"ID", "1"}});
         }},
        {RPC::WITHDRAWAL_LIST, R"([{"Id":3}])", [=](R& r, bool& s) { r.GetWithdrawHistory(flag(s)); }},
        {RPC::GET_KYC_DATA, R"({"KycStatus":"Pending"})", [=](R& r, bool& s) { r.GetKycData(flag(s)); }},
        {RPC::CURRENT_GAME, R"({"RoomName":"123456","LobbyId":"L1","RoomId":"R1","MaxPlayer":2,"Bet":10})",
         [](R& r, bool&) { r.GetCurrentGame("42"); },
         [] { return OnScreen("_Game") && PreferenceManager::GetTableInfo()->gameType == GameType::PRIVATE; }},
        {RPC::GET_GAME_WIN_DETAILS, R"([{"Game":"Ludo"}])", [=](R& r, bool& s) { r.GetGameWinDetails(GameWinType::PRIVATE, flag(s)); }},
        {RPC::GET_NOTICE, R"({"Msg":"Hello"})", [=](R& r, bool& s) { r.GetNoticeData({}, flag(s)); }},
        {RPC::GET_WITHDRAW_OTP, R"({"Otp":""})", [=](R& r, bool& s) { r.GetWithdrawOtp(flag(s)); }},
        {RPC::WITHDRAW_AMOUNT, R"({"Coins":12.5})", [](R& r, bool& s) {
             // The listener gets the bare coin number, not a record; 12.5 also shows that the
             // fraction survives.
             r.EventWithdrawRequestResponse.AddListener([&s](double coins) { s = coins == 12.5; });
             r.WithdrawAmount({});
         }},
        {RPC::WITHDRAW_CANCEL, R"({"Id":3,"Action":"Cancelled"})", [=](R& r, bool& s) { r.CancelWithdraw({}, flag(s)); }},
        {RPC::GET_LEADERBOARD_LIST, R"({"Img":"","LeaderBoardData":[]})",
         [=](R& r, bool& s) { r.GetLeaderboardList({{"UserId", "42"}, {"Time", "CurrentMonth"}}, flag(s), {}); }},
        {RPC::LEADER_BOARD_PREVIOUS, R"([{"MonthYear":"May 2026","Players":[]}])",
         [=](R& r, bool& s) { r.GetLeaderboardList({{"UserId", "42"}, {"Time", "LastMonth"}}, {}, flag(s)); }},
        {RPC::LEADER_BOARD_WIN, R"({"Type":"Daily","LeaderBoardData":[]})",
         [=](R& r, bool& s) { r.GetLeaderboardWinList({{"UserId", "42"}, {"Time", "Daily"}}, flag(s)); }},
        {RPC::N_LOGOUT, "null", [](R&, bool&) {},
         [] { return OnScreen("_Login") && !PreferenceManager::GetUserProfile(); }},
        {RPC::BANNER_LIST, R"([{"Id":"1","Url":"u","Img":"i"}])", [](R&, bool&) {},
         [] { return PreferenceManager::GetBannerData().size() == 1; }},
        {RPC::PRIVATE_TABLE_GET, R"({"TblId":"123456"})", [=](R& r, bool& s) { r.GetPrivateGameInfo("123456", flag(s)); }},
        {RPC::GET_KYC_UPLOAD_TOKEN, R"({"Token":"t"})", [=](R& r, bool& s) { r.GetKycUploadToken(flag(s)); }},
    };
}

TEST(RpcCatalogueCoverage, the_controller_handles_exactly_the_reply_names_the_catalogue_says_it_handles) {
    // The comparison works both ways: a name marked as handled must be known to the controller,
    // and one marked as not handled must be unknown to it. No connection is needed, hence the
    // plain TEST without the fixture.
    for (const auto& entry : kRpcCatalogue)
        EXPECT_EQ(RpcController::HandlesReply(entry.Name), entry.ClientHandlesReply) << entry.Name;
}

TEST_F(Rpc, every_reply_of_the_catalogue_reaches_its_caller_by_name_whatever_its_letter_case) {
    SilenceServer();
    const auto rows = Rows();
    // The catalogue sets the order, and all replies go to the same client, so stored data and the
    // screen carry over from one reply to the next.
    for (const auto& entry : kRpcCatalogue) {
        if (!entry.ClientHandlesReply) continue;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const RpcRow& r) { return r.name == entry.Name; });
        ASSERT_NE(row, rows.end()) << "no test row for " << entry.Name;
        // A fresh flag for each entry, so that an earlier reply cannot make this one look
        // delivered.
        bool seen = false;
        row->ask(*rpc_, seen);
        // The name goes out in capitals, "loginuser" as "LOGINUSER", while the request was made
        // under the catalogue's spelling; the reply is found only if letter case is ignored.
        auto reply = RpcReply(Upper(entry.Name), true, *json::Parse(row->data), "ok");
        // Taken before the push, so that a ConnectUser call caused by this reply can be told from
        // those of earlier sign-ins.
        const size_t connects = backEnd_->CallsOf("ConnectUser").size();
        PushReply(reply);
        auto done = row->sideEffect ? row->sideEffect : std::function<bool()>([&] { return seen; });
        // A sign-in's callback waits for the server to confirm the user: confirm it, as the
        // real server does after a sign-in (real_server_test.cpp).
        auto connectSent = [&] { return backEnd_->CallsOf("ConnectUser").size() > connects; };
        // The result is deliberately not checked: this wait only finds out whether the reply
        // finished by itself or first needs a user confirmation. The verdict falls in the wait
        // after it.
        RunUntil([&] { return done() || connectSent(); }, 5);
        if (connectSent()) ASSERT_TRUE(backEnd_->PushRecord("OnConnectUser", LobbyInfo{}));
        EXPECT_TRUE(RunUntil(done, 5)) << entry.Name;
    }
}

TEST_F(Rpc, a_refused_reply_is_shown_as_a_toast_and_calls_nothing) {
    SilenceServer();
    struct Case {
        std::string_view name;
        std::function<void(RpcController&, bool&)> ask;
    } cases[] = {
        {RPC::GET_OTP, [](RpcController& r, bool& s) { r.GetOtp({}, [&s](const auto&) { s = true; }); }},
        {RPC::GET_PROFILE, [](RpcController& r, bool& s) { r.GetUserData("42", [&s](const auto&) { s = true; }); }},
        {RPC::WITHDRAWAL_LIST, [](RpcController& r, bool& s) { r.GetWithdrawHistory([&s](const auto&) { s = true; }); }},
        {RPC::CREATE_PVT_TABLE, [](RpcController& r, bool& s) { r.CreatePvtTable({}, [&s](const auto&) { s = true; }); }},
        {RPC::PIN_CHANGE, [](RpcController& r, bool& s) { r.ChangePassword({}, [&s](const auto&) { s = true; }); }},
        {RPC::GET_USER_COIN_BALANCE, [](RpcController& r, bool& s) { r.GetUserCoinBalance([&s](const auto&) { s = true; }); }},
    };
    for (const auto& c : cases) {
        bool called = false;
        c.ask(*rpc_, called);
        // The name makes each message unique, so a toast left from an earlier case cannot satisfy
        // the wait.
        const std::string message = "Refused: " + std::string(c.name);
        PushReply(RpcReply(std::string(c.name), false, *json::Parse("{}"), message));
        EXPECT_TRUE(RunUntil([&] { return SawToast(message); }, 5)) << c.name;
        // Checked only after the toast has appeared, when the refusal is known to have been
        // handled; any earlier, the flag would be false simply because nothing had arrived.
        EXPECT_FALSE(called) << c.name;
    }
}

TEST_F(Rpc, the_refusals_with_their_own_handling_follow_it) {
    SilenceServer();
    // validatereferral: the callback gets the status and the message, no toast.
    std::optional<std::pair<bool, std::string>> referral;
    // Status and message are stored as one optional pair, so the wait ends on the callback itself
    // even though the status is false.
    rpc_->ValidateReferral("NOPE", [&](bool status, const std::string& m) { referral = {status, m}; });
    PushReply(RpcReply("validatereferral", false, nullptr, "Invalid referral code!"));
    ASSERT_TRUE(RunUntil([&] { return referral.has_value(); }));
    EXPECT_EQ(*referral, std::make_pair(false, std::string("Invalid referral code!")));

    // loginuser: toast, then the failure callback.
    bool loginFailed = false;
    rpc_->LoginUser({}, {}, [&] { loginFailed = true; });
    PushReply(RpcReply("loginuser", false, nullptr, "Invalid Mobile No. or PIN!"));
    ASSERT_TRUE(RunUntil([&] { return loginFailed; }));
    // Checked without a wait, so the toast must already be there when the failure callback has
    // run; swapping the two in the controller could break this.
    EXPECT_TRUE(SawToast("Invalid Mobile No. or PIN!"));

    // registeruser: the saved credentials are cleared.
    ASSERT_TRUE(PreferenceManager::SaveLoginCred({"9876543210", "", "123456", "", ""}).ok());
    // The credentials saved just before give the refusal something to clear; otherwise the check
    // below would hold even if nothing were done.
    rpc_->RegisterUser({}, {});
    PushReply(RpcReply("registeruser", false, nullptr, "Already registered!"));
    ASSERT_TRUE(RunUntil([&] { return SawToast("Already registered!"); }));
    EXPECT_FALSE(PreferenceManager::GetLoginCred().has_value());

    // withdrawalrequest: the toast also on success.
    rpc_->WithdrawGift({});
    // The status is true here, and the message must still be shown, unlike for an ordinary
    // successful reply.
    PushReply(RpcReply("withdrawalrequest", true, *json::Parse(R"({"Coins":1})"), "Gift claimed!"));
    ASSERT_TRUE(RunUntil([&] { return SawToast("Gift claimed!"); }));

    // getcontactusdata, banner_list and currentgame without a message: nothing shown.
    const size_t before = toasts_.size();
    // Two of the refusals carry the message "refused" and must still stay silent; currentgame is
    // sent with an empty message, since that is the case in which it shows nothing.
    for (auto name : {RPC::GET_CONTACT_US_DATA, RPC::BANNER_LIST, RPC::CURRENT_GAME})
        PushReply(RpcReply(std::string(name), false, nullptr, name == RPC::CURRENT_GAME ? "" : "refused"));
    // The notice is pushed after the three refusals, so its callback marks the point where they
    // have been dealt with. This replaces a fixed delay before the toasts are counted.
    bool marker = false;
    rpc_->GetNoticeData({}, [&](const NoticeModel&) { marker = true; });
    PushReply(RpcReply("notice", true, *json::Parse(R"({"Msg":""})")));
    ASSERT_TRUE(RunUntil([&] { return marker; }));
    EXPECT_EQ(toasts_.size(), before);
}

TEST_F(Rpc, a_reply_that_does_not_fit_or_finds_a_failing_callback_is_dropped_and_later_replies_still_arrive) {
    SilenceServer();
    int calls = 0;
    // Registered once for all the replies below: the callback has to stay in place after a reply,
    // even after one during which it threw.
    rpc_->GetNoticeData({}, [&](const NoticeModel&) {
        // The count goes up before the throw. "one" makes it 1 and throws, "two" makes it 2, so
        // the wait below ends only if the exception did not stop later replies.
        if (++calls == 1) throw std::runtime_error("a screen that fails on its first reply");
    });
    PushReply(RpcReply("notice", true, *json::Parse(R"({"Msg":["not","text"]})")));  // does not fit
    PushReply(RpcReply("notice", true, nullptr));                                    // no data
    PushReply(RpcReply("", true, *json::Parse("{}")));                               // no name
    PushReply(RpcReply("nosuchrpc", true, *json::Parse("{}")));                      // unknown name
    PushReply(RpcReply("notice", true, *json::Parse(R"({"Msg":"one"})")));          // the callback throws
    PushReply(RpcReply("notice", true, *json::Parse(R"({"Msg":"two"})")));
    ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
    // Neither the unusable replies nor the exception may cost the connection.
    EXPECT_EQ(server_->GetConnectionState(), ConnectionState::Connected);
}

TEST_F(Rpc, requests_carry_their_data_with_the_stored_user_filled_in) {
    SilenceServer();
    struct Case {
        std::string_view name;
        std::function<void(RpcController&)> ask;
        // Compared with the dumped JSON as exact text, so key order and value types count too: the
        // numeric Id 17 has to leave as "17" in quotes.
        const char* data;
    } cases[] = {
        {RPC::GET_USER_COIN_BALANCE, [](RpcController& r) { r.GetUserCoinBalance({}); }, R"({"UserId":"42","Guid":"g-42"})"},
        {RPC::GET_GAME_WIN_DETAILS, [](RpcController& r) { r.GetGameWinDetails(GameWinType::FOUR_PLAYER, {}); },
         R"({"UserId":"42","WinType":"FOUR_PLAYER"})"},
        {RPC::WITHDRAW_CANCEL, [](RpcController& r) { WithdrawHistoryModel w; w.Id = 17; r.CancelWithdraw(w, {}); },
         R"({"UserId":"42","Id":"17"})"},
        {RPC::PRIVATE_TABLE_GET, [](RpcController& r) { r.GetPrivateGameInfo("555111", {}); }, R"({"UserId":"42","TblId":"555111"})"},
        {RPC::GET_CONTACT_US_DATA, [](RpcController& r) { r.GetContactUsData(); }, R"({"AppVer":"1.0","Platform":"Android"})"},
        {RPC::GET_ONLINE_PLAYERS, [](RpcController& r) { r.GetOnlinePlayers(); }, "null"},
        {RPC::EDIT_PROFILE, [](RpcController& r) { EditProfileReqModel e; e.UserId = "42"; e.UName = "Ravi"; r.EditProfile(e); },
         R"({"Guid":"g-42","UserId":"42","UName":"Ravi","CountryId":"","PPic":"","ReferredBy":"","MobNo":"","Otp":""})"},
    };
    for (const auto& c : cases) {
        c.ask(*rpc_);
        // Waits for the request's name and not for its Data, because the online players request
        // legitimately carries null.
        ASSERT_TRUE(RunUntil([&] {
            auto names = backEnd_->RpcNames();
            return std::find(names.begin(), names.end(), c.name) != names.end();
        })) << c.name;
        // The edit profile case sets no Guid, yet "g-42" is expected: the controller takes it from
        // the stored profile.
        EXPECT_EQ(json::Dump(LastRequestData(std::string(c.name))), c.data) << c.name;
    }
    // The device id given by the caller must not be sent; the client replaces it with its own.
    rpc_->LoginUser({"9876543210", "", "123456", "someone-elses-device", ""}, {}, {});
    // Waiting for non-null Data is enough here, because no earlier case in this test sends a
    // login.
    ASSERT_TRUE(RunUntil([&] { return !LastRequestData("loginuser").is_null(); }));
    EXPECT_EQ(LastRequestData("loginuser")["DeviceId"], ApplicationManager::GetDeviceId());
}

// What the client sends after a sign-up; the confirmation, the callbacks and the running game
// after a sign-in are tested against the real server (real_server_test.cpp).
TEST_F(Rpc, a_sign_up_with_the_real_service_stores_the_profile_connects_the_user_and_reports_the_device) {
    const std::string mobile = "9876543210";
    std::optional<OtpResModel> otp;
    rpc_->GetOtp({mobile, "Asha", "123456", "WELCOME", std::string("Reg")}, [&](const OtpResModel& o) { otp = o; });
    // On failure the last toast is printed, since a refusal by the service shows up there; the
    // check for an empty list keeps back() from being called on it.
    ASSERT_TRUE(RunUntil([&] { return otp.has_value(); })) << (toasts_.empty() ? "" : toasts_.back());
    RegisterReqModel registration;
    registration.MobNo = mobile;
    registration.Email = "asha@example.com";
    registration.UName = "Asha";
    registration.PIN = "123456";
    // The code is looked up in the back end by mobile number, so the OTP request above has to be
    // answered before this line.
    registration.Otp = backEnd_->Otp().Code(mobile);
    registration.DeviceId = ApplicationManager::GetDeviceId();
    registration.ReferralCode = "WELCOME";
    bool registered = false;
    rpc_->RegisterUser(registration, [&](const UserProfileModel&) { registered = true; });
    // Waits for the ConnectUser call and not for the sign-up callback, which is not going to run
    // in this test.
    ASSERT_TRUE(RunUntil([&] { return !backEnd_->CallsOf("ConnectUser").empty(); })) << (toasts_.empty() ? "" : toasts_.back());
    // Read without a further wait: the profile must already be stored when the user is connected,
    // and the actor below has to carry the same id.
    auto stored = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->UserId.empty());
    EXPECT_EQ(stored->userType, UserType::Registered);
    auto actor = json::FromJsonText<Actor>(backEnd_->CallsOf("ConnectUser").back().plain);
    ASSERT_TRUE(actor.ok());
    EXPECT_EQ(actor->UserId, stored->UserId);
    // The device report goes over HTTP and not through the hub, so it can arrive later than
    // ConnectUser and needs a wait of its own.
    ASSERT_TRUE(RunUntil([&] { return !backEnd_->HttpForms("/api/update-device-info").empty(); }));
    auto form = backEnd_->HttpForms("/api/update-device-info").back();
    // Guards the access to the first field below, which also fixes UserId as the first entry of
    // the form.
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(form[0], (std::pair<std::string, std::string>{"UserId", stored->UserId}));
    // Gives a callback that fires too early the time to do so before the flag is checked.
    RunFor(0.2);
    EXPECT_FALSE(registered);  // the screen goes on only once the server has confirmed the user
}

}  // namespace
}  // namespace ludo::testing
