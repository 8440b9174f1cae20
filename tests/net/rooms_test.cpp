// What the server manager sends for room operations, recorded by the TestBackEnd: the request
// maps (keys in order, texts only, roomOptions as JSON text with engine-JSON property values)
// and the connect-user actor. The replies and their effect on ActiveRoom and the callback slots
// are tested against the real server (real_rooms_test.cpp).
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

// Each test starts from a stored profile and a connected client. The join requests take the
// player's data from that stored profile, so the values set here come back in the assertions.
class Rooms : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        UserProfileModel profile;
        profile.UserId = "42";
        profile.UName = "Asha";
        // A non-empty PIN is needed here: the random join test expects an empty one in the room's
        // player properties, and with no PIN stored that check would pass without any blanking.
        profile.Pin = "123456";
        profile.GWon = "7";
        // A fatal failure here or in the connect step below ends SetUp, and GoogleTest then skips
        // the test body, so no test runs against a half-prepared client.
        ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
        StartClient();
        ASSERT_TRUE(ConnectClient());
    }

    // The last call of a hub method, as parsed JSON.
    json::Json LastRequest(const std::string& hubMethod) {
        auto calls = backEnd_->CallsOf(hubMethod);
        // No call and a text that does not parse both come back as null, so tests first wait for
        // the call to be recorded and only then read it.
        if (calls.empty()) return nullptr;
        auto parsed = json::Parse(calls.back().plain);
        return parsed ? *parsed : json::Json(nullptr);
    }

    // Gives the keys in the object's own order. Comparing the result with a vector therefore
    // checks order as well as presence: "lobby", "roomName", "Plugin" would fail if the object
    // were sorted by key.
    static std::vector<std::string> Keys(const json::Json& object) {
        std::vector<std::string> keys;
        for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
        return keys;
    }

    // The table has a room name although the random join must not send it, and QUICK as its mode,
    // which has to appear as the number 1 in the engine JSON.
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
    // The callbacks are left empty because only the outgoing request is examined.
    server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, {}, {}, true);
    ASSERT_TRUE(RunUntil([&] { return !backEnd_->CallsOf("JoinRoom").empty(); }));

    auto request = LastRequest("JoinRoom");
    EXPECT_EQ(Keys(request), (std::vector<std::string>{"lobby", "roomName", "Plugin", "IsPublicRoom", "roomOptions", "Method"}));
    EXPECT_EQ(request["lobby"], "ONLINE_CLASSIC_2_10");
    EXPECT_TRUE(request["roomName"].is_null());
    EXPECT_EQ(request["Plugin"], "LudoPlugin");
    // Flags and numbers travel as texts on this level: the last argument `true` becomes "True" and
    // the join mode becomes "2".
    EXPECT_EQ(request["IsPublicRoom"], "True");
    EXPECT_EQ(request["Method"], "2");
    ASSERT_TRUE(request["roomOptions"].is_string());  // a JSON text inside the JSON object
    auto options = json::Parse(request["roomOptions"].get<std::string>());
    ASSERT_TRUE(options.ok());
    EXPECT_EQ((*options)["MaxPlayers"], 2);
    EXPECT_EQ((*options)["PlayerTtl"], 120);
    EXPECT_EQ((*options)["EmptyRoomTtl"], 360);
    // TableInfo is a third layer of JSON: the request holds roomOptions as text, and that holds
    // the table as text again. Each layer needs its own parse.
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
}

// The cases run in the listed order on one connection, and the checks after the loop pick a call
// by its position, so adding or moving a case that uses JoinRoom shifts that index.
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
        // Three cases share the hub method JoinRoom. Counting before the send makes the wait end
        // on this case's call and not on an earlier one.
        const size_t before = backEnd_->CallsOf(c.hubMethod).size();
        c.send(*server_);
        ASSERT_TRUE(RunUntil([&] { return backEnd_->CallsOf(c.hubMethod).size() > before; })) << c.name;
        auto request = LastRequest(c.hubMethod);
        EXPECT_EQ(Keys(request), c.keys) << c.name;
        for (auto it = request.begin(); it != request.end(); ++it)
            EXPECT_TRUE(it->is_string() || it->is_null()) << c.name << ": " << it.key();
        // The first character is zero for an empty text, so the leave case skips this check; its
        // key list already shows that no "Method" is sent.
        if (*c.method) EXPECT_EQ(request["Method"], c.method) << c.name;
    }
    // Index 1 is the join by ids: create and join is call 0 and the switch is call 2, while rejoin
    // and leave go to other hub methods. This join is given no table, so its limits are 0 and its
    // room properties null, yet the player properties are still sent.
    auto byIds = json::Parse(backEnd_->CallsOf("JoinRoom")[1].plain);
    auto options = json::Parse((*byIds)["roomOptions"].get<std::string>());
    EXPECT_EQ((*options)["MaxPlayers"], 0);
    EXPECT_EQ((*options)["PlayerTtl"], 0);
    EXPECT_TRUE((*options)["CustomRoomProperties"].is_null());
    EXPECT_TRUE((*options)["PlayerProperties"].is_object());
}

TEST_F(Rooms, join_mode_join_sends_nothing_and_calls_nothing) {
    bool called = false;
    server_->JoinGame(OnlineTable(), GameJoinMode::Join, [&](const RoomInfo&) { called = true; },
                      [&](const RoomInfo&) { called = true; }, true);
    // Something that must not happen cannot be waited for, so the loop runs for a while to give a
    // wrong call or callback time to show up.
    RunFor(0.3);
    EXPECT_FALSE(called);
    EXPECT_TRUE(backEnd_->CallsOf("JoinRoom").empty());
}

TEST_F(Rooms, connect_user_sends_the_actor_of_the_user_and_this_device) {
    server_->ConnectUser("42", {}, {});
    ASSERT_TRUE(RunUntil([&] { return !backEnd_->CallsOf("ConnectUser").empty(); }));
    auto actor = json::FromJsonText<Actor>(backEnd_->CallsOf("ConnectUser").back().plain);
    ASSERT_TRUE(actor.ok());
    EXPECT_EQ(actor->UserId, "42");
    // The caller passes only the user id; the device id has to be filled in by the client itself.
    EXPECT_EQ(actor->DeviceId, ApplicationManager::GetDeviceId());
    EXPECT_EQ(actor->Lat, 0);
    EXPECT_EQ(actor->Long, 0);
}

}  // namespace
}  // namespace ludo::testing
