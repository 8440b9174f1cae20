// Room operations of the server manager against the `ludo-server` executable on loopback: the
// replies of joins (create, random, by ids), rejoin, switch and leave and their effect on
// ActiveRoom and the callback slots, connect user, and a chat between two players of a room.
#include "net/LEventController.h"
#include "tests/fixtures/HubTestClient.h"
#include "tests/net/LiveServerFixture.h"

namespace ludo::testing {
namespace {

// Starts every test with a signed-in user on a connection to the real server. Replies are not
// scripted here, so tests set up the state they need through CreateAndJoin.
class RealRooms : public LiveServer {
protected:
    RealRooms() : LiveServer(LiveMode::Binary) {}

    void SetUp() override {
        LiveServer::SetUp();
        // An ASSERT that fails in the base SetUp ends only that function. Without this check the
        // sign-up would run against a server that may not be there.
        if (HasFatalFailure()) return;
        auto profile = SignUp("9876500001");
        ASSERT_TRUE(profile.has_value()) << LastToast();
        user_ = *profile;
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

    // Joins (or makes) the table's room; the server's reply.
    std::optional<RoomInfo> CreateAndJoin(const TableInfoModel& table = OnlineTable()) {
        // Turns the callback style of JoinGame into a plain return value. A refusal is reported
        // here with the server's message; on a refusal or a wait that ran out the result is empty,
        // so callers check it before use.
        std::optional<RoomInfo> joined, failed;
        server_->JoinGame(table, GameJoinMode::CreateAndJoin, [&](const RoomInfo& r) { joined = r; },
                          [&](const RoomInfo& r) { failed = r; }, true);
        RunUntil([&] { return joined || failed; });
        EXPECT_FALSE(failed.has_value()) << failed->Msg;
        return joined;
    }

    UserProfileModel user_;
};

TEST_F(RealRooms, a_random_join_takes_the_room_the_server_answers_as_the_active_room) {
    // Makes the room first, so that the random join below has one to find in this lobby.
    auto made = CreateAndJoin();
    ASSERT_TRUE(made.has_value());
    std::optional<RoomInfo> joined;
    server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, [&](const RoomInfo& r) { joined = r; }, {}, true);
    ASSERT_TRUE(RunUntil([&] { return joined.has_value(); }));
    EXPECT_FALSE(joined->RoomId.empty());
    EXPECT_EQ(joined->RoomId, made->RoomId);  // the seat the user already holds in this lobby
    EXPECT_EQ(server_->ActiveRoom()->RoomId, joined->RoomId);
    EXPECT_EQ(server_->ActiveRoom()->LobbyId, joined->LobbyId);
}

TEST_F(RealRooms, a_failed_join_clears_the_previous_room_ids_before_its_callback_runs) {
    ASSERT_TRUE(CreateAndJoin().has_value());
    // Keeps hold of the record itself and not of its ids. The last check can then show that the
    // failed join emptied this record in place and did not swap in a new one.
    auto previous = server_->ActiveRoom();
    ASSERT_FALSE(previous->RoomId.empty());

    TableInfoModel empty = OnlineTable();
    empty.LobbyName = "ONLINE_CLASSIC_2_99";  // a lobby without rooms
    std::optional<RoomInfo> failed;
    // Starts with a text that cleared ids cannot produce, so a callback that never recorded
    // anything is not taken for a pass.
    std::string idsSeenInCallback = "unset";
    server_->JoinGame(empty, GameJoinMode::RandomJoin, {}, [&](const RoomInfo& r) {
        failed = r;
        // The ids are read inside the callback; reading them afterwards would not show whether
        // they were cleared before or after it ran.
        idsSeenInCallback = server_->ActiveRoom()->LobbyId + server_->ActiveRoom()->RoomId;
    }, true);
    ASSERT_TRUE(RunUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(failed->Msg, "No room found!");
    EXPECT_EQ(idsSeenInCallback, "");
    EXPECT_TRUE(previous->RoomId.empty());  // the same record the event channel holds
}

TEST_F(RealRooms, leaving_and_switching_clear_the_active_room_ids) {
    for (bool leave : {true, false}) {
        // Each round needs a fresh join, because the round before has emptied the ids that
        // SwitchRoom takes as arguments.
        ASSERT_TRUE(CreateAndJoin().has_value());
        bool answered = false;
        auto done = [&](const RoomInfo&) { answered = true; };
        if (leave) server_->LeaveRoom(done);
        else server_->SwitchRoom(server_->ActiveRoom()->LobbyId, server_->ActiveRoom()->RoomId, done);
        ASSERT_TRUE(RunUntil([&] { return answered; }));
        EXPECT_TRUE(server_->ActiveRoom()->RoomId.empty()) << (leave ? "leave" : "switch");
        EXPECT_TRUE(server_->ActiveRoom()->LobbyId.empty());
    }
}

TEST_F(RealRooms, a_second_room_operation_before_the_reply_takes_over_the_callback) {
    auto made = CreateAndJoin();
    ASSERT_TRUE(made.has_value());
    int first = 0, second = 0;
    server_->JoinGame(OnlineTable(), GameJoinMode::RandomJoin, [&](const RoomInfo&) { first++; }, {}, true);
    // Sent before the loop has run, so neither join has been answered yet. The manager keeps one
    // callback slot for both: the second call replaces the first callback, and both replies then
    // go to the second.
    server_->JoinGame(made->LobbyId, made->RoomId, "PRIVATE", "654321", "LudoPlugin", [&](const RoomInfo&) { second++; }, {});
    // Two replies to one callback give second == 2 and first == 0. Separate callbacks for each
    // request would give 1 and 1.
    ASSERT_TRUE(RunUntil([&] { return second == 2; }));
    // Gives a late extra reply the chance to spoil the exact counts below.
    RunFor(0.2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

TEST_F(RealRooms, connect_user_reports_the_servers_answer_for_the_signed_in_user_and_for_another) {
    struct Case {
        std::string userId;
        bool accepted;
    } cases[] = {{user_.UserId, true}, {user_.UserId + "0", false}, {user_.UserId, true}};
    for (const auto& c : cases) {
        int confirmed = 0, refused = 0;
        server_->ConnectUser(c.userId, [&] { confirmed++; }, [&] { refused++; });
        ASSERT_TRUE(RunUntil([&] { return confirmed + refused == 1; })) << c.userId;
        // The wait stops at the first answer; this short run would reveal a second callback for
        // the same call.
        RunFor(0.1);
        EXPECT_EQ(confirmed, c.accepted ? 1 : 0) << c.userId;
        EXPECT_EQ(refused, c.accepted ? 0 : 1) << c.userId;
    }
}

// A connection on which nobody signed in.
class FreshConnection : public LiveServer {
protected:
    // Uses the same server mode as RealRooms but not its SetUp, so no sign-up takes place.
    FreshConnection() : LiveServer(LiveMode::Binary) {}
};

TEST_F(FreshConnection, connecting_a_user_without_a_sign_in_on_this_connection_is_refused) {
    int confirmed = 0, refused = 0;
    server_->ConnectUser("1", [&] { confirmed++; }, [&] { refused++; });
    ASSERT_TRUE(RunUntil([&] { return confirmed + refused > 0; }));
    EXPECT_EQ(refused, 1);
}

TEST_F(RealRooms, a_rejoin_shows_its_loader_and_takes_the_seat_back) {
    auto made = CreateAndJoin();
    ASSERT_TRUE(made.has_value());
    // Clears any loader left from connecting, so the one seen below must come from the rejoin.
    dialogs_->HideLoader();
    std::optional<RoomInfo> rejoined;
    server_->ReJoinRoom(RoomInfo{"", made->LobbyId, made->RoomId}, [&](const RoomInfo& r) { rejoined = r; }, {});
    // Checked before the loop runs again, because the loader has to appear with the call itself
    // and not with the reply.
    EXPECT_TRUE(LoaderShows("Synchronizing game data"));
    ASSERT_TRUE(RunUntil([&] { return rejoined.has_value(); }));
    EXPECT_EQ(rejoined->RoomId, made->RoomId);
    EXPECT_EQ(server_->ActiveRoom()->RoomId, made->RoomId);
}

// Hears the chat of the room.
struct ChatSpy final : LGameEventHandler {
    std::vector<std::string> texts;
    void ShowChatMessage(const std::string& text) override { texts.push_back(text); }
};

TEST_F(RealRooms, a_chat_of_another_player_in_the_room_reaches_the_match_and_ours_reaches_that_player) {
    auto made = CreateAndJoin();
    ASSERT_TRUE(made.has_value());
    auto* channel = rt_->tree.Root()->CreateChild("LEventController")->AddBehaviour<LEventController>();
    ChatSpy spy;
    channel->SetHandler(&spy);
    channel->SetActiveRoom(server_->ActiveRoom());

    // The second player has a connection of its own and needs the server's key to exchange
    // encrypted messages with it.
    HubTestClient other(binary_->AesKey());
    ASSERT_TRUE(other.Connect(binary_->Port()).ok());
    // The sign-in comes first and on this same connection, because ConnectUser is refused without
    // one, as the FreshConnection test shows.
    auto otherUser = RegisterOnHub(other, binary_->DataDir(), "9876500002");
    ASSERT_TRUE(otherUser.ok()) << otherUser.error();
    ASSERT_TRUE(ConnectUserOnHub(other, otherUser->UserId));
    ASSERT_TRUE(other.InvokePlain("JoinRoom", R"({"LobbyId":")" + made->LobbyId + R"(","RoomId":")" + made->RoomId +
                                                  R"(","Method":"3"})"));
    auto seated = other.NextRecord<RoomInfo>("OnRoomJoined");
    ASSERT_TRUE(seated.has_value()) << binary_->Log();
    // Both players must sit in the same room, or the chat below would say nothing about delivery
    // within it.
    ASSERT_EQ(seated->RoomId, made->RoomId);

    // One text serves as the message sent and the message expected, so the comparison also covers
    // the order of the fields.
    const std::string chat = R"({"UserId":")" + otherUser->UserId + R"(","Message":"gg"})";
    ASSERT_TRUE(other.Broadcast(*seated, "ChatMessage", *json::Parse(chat)));
    ASSERT_TRUE(RunUntil([&] { return !spy.texts.empty(); }));
    EXPECT_EQ(spy.texts, (std::vector<std::string>{chat}));

    channel->SendMessage(ChatModel{user_.UserId, "Well played"});
    // The room hears every broadcast, the sender's own "gg" too.
    std::optional<json::Json> heard;
    ASSERT_TRUE(RunUntil([&] {
        if (heard) return true;  // the loop asks once more after it ends
        // Takes one broadcast per turn with a short wait, so that the app's own loop keeps running
        // and can send its message.
        auto call = other.Next("OnPublicBroadcast", 0.05);
        if (!call || !call->plain) return false;
        auto b = json::Parse(*call->plain);
        // The object checks come before the lookups, since Data may have another form. Broadcasts
        // with a different message are passed over and the wait goes on.
        if (b && b->is_object() && (*b)["Data"].is_object() && (*b)["Data"]["Message"] == "Well played") heard = *b;
        return heard.has_value();
    }));
    EXPECT_EQ((*heard)["Method"], "ChatMessage");
    EXPECT_EQ((*heard)["RoomId"], made->RoomId);
    EXPECT_EQ((*heard)["Data"]["UserId"], user_.UserId);
    // The spy is a local that ends with this function, while the channel belongs to the fixture's
    // tree, so it is detached first.
    channel->SetHandler(nullptr);
}

}  // namespace
}  // namespace ludo::testing
