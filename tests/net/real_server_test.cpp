// The client against the whole back end as `ludo-server` runs it (ServerApp in this process: RPC
// service, room service, HTTP API) on loopback: a sign-up and a sign-in confirmed by the server,
// a match's join (random, then create), the start-up check, the contact data and the stakes.
#include <random>

#include "tests/net/LiveServerFixture.h"

namespace ludo::testing {
namespace {

class RealServer : public LiveServer {
protected:
    RealServer() : LiveServer(LiveMode::InProcess) {}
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

TEST_F(RealServer, a_sign_up_and_a_sign_in_run_their_callbacks_once_the_server_confirmed_the_user_and_the_sign_in_resumes_the_running_game) {
    const std::string mobile = "9876543212";
    auto registered = SignUp(mobile);
    ASSERT_TRUE(registered.has_value()) << LastToast();
    auto stored = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->UserId, registered->UserId);
    EXPECT_EQ(stored->userType, UserType::Registered);
    EXPECT_TRUE(app_->IsSignedInOnline(registered->UserId));  // the connect user was accepted

    // A match the user is seated in: after the sign-in is confirmed the client asks for it and
    // takes it as the table to play.
    TableInfoModel table;
    table.LobbyName = "ONLINE_CLASSIC_2_10";
    table.RoomName = "room-" + std::to_string(std::random_device{}());
    table.MaxPlayer = 2;
    table.BetAmount = 10;
    std::optional<RoomInfo> joined;
    server_->JoinGame(table, GameJoinMode::CreateAndJoin, [&](const RoomInfo& r) { joined = r; }, [](const RoomInfo&) {},
                      true);
    ASSERT_TRUE(RunUntil([&] { return joined.has_value(); }));
    ASSERT_TRUE(RunUntil([&] {
        auto stored = app_->GetStorage().GetCurrentGame(registered->UserId);
        return stored && *stored && (*stored)->RoomId == joined->RoomId;
    }));

    ASSERT_TRUE(GetOtp(mobile, {mobile, "", "", "", std::string("Login")})) << LastToast();
    std::optional<UserProfileModel> signedIn;
    rpc_->LoginUser({mobile, "", OtpOf(mobile), "", ""}, [&](const UserProfileModel& p) { signedIn = p; }, {});
    ASSERT_TRUE(RunUntil([&] { return signedIn.has_value(); })) << LastToast();
    EXPECT_EQ(signedIn->UserId, registered->UserId);
    ASSERT_TRUE(RunUntil([&] {
        auto table = PreferenceManager::GetTableInfo();
        return table && table->RoomId == joined->RoomId;
    })) << LastToast();
    EXPECT_EQ(PreferenceManager::GetTableInfo()->LobbyId, joined->LobbyId);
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
