// Room operations of the server manager against the hub: the request maps (keys in order, texts
// only, roomOptions as JSON text with engine-JSON property values), the replies and their
// effect on ActiveRoom, connect user, and the callback slots.
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

class Rooms : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        UserProfileModel profile;
        profile.UserId = "42";
        profile.UName = "Asha";
        profile.Pin = "123456";
        profile.GWon = "7";
        ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
        StartClient();
        ASSERT_TRUE(ConnectClient());
    }

    // The last call of a hub method, as parsed JSON.
    json::Json LastRequest(const std::string& hubMethod) {
        auto calls = backEnd_->CallsOf(hubMethod);
        if (calls.empty()) return nullptr;
        auto parsed = json::Parse(calls.back().plain);
        return parsed ? *parsed : json::Json(nullptr);
    }

    static std::vector<std::string> Keys(const json::Json& object) {
        std::vector<std::string> keys;
        for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
        return keys;
    }

    static TableInfoModel OnlineTable() {
        TableInfoModel table;
        table.LobbyName = "ONLINE_CLASSIC_2_10";
        table.RoomName = "ONLINE_CLASSIC_10";
        table.MaxPlayer = 2;
        table.gameMode = GameMode::QUICK;
        table.BetAmount = 10;
        return table;
    }
};

TEST_F(Rooms, a_random_join_sends_its_keys_in_order_with_no_room_name_and_the_options_as_json_text) {
    std::optional<RoomInfo> joined;
    server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, [&](const RoomInfo& r) { joined = r; }, {}, true);
    ASSERT_TRUE(RunUntil([&] { return joined.has_value(); }));

    auto request = LastRequest("JoinRoom");
    EXPECT_EQ(Keys(request), (std::vector<std::string>{"lobby", "roomName", "Plugin", "IsPublicRoom", "roomOptions", "Method"}));
    EXPECT_EQ(request["lobby"], "ONLINE_CLASSIC_2_10");
    EXPECT_TRUE(request["roomName"].is_null());
    EXPECT_EQ(request["Plugin"], "LudoPlugin");
    EXPECT_EQ(request["IsPublicRoom"], "True");
    EXPECT_EQ(request["Method"], "2");
    ASSERT_TRUE(request["roomOptions"].is_string());  // a JSON text inside the JSON object
    auto options = json::Parse(request["roomOptions"].get<std::string>());
    ASSERT_TRUE(options.ok());
    EXPECT_EQ((*options)["MaxPlayers"], 2);
    EXPECT_EQ((*options)["PlayerTtl"], 120);
    EXPECT_EQ((*options)["EmptyRoomTtl"], 360);
    auto tableText = (*options)["CustomRoomProperties"]["TableInfo"].get<std::string>();
    auto table = json::Parse(tableText);
    ASSERT_TRUE(table.ok());
    EXPECT_EQ((*table)["gameMode"], 1);  // engine JSON: enumerations as numbers
    auto profile = json::Parse((*options)["PlayerProperties"]["profile"].get<std::string>());
    ASSERT_TRUE(profile.ok());
    EXPECT_EQ((*profile)["UserId"], "42");
    EXPECT_EQ((*profile)["Pin"], "");  // the other players never see the PIN
    EXPECT_EQ((*profile)["userType"], 0);
    auto hud = json::Parse((*options)["PlayerProperties"]["HudData"].get<std::string>());
    ASSERT_TRUE(hud.ok());
    EXPECT_EQ((*hud)["GWon"], "7");

    EXPECT_EQ(server_->ActiveRoom()->RoomId, joined->RoomId);
    EXPECT_EQ(server_->ActiveRoom()->LobbyId, joined->LobbyId);
}

TEST_F(Rooms, every_room_request_carries_its_keys_in_order) {
    struct Case {
        const char* name;
        std::function<void(ServerManager&)> send;
        const char* hubMethod;
        std::vector<std::string> keys;
        const char* method;  // the "Method" key, "" when there is none
    } cases[] = {
        {"create and join",
         [](ServerManager& s) { s.JoinGame(OnlineTable(), GameJoinMode::CreateAndJoin, {}, {}, false); },
         "JoinRoom", {"lobby", "roomName", "Plugin", "IsPublicRoom", "roomOptions", "Method"}, "1"},
        {"join by ids", [](ServerManager& s) { s.JoinGame("L1", "R1", "PRIVATE", "123456", "LudoPlugin", {}, {}); },
         "JoinRoom", {"lobby", "roomName", "LobbyId", "RoomId", "Plugin", "roomOptions", "Method"}, "3"},
        {"rejoin", [](ServerManager& s) { s.ReJoinRoom(RoomInfo{"", "L1", "R1"}, {}, {}); }, "ReJoinRoom",
         {"LobbyId", "RoomId", "Method"}, "4"},
        {"switch", [](ServerManager& s) { s.SwitchRoom("L1", "R1", {}); }, "JoinRoom", {"LobbyId", "RoomId", "Method"}, "5"},
        {"leave", [](ServerManager& s) { s.LeaveRoom("L1", "R1", {}); }, "LeaveRoom", {"LobbyId", "RoomId"}, ""},
    };
    for (const auto& c : cases) {
        const size_t before = backEnd_->CallsOf(c.hubMethod).size();
        c.send(*server_);
        ASSERT_TRUE(RunUntil([&] { return backEnd_->CallsOf(c.hubMethod).size() > before; })) << c.name;
        auto request = LastRequest(c.hubMethod);
        EXPECT_EQ(Keys(request), c.keys) << c.name;
        for (auto it = request.begin(); it != request.end(); ++it)
            EXPECT_TRUE(it->is_string() || it->is_null()) << c.name << ": " << it.key();
        if (*c.method) EXPECT_EQ(request["Method"], c.method) << c.name;
    }
    auto byIds = json::Parse(backEnd_->CallsOf("JoinRoom")[1].plain);
    auto options = json::Parse((*byIds)["roomOptions"].get<std::string>());
    EXPECT_EQ((*options)["MaxPlayers"], 0);
    EXPECT_EQ((*options)["PlayerTtl"], 0);
    EXPECT_TRUE((*options)["CustomRoomProperties"].is_null());
    EXPECT_TRUE((*options)["PlayerProperties"].is_object());
}

TEST_F(Rooms, a_failed_join_clears_the_previous_room_ids_before_its_callback_runs) {
    bool joined = false;
    server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, [&](const RoomInfo&) { joined = true; }, {}, true);
    ASSERT_TRUE(RunUntil([&] { return joined; }));
    auto previous = server_->ActiveRoom();
    ASSERT_FALSE(previous->RoomId.empty());

    backEnd_->SetJoinFailure("Room is full!");
    std::optional<RoomInfo> failed;
    std::string idsSeenInCallback = "unset";
    server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, {}, [&](const RoomInfo& r) {
        failed = r;
        idsSeenInCallback = server_->ActiveRoom()->LobbyId + server_->ActiveRoom()->RoomId;
    }, true);
    ASSERT_TRUE(RunUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(failed->Msg, "Room is full!");
    EXPECT_EQ(idsSeenInCallback, "");
    EXPECT_TRUE(previous->RoomId.empty());  // the same record the event channel holds
}

TEST_F(Rooms, leaving_and_switching_clear_the_active_room_ids) {
    for (bool leave : {true, false}) {
        bool joined = false;
        server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, [&](const RoomInfo&) { joined = true; }, {}, true);
        ASSERT_TRUE(RunUntil([&] { return joined; }));
        bool answered = false;
        auto done = [&](const RoomInfo&) { answered = true; };
        if (leave) server_->LeaveRoom(done);
        else server_->SwitchRoom(server_->ActiveRoom()->LobbyId, server_->ActiveRoom()->RoomId, done);
        ASSERT_TRUE(RunUntil([&] { return answered; }));
        EXPECT_TRUE(server_->ActiveRoom()->RoomId.empty()) << (leave ? "leave" : "switch");
        EXPECT_TRUE(server_->ActiveRoom()->LobbyId.empty());
    }
}

TEST_F(Rooms, join_mode_join_sends_nothing_and_calls_nothing) {
    bool called = false;
    server_->JoinGame(OnlineTable(), GameJoinMode::Join, [&](const RoomInfo&) { called = true; },
                      [&](const RoomInfo&) { called = true; }, true);
    RunFor(0.3);
    EXPECT_FALSE(called);
    EXPECT_TRUE(backEnd_->CallsOf("JoinRoom").empty());
}

TEST_F(Rooms, a_second_room_operation_before_the_reply_takes_over_the_callback) {
    int first = 0, second = 0;
    server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, [&](const RoomInfo&) { first++; }, {}, true);
    server_->JoinGame("L9", "R9", "PRIVATE", "654321", "LudoPlugin", [&](const RoomInfo&) { second++; }, {});
    ASSERT_TRUE(RunUntil([&] { return second == 2; }));
    EXPECT_EQ(first, 0);
}

TEST_F(Rooms, connect_user_sends_the_actor_and_reports_the_servers_answer) {
    for (bool refuse : {false, true}) {
        backEnd_->SetRefuseConnectUser(refuse);
        int confirmed = 0, refused = 0;
        server_->ConnectUser("42", [&] { confirmed++; }, [&] { refused++; });
        ASSERT_TRUE(RunUntil([&] { return confirmed + refused == 1; }));
        EXPECT_EQ(confirmed, refuse ? 0 : 1);
        EXPECT_EQ(refused, refuse ? 1 : 0);
    }
    auto actor = json::FromJsonText<Actor>(backEnd_->CallsOf("ConnectUser").back().plain);
    ASSERT_TRUE(actor.ok());
    EXPECT_EQ(actor->UserId, "42");
    EXPECT_EQ(actor->DeviceId, ApplicationManager::GetDeviceId());
    EXPECT_EQ(actor->Lat, 0);
    EXPECT_EQ(actor->Long, 0);
}

}  // namespace
}  // namespace ludo::testing
