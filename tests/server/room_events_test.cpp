// Events and broadcasts travel only inside the sender's own room, from its own user.
#include "core/wire/OnlineRecords.h"
#include "tests/server/RoomFixture.h"

namespace ludo::server::test {
namespace {

using M = HubClientMethod;

// 101 and 102 share room "one" and 103 sits alone in room "two", so a message that leaks across
// rooms shows up as an extra line for 103's connection.
class RoomEvents : public RoomFixture {
public:
    void SetUp() override {
        for (auto u : {"101", "102", "103"}) Connect(u);
        Create("101", "one");
        Create("102", "one");
        Create("103", "two");
        one_ = RoomOf("101");
        two_ = RoomOf("103");
        // Seating the players leaves messages and log lines behind; both are emptied here so that
        // a test sees just what its own calls cause.
        Take();
        log_->lines.clear();
    }

    // Who got which method, in order.
    std::vector<std::string> Receivers() {
        // Take() empties the queue, so a second call reports just what arrived since the first. A
        // test that also needs the payload calls Take() itself.
        std::vector<std::string> out;
        for (const auto& m : Take()) out.push_back(m.connectionId + " " + m.method);
        return out;
    }

    RoomInfo one_;
    RoomInfo two_;
};

TEST_F(RoomEvents, an_event_goes_to_the_players_of_the_senders_room_as_the_plugin_decides) {
    // With the relay left at its starting value the sender gets its own event back too. The log
    // line holds the user and the event code.
    ASSERT_TRUE(registry_->HandleEvent("c-101", Event(one_, 8, R"({"UserId":"101","DiceNumber":"6"})")).ok());
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"c-101 EventResponse", "c-102 EventResponse"}));
    EXPECT_EQ(log_->lines, (std::vector<std::string>{"event:101:8"}));

    // The relay value is the plug-in's answer for the events that follow. Others leaves out the
    // sender, so of the two seats just c-102 remains.
    log_->relay = EventRelay::Others;
    ASSERT_TRUE(registry_->HandleEvent("c-101", Event(one_, 8, R"({"UserId":"101"})")).ok());
    auto out = Take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].connectionId, "c-102");
    auto relayed = EnvelopeFromJsonText(out[0].json);
    ASSERT_TRUE(relayed.ok());
    EXPECT_EQ(relayed->Type, RequestType::EVENT);
    EXPECT_EQ(relayed->RoomId, one_.RoomId);
    EXPECT_EQ(relayed->Method, "8");

    log_->relay = EventRelay::None;
    // An ok result means that the event was accepted, not that anyone received it.
    ASSERT_TRUE(registry_->HandleEvent("c-101", Event(one_, 8, R"({"UserId":"101"})")).ok());
    EXPECT_TRUE(Take().empty());
}

TEST_F(RoomEvents, events_that_name_another_room_or_user_or_come_from_outside_are_refused) {
    struct Case {
        const char* name;
        std::string connection;
        ReceivedEnvelope event;
    };
    // The room id stays right, so the wrong lobby id alone must be enough for a refusal.
    RoomInfo wrongLobby = one_;
    wrongLobby.LobbyId = "elsewhere";
    ReceivedEnvelope notANumber = Event(one_, 8, "{}");
    notANumber.Method = "eight";
    // The next test shows that "{}" is accepted, so UserId may be missing, but one that is present
    // must be text and match the sender. The row with the bare number 102 keeps a wrongly typed id
    // from passing as a missing one.
    const Case cases[] = {
        {"into another room", "c-101", Event(two_, 8, R"({"UserId":"101"})")},
        {"with another lobby id", "c-101", Event(wrongLobby, 8, R"({"UserId":"101"})")},
        {"naming another user", "c-101", Event(one_, 8, R"({"UserId":"102"})")},
        {"with a UserId that is no text", "c-101", Event(one_, 8, R"({"UserId":102})")},
        {"with a code that is no number", "c-101", notANumber},
        {"from a connection that announced no user", "c-999", Event(one_, 8, "{}")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(registry_->HandleEvent(c.connection, c.event).ok()) << c.name;
        EXPECT_TRUE(Take().empty()) << c.name;
    }
    // Refusal comes before the plug-in: none of these events reached its log.
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(RoomEvents, a_dropped_player_neither_sends_nor_receives_events_until_it_rejoins) {
    registry_->ConnectionEnded("c-102");
    // Announcing the user again does not revive the seat. Until ReJoinRoom the new connection is
    // refused, and the event from 101 passes it by.
    Connect("102");
    EXPECT_FALSE(registry_->HandleEvent("c-102", Event(one_, 8, "{}")).ok());
    ASSERT_TRUE(registry_->HandleEvent("c-101", Event(one_, 8, "{}")).ok());
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"c-101 EventResponse"}));

    Request("102", RoomHubMethod::ReJoinRoom, ReJoinRoomRequest(one_.LobbyId, one_.RoomId));
    Take();
    ASSERT_TRUE(registry_->HandleEvent("c-101", Event(one_, 8, "{}")).ok());
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"c-101 EventResponse", "c-102 EventResponse"}));
}

TEST_F(RoomEvents, the_latest_connect_user_of_a_user_takes_over_and_the_older_connection_loses_its_say) {
    registry_->ConnectUser("c-101-b", "101", Actor{"101", "", 0, 0, "dev-101"});
    Take();
    // The older connection has not ended yet, but it lost its say when the newer one announced the
    // user. The newer one needs no rejoin.
    EXPECT_FALSE(registry_->HandleEvent("c-101", Event(one_, 8, "{}")).ok());
    ASSERT_TRUE(registry_->HandleEvent("c-101-b", Event(one_, 8, "{}")).ok());
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"c-101-b EventResponse", "c-102 EventResponse"}));
    // The old connection ending later does not drop the seat.
    registry_->ConnectionEnded("c-101");
    // An ending counts for the connection, not for the user: the seat now belongs to c-101-b, so
    // it stays Connected.
    EXPECT_TRUE(registry_->FindRoom(one_.RoomId)->FindPlayer("101")->Connected);
}

TEST_F(RoomEvents, chat_and_emoji_broadcasts_reach_every_player_of_the_room_and_only_from_their_sender) {
    auto broadcast = [](const RoomInfo& room, std::string method, std::string data) {
        ReceivedBroadcast b;
        b.RoomId = room.RoomId;
        b.LobbyId = room.LobbyId;
        b.Method = std::move(method);
        b.DataText = std::move(data);
        return b;
    };
    ASSERT_TRUE(registry_->HandleBroadcast("c-102", broadcast(one_, "ChatMessage", R"({"UserId":"102","Message":"hi"})")).ok());
    auto out = Take();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].connectionId, "c-101");
    EXPECT_EQ(out[1].connectionId, "c-102");
    EXPECT_EQ(out[0].method, M::OnPublicBroadcast);
    auto relayed = BroadcastFromJsonText(out[0].json);
    ASSERT_TRUE(relayed.ok());
    EXPECT_EQ(relayed->RoomId, one_.RoomId);
    EXPECT_EQ(ReadData<ChatModel>(*relayed)->Message, "hi");

    // ToUserId does not narrow the delivery: both seats get the emoji. The sender is checked
    // through FromUserId here, not UserId.
    ASSERT_TRUE(registry_->HandleBroadcast(
                    "c-101", broadcast(one_, "SendEmoji", R"({"FromUserId":"101","ToUserId":"102","ToUserPosition":2,"emojiType":"Tea"})"))
                    .ok());
    EXPECT_EQ(Take().size(), 2u);

    // All of these are sent from c-102: two name 101 as the sender, one aims at room "two", one
    // has an unknown method, and one carries an array instead of an object.
    const ReceivedBroadcast refused[] = {
        broadcast(one_, "ChatMessage", R"({"UserId":"101","Message":"in 102's name"})"),
        broadcast(one_, "SendEmoji", R"({"FromUserId":"101","emojiType":"Tea"})"),
        broadcast(two_, "ChatMessage", R"({"UserId":"102","Message":"into the other room"})"),
        broadcast(one_, "Shout", R"({"UserId":"102"})"),
        broadcast(one_, "ChatMessage", R"([1,2])"),
    };
    for (const auto& b : refused) {
        EXPECT_FALSE(registry_->HandleBroadcast("c-102", b).ok()) << b.Method << " " << b.DataText;
        EXPECT_TRUE(Take().empty());
    }
}

TEST_F(RoomEvents, the_counts_follow_seats_by_game_mode_and_waiting_players_by_lobby) {
    // Two seats in "one" plus one in "two" make 3, given as text.
    EXPECT_EQ(registry_->Counts().Classic, "3");
    EXPECT_EQ(registry_->Counts().OneGoti, "0");
    // Room "two" has one player and a free seat; room "one" is full.
    EXPECT_EQ(registry_->WaitingAt("ONLINE_CLASSIC_2_10"), 1);
    EXPECT_EQ(registry_->WaitingAt("UNKNOWN"), 0);
}

}  // namespace
}  // namespace ludo::server::test
