// The client against the whole back end as `ludo-server` runs it (ServerApp: RPC service, room
// service, HTTP API) on loopback: a sign-up that connects the user, a match's join (random,
// then create), the start-up check, and a connect-user without a sign-in.
#include <random>

#include "server/ServerApp.h"
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

class RealServer : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        server::ServerArguments arguments;
        arguments.DataDir = (temp_ / "real-server").string();
        auto port = server::ServerApp::FindFreePort("127.0.0.1");
        ASSERT_TRUE(port.ok()) << port.error();
        arguments.Port = *port;
        arguments.ListenAddress = "127.0.0.1";
        auto config = server::LoadServerConfigText("{}", arguments);
        ASSERT_TRUE(config.ok()) << config.error();
        config->PinHashIterations = 1000;
        server::ServerAppOptions options;
        options.ioThreads = 2;
        options.workerThreads = 2;
        options.log = [](std::string_view) {};
        auto otp = std::make_unique<RecordingOtpSender>();
        otp_ = otp.get();
        options.otpSender = std::move(otp);
        app_ = std::make_unique<server::ServerApp>(*config, std::move(options));
        auto started = app_->Start();
        ASSERT_TRUE(started.ok()) << started.error();
        settings_.ServerAddress = "127.0.0.1:" + std::to_string(*started);
        settings_.ControlPanelAddress = "http://127.0.0.1:" + std::to_string(*started);
        StartClient();
        ASSERT_TRUE(ConnectClient());
    }
    void TearDown() override {
        rt_.reset();
        if (app_) app_->Stop();
        app_.reset();
        NetFixture::TearDown();
    }

    std::string LastToast() const { return toasts_.empty() ? "" : toasts_.back(); }

    // Signs up a new user through the client's operations; the profile once the server has
    // confirmed the user of this connection.
    std::optional<UserProfileModel> SignUp(const std::string& mobile) {
        std::optional<OtpResModel> otp;
        rpc_->GetOtp({mobile, "Asha", "123456", "WELCOME", std::string("Reg")}, [&](const OtpResModel& o) { otp = o; });
        if (!RunUntil([&] { return otp.has_value(); })) return std::nullopt;
        RegisterReqModel registration;
        registration.MobNo = mobile;
        registration.Email = "asha@example.com";
        registration.UName = "Asha";
        registration.PIN = "123456";
        registration.Otp = otp_->Code(mobile);
        registration.DeviceId = ApplicationManager::GetDeviceId();
        registration.ReferralCode = "WELCOME";
        std::optional<UserProfileModel> profile;
        rpc_->RegisterUser(registration, [&](const UserProfileModel& p) { profile = p; });
        RunUntil([&] { return profile.has_value(); });
        return profile;
    }

    std::unique_ptr<server::ServerApp> app_;
    RecordingOtpSender* otp_ = nullptr;
};

TEST_F(RealServer, a_sign_up_connects_the_user_and_a_match_finds_or_makes_its_room) {
    auto profile = SignUp("9876543210");
    ASSERT_TRUE(profile.has_value()) << LastToast();
    EXPECT_TRUE(app_->IsSignedInOnline(profile->UserId));

    TableInfoModel table;
    table.LobbyName = "ONLINE_CLASSIC_2_0";
    table.RoomName = "ONLINE_CLASSIC_0";
    table.MaxPlayer = 2;
    std::optional<RoomInfo> joined, failed;
    server_->JoinGame(table, GameJoinMode::RandomJoin, [&](const RoomInfo& r) { joined = r; },
                      [&](const RoomInfo& r) { failed = r; }, true);
    ASSERT_TRUE(RunUntil([&] { return joined || failed; }));
    if (failed) {
        // No free room: the match makes one under a new name, as the online table does.
        table.RoomName = "room-" + std::to_string(std::random_device{}());
        failed.reset();
        server_->JoinGame(table, GameJoinMode::CreateAndJoin, [&](const RoomInfo& r) { joined = r; },
                          [&](const RoomInfo& r) { failed = r; }, true);
        ASSERT_TRUE(RunUntil([&] { return joined || failed; }));
    }
    ASSERT_TRUE(joined.has_value()) << failed->Msg;
    EXPECT_FALSE(server_->ActiveRoom()->RoomId.empty());
    EXPECT_EQ(server_->ActiveRoom()->RoomId, joined->RoomId);

    bool left = false;
    server_->LeaveRoom([&](const RoomInfo&) { left = true; });
    ASSERT_TRUE(RunUntil([&] { return left; }));
    EXPECT_TRUE(server_->ActiveRoom()->RoomId.empty());
}

TEST_F(RealServer, connecting_a_user_without_a_sign_in_on_this_connection_is_refused) {
    int confirmed = 0, refused = 0;
    server_->ConnectUser("1", [&] { confirmed++; }, [&] { refused++; });
    ASSERT_TRUE(RunUntil([&] { return confirmed + refused > 0; }));
    EXPECT_EQ(refused, 1);
}

TEST_F(RealServer, the_start_up_check_of_the_http_api_gives_the_start_up_record) {
    std::optional<std::optional<MaintenanceUpdateModel>> startup;
    std::optional<std::string> failure;
    rpc_->CheckForMaintenanceAndUpdateApi([&](const RpcResponseModel&, const auto& s) { startup = s; },
                                          [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(RunUntil([&] { return startup || failure; }));
    ASSERT_TRUE(startup.has_value()) << *failure;
    EXPECT_TRUE(startup->has_value());
}

TEST_F(RealServer, the_contact_data_and_the_stakes_of_a_lobby_arrive_by_name) {
    rpc_->GetContactUsData();
    ASSERT_TRUE(RunUntil([&] { return !PreferenceManager::GetContactUsData().BaseUrl.empty(); })) << LastToast();
    auto profile = SignUp("9876543211");
    ASSERT_TRUE(profile.has_value()) << LastToast();
    std::optional<std::vector<OnlineGameBetResModel>> bets;
    rpc_->GetOnlineGameBetlist({profile->UserId, "ONLINE_CLASSIC_2", 2},
                               [&](const std::vector<OnlineGameBetResModel>& b) { bets = b; });
    ASSERT_TRUE(RunUntil([&] { return bets.has_value(); })) << LastToast();
    EXPECT_FALSE(bets->empty());
}

}  // namespace
}  // namespace ludo::testing
