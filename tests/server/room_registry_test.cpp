// The room rules on virtual time: who may connect, joining, leaving, switching, seats kept
// through a drop, and events that stay inside their room.
#include "tests/server/RoomFixture.h"

namespace ludo::server::test {
namespace {

using M = HubClientMethod;

TEST_F(RoomFixture, connect_user_is_accepted_only_for_the_user_the_connection_signed_in_as) {
    struct Case {
        const char* name;
        std::string signedIn;
        std::string actor;
        std::string_view reply;
    };
    // The signed-in id is compared with the one in the Actor, and spaces around the latter do not
    // count, so " 101 " still matches "101".
    const Case cases[] = {
        {"before any sign-in", "", "101", M::OnConnectUserFailed},
        {"naming another user", "101", "102", M::OnConnectUserFailed},
        {"naming the signed-in user", "101", "101", M::OnConnectUser},
        {"with spaces around the id", "101", " 101 ", M::OnConnectUser},
    };
    for (const auto& c : cases) {
        registry_->ConnectUser("conn", c.signedIn, Actor{c.actor, "", 0, 0, "dev"});
        auto out = Take();
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].method, c.reply) << c.name;
        EXPECT_EQ(out[0].connectionId, "conn") << c.name;
        // The rows share one connection id, so it is ended here to keep a user accepted in one row
        // from carrying over to the next.
        registry_->ConnectionEnded("conn");
    }
}

TEST_F(RoomFixture, room_requests_of_a_connection_that_announced_no_user_are_refused) {
    Create("101", "table");
    EXPECT_EQ(ReplyTo("101"), (std::pair<std::string, RoomInfo>{std::string(M::OnRoomJoinFailed), {"Please connect first!", "", ""}}));
    EXPECT_EQ(registry_->RoomCount(), 0u);
}

TEST_F(RoomFixture, join_or_create_makes_the_room_and_a_second_player_joins_it_by_name) {
    Connect("101");
    Connect("102");
    Create("101", "ONLINE_CLASSIC_10");
    auto [method, info] = ReplyTo("101");
    EXPECT_EQ(method, M::OnRoomJoined);
    EXPECT_EQ(info.Msg, "");
    EXPECT_FALSE(info.RoomId.empty());
    EXPECT_FALSE(info.LobbyId.empty());

    Create("102", "ONLINE_CLASSIC_10");
    // The whole RoomInfo is compared, so the second player must get the same room and lobby ids
    // and an empty Msg.
    EXPECT_EQ(ReplyTo("102"), (std::pair{std::string(M::OnRoomJoined), info}));
    const Room* room = registry_->FindRoom(info.RoomId);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->Players.size(), 2u);
    EXPECT_EQ(room->LobbyName, "ONLINE_CLASSIC_2_10");
    // Create ran twice but "created" appears once: the second call found the room by its name and
    // just joined it.
    EXPECT_EQ(log_->lines, (std::vector<std::string>{"created:ONLINE_CLASSIC_10", "joined:101", "joined:102"}));
    EXPECT_EQ(seatChanges_, (std::vector<std::string>{"101>ONLINE_CLASSIC_10", "102>ONLINE_CLASSIC_10"}));
}

TEST_F(RoomFixture, a_random_join_takes_a_free_seat_of_a_public_open_room_of_that_lobby_only) {
    for (auto u : {"101", "102", "103", "104", "105"}) Connect(u);
    JoinRandom("101");
    EXPECT_EQ(ReplyTo("101").second.Msg, "No room found!");

    // Two rooms with a free seat that do not fit, one private and one in another lobby, come
    // before the one that does. A join that took the first room with space would fail here.
    Create("101", "private-one", /*isPublic=*/false);
    Create("102", "other-lobby", true, Options(), "ONLINE_CLASSIC_2_50");
    Create("103", "public-one");
    Take();
    JoinRandom("104");
    EXPECT_EQ(ReplyTo("104").second.RoomId, RoomOf("103").RoomId);
    // Now full: the next random join finds nothing.
    JoinRandom("105");
    // 103 and 104 fill both seats of the public room. The other two rooms still have space but
    // must not be offered.
    EXPECT_EQ(ReplyTo("105"), (std::pair<std::string, RoomInfo>{std::string(M::OnRoomJoinFailed), {"No room found!", "", ""}}));
}

TEST_F(RoomFixture, a_full_room_refuses_a_new_player_but_not_one_who_holds_a_seat) {
    for (auto u : {"101", "102", "103"}) Connect(u);
    Create("101", "t");
    Create("102", "t");
    Take();
    // The name "t" belongs to a full room, and the answer is a refusal, not a second room of that
    // name.
    Create("103", "t");
    EXPECT_EQ(ReplyTo("103").second.Msg, "Room is full!");
    Create("102", "t");  // the same player again: its own seat
    EXPECT_EQ(ReplyTo("102").first, M::OnRoomJoined);
    EXPECT_EQ(registry_->FindRoom(RoomOf("101").RoomId)->Players.size(), 2u);
}

TEST_F(RoomFixture, a_private_table_is_joined_by_lobby_and_room_name_when_the_ids_are_empty) {
    Connect("101");
    Connect("102");
    Create("101", "4711", /*isPublic=*/false, Options(), "PRIVATE");
    const RoomInfo table = ReplyTo("101").second;
    // Being private keeps the table out of random joins, not out of a join that knows its lobby
    // and name.
    Request("102", RoomHubMethod::JoinRoom, JoinRoomRequest("", "", "LudoPlugin", "PRIVATE", "4711", RoomOptions{}));
    EXPECT_EQ(ReplyTo("102"), (std::pair{std::string(M::OnRoomJoined), table}));
    Request("102", RoomHubMethod::JoinRoom, JoinRoomRequest("", "", "LudoPlugin", "PRIVATE", "9999", RoomOptions{}));
    EXPECT_EQ(ReplyTo("102").second.Msg, "Room not found!");
    // A join by ids needs the lobby id to match the room's.
    Request("102", RoomHubMethod::JoinRoom, JoinRoomRequest("wrong", table.RoomId, "LudoPlugin", "", "", RoomOptions{}));
    // The room id is right and 102 even has a seat there, yet the message is the same as for a
    // room that does not exist.
    EXPECT_EQ(ReplyTo("102").second.Msg, "Room not found!");
}

TEST_F(RoomFixture, leaving_frees_the_seat_and_an_empty_room_closes_after_its_empty_room_ttl) {
    Connect("101");
    // The three numbers are the seats, the player ttl and the empty room ttl.
    Create("101", "t", true, Options(2, 120, 30));
    const RoomInfo room = ReplyTo("101").second;
    Request("101", RoomHubMethod::LeaveRoom, LeaveRoomRequest(room.LobbyId, room.RoomId));
    EXPECT_EQ(ReplyTo("101"), (std::pair{std::string(M::OnLeaveRoom), room}));
    EXPECT_EQ(registry_->RoomOfUser("101"), nullptr);
    EXPECT_EQ(seatChanges_.back(), "101>none");

    // At 29 of 30 the room still stands; one more step reaches the limit exactly and closes it.
    clock_.Advance(29);
    EXPECT_NE(registry_->FindRoom(room.RoomId), nullptr);
    clock_.Advance(1);
    EXPECT_EQ(registry_->FindRoom(room.RoomId), nullptr);
    EXPECT_EQ(log_->lines.back(), "closing:t");

    // Leaving a room one is not in changes nothing and says so.
    Request("101", RoomHubMethod::LeaveRoom, LeaveRoomRequest(room.LobbyId, room.RoomId));
    // A refused leave still answers with OnLeaveRoom, so the caller has to look at Msg to tell the
    // two apart. The room is already closed, so the ids are the ones from the request.
    EXPECT_EQ(ReplyTo("101"),
              (std::pair<std::string, RoomInfo>{std::string(M::OnLeaveRoom), {"You are not in this room!", room.LobbyId, room.RoomId}}));
}

TEST_F(RoomFixture, a_dropped_player_rejoins_within_the_player_ttl_and_loses_the_seat_after_it) {
    Connect("101");
    Connect("102");
    Create("101", "t", true, Options(2, 120, 360));
    Create("102", "t");
    const RoomInfo room = RoomOf("101");
    Take();

    registry_->ConnectionEnded("c-101");
    EXPECT_FALSE(registry_->FindRoom(room.RoomId)->FindPlayer("101")->Connected);
    // One short of the player ttl of 120, so the seat can still be reclaimed.
    clock_.Advance(119);
    Connect("101");  // back on a new connection, announced again
    Request("101", RoomHubMethod::ReJoinRoom, ReJoinRoomRequest(room.LobbyId, room.RoomId));
    EXPECT_EQ(ReplyTo("101"), (std::pair{std::string(M::OnRoomJoined), room}));
    EXPECT_TRUE(registry_->FindRoom(room.RoomId)->FindPlayer("101")->Connected);

    registry_->ConnectionEnded("c-102");
    // The ttl is reached exactly, and the seat is gone. By now 239 have passed since 101 dropped,
    // so the absence of "left:101" in the log below shows that rejoining called off its removal.
    clock_.Advance(120);
    EXPECT_EQ(registry_->FindRoom(room.RoomId)->FindPlayer("102"), nullptr);
    Connect("102");
    Request("102", RoomHubMethod::ReJoinRoom, ReJoinRoomRequest(room.LobbyId, room.RoomId));
    // The room is still open because 101 sits in it, so the message differs from "Room not
    // found!".
    EXPECT_EQ(ReplyTo("102").second.Msg, "You are no longer in this room!");
    EXPECT_EQ(log_->lines, (std::vector<std::string>{"created:t", "joined:101", "joined:102", "dropped:101",
                                                     "rejoined:101", "dropped:102", "left:102"}));
}

TEST_F(RoomFixture, switching_moves_the_player_with_its_properties_to_the_named_room) {
    for (auto u : {"101", "102"}) Connect(u);
    // The profile is JSON text inside the player properties. Its UserId must be the sender's own,
    // or the join is refused.
    RoomOptions withProfile = Options();
    withProfile.PlayerProperties = TextMap{{"profile", R"({"UserId":"101","UName":"Asha"})"}};
    Create("101", "first", true, withProfile);
    const RoomInfo first = ReplyTo("101").second;
    Create("102", "second");
    const RoomInfo second = ReplyTo("102").second;

    // A switch uses the same hub method as a join and is told apart by what the request contains.
    // Its reply is OnSwitchRoom instead of OnRoomJoined.
    Request("101", RoomHubMethod::JoinRoom, SwitchRoomRequest(second.LobbyId, second.RoomId));
    EXPECT_EQ(ReplyTo("101"), (std::pair{std::string(M::OnSwitchRoom), second}));
    EXPECT_EQ(RoomOf("101").RoomId, second.RoomId);
    EXPECT_EQ(registry_->FindRoom(first.RoomId)->Players.size(), 0u);
    // The switch request is built from the two ids alone, so the properties must have been carried
    // over from the old seat.
    EXPECT_EQ(registry_->FindRoom(second.RoomId)->FindPlayer("101")->Properties, *withProfile.PlayerProperties);
}

TEST_F(RoomFixture, joining_another_room_leaves_the_old_one) {
    Connect("101");
    Create("101", "first");
    const RoomInfo first = ReplyTo("101").second;
    // No leave request is sent: taking a seat in the second room gives up the one in the first,
    // which stays open but empty.
    Create("101", "second");
    EXPECT_NE(RoomOf("101").RoomId, first.RoomId);
    EXPECT_TRUE(registry_->FindRoom(first.RoomId)->Players.empty());
}

TEST_F(RoomFixture, requests_that_do_not_fit_are_refused_and_change_nothing) {
    Connect("101");
    // Starts from the usual options, changes one thing and returns JSON text, the form in which
    // options travel inside a request.
    auto options = [](auto edit) {
        RoomOptions o = Options();
        edit(o);
        return json::ToJsonText(o);
    };
    struct Case {
        const char* name;
        RoomRequest request;
        std::string msg;
    };
    // Each row has one thing wrong. An unknown plug-in, bad options and another user's profile
    // have messages of their own, so the expected text also shows which kind of check refused the
    // request.
    const Case cases[] = {
        {"no Method", {{"lobby", "L"}, {"roomName", "r"}}, "Invalid room request!"},
        {"an unknown Method", {{"lobby", "L"}, {"roomName", "r"}, {"Method", "9"}}, "Invalid room request!"},
        {"a lobby name with a slash", {{"lobby", "../x"}, {"roomName", "r"}, {"Method", "1"}}, "Invalid room request!"},
        {"IsPublicRoom not a boolean", {{"lobby", "L"}, {"roomName", "r"}, {"IsPublicRoom", "yes"}, {"Method", "1"}},
         "Invalid room request!"},
        {"options that are not JSON", {{"lobby", "L"}, {"roomName", "r"}, {"roomOptions", "{"}, {"Method", "1"}},
         "Invalid room options!"},
        {"seven seats",
         {{"lobby", "L"}, {"roomName", "r"}, {"roomOptions", options([](RoomOptions& o) { o.MaxPlayers = 7; })}, {"Method", "1"}},
         "Invalid room options!"},
        {"a negative player ttl",
         {{"lobby", "L"}, {"roomName", "r"}, {"roomOptions", options([](RoomOptions& o) { o.PlayerTtl = -1; })}, {"Method", "1"}},
         "Invalid room options!"},
        {"an unknown plug-in", {{"lobby", "L"}, {"roomName", "r"}, {"Plugin", "Other"}, {"Method", "1"}},
         "Unknown room plugin!"},
        {"a profile of another user",
         {{"lobby", "L"},
          {"roomName", "r"},
          {"roomOptions", options([](RoomOptions& o) { o.PlayerProperties = TextMap{{"profile", R"({"UserId":"999"})"}}; })},
          {"Method", "1"}},
         "Unauthorized request!"},
        {"a TableInfo that is no table",
         {{"lobby", "L"},
          {"roomName", "r"},
          {"roomOptions", options([](RoomOptions& o) { o.CustomRoomProperties = TextMap{{"TableInfo", "[1]"}}; })},
          {"Method", "1"}},
         "Invalid room options!"},
    };
    for (const auto& c : cases) {
        Request("101", RoomHubMethod::JoinRoom, c.request);
        EXPECT_EQ(ReplyTo("101"), (std::pair<std::string, RoomInfo>{std::string(M::OnRoomJoinFailed), {c.msg, "", ""}}))
            << c.name;
    }
    // Checked once for all rows. seatChanges_ keeps a history, so even a seat that was taken and
    // given back at once would show.
    EXPECT_EQ(registry_->RoomCount(), 0u);
    EXPECT_TRUE(seatChanges_.empty());
}

}  // namespace
}  // namespace ludo::server::test

namespace ludo::server::test {
namespace {

using M = HubClientMethod;

TEST_F(RoomFixture, one_user_keeps_a_few_rooms_of_their_own_and_the_oldest_empty_one_gives_way) {
    for (const char* u : {"101", "102", "103", "104"}) Connect(u);
    auto created = [&](const std::string& user, const std::string& name) {
        Create(user, name);
        return ReplyTo(user);
    };
    const RoomInfo a = created("101", "a").second;
    // Moving to "b" takes 101 out of "a", which leaves "a" empty and ready to be closed.
    created("101", "b");
    // A third room of 101 (the limit is two): the empty "a" is closed to make way.
    EXPECT_EQ(created("101", "c").first, M::OnRoomJoined);
    EXPECT_EQ(registry_->FindRoom(a.RoomId), nullptr);
    // "b" gets a guest; the next room replaces "c", where only 101 sits.
    EXPECT_EQ(created("102", "b").first, M::OnRoomJoined);
    const RoomInfo c = RoomOf("101");
    // 101 has opened "b", where 102 sits, and "c". Its own move to "d" empties "c", so a room that
    // holds nobody but its creator can still give way.
    EXPECT_EQ(created("101", "d").first, M::OnRoomJoined);
    EXPECT_EQ(registry_->FindRoom(c.RoomId), nullptr);
    // With guests in both rooms, 101 may not open a third.
    EXPECT_EQ(created("103", "d").first, M::OnRoomJoined);
    // Now "b" holds 102 and "d" holds 101 and 103. Even if 101 left "d", neither room would be
    // empty, so nothing can be closed.
    const RoomInfo d = RoomOf("101");
    auto refused = created("101", "e");
    EXPECT_EQ(refused.first, M::OnRoomJoinFailed);
    EXPECT_EQ(refused.second.Msg, "You have too many open rooms! Please leave one first.");
    // The limit has to be checked before the old seat is given up, or a refused 101 would end up
    // in no room.
    EXPECT_EQ(RoomOf("101").RoomId, d.RoomId) << "the refusal keeps the seat";
    // Everyone else still creates rooms.
    EXPECT_EQ(created("104", "e").first, M::OnRoomJoined);
}

TEST_F(RoomFixture, an_empty_room_lifetime_asked_above_the_cap_is_cut_to_it) {
    Connect("101");
    Create("101", "long", true, Options(2, 120, 3600));
    const RoomInfo room = ReplyTo("101").second;
    ASSERT_NE(registry_->FindRoom(room.RoomId), nullptr);
    // The cap is read from RoomLimits so that the test follows a change to it. The 3600 asked for
    // must not fall below the cap, since a shorter lifetime is kept as asked, like the 30 in the
    // leaving test.
    EXPECT_EQ(registry_->FindRoom(room.RoomId)->EmptyRoomTtl, RoomLimits{}.maxEmptyRoomTtlSeconds);
}

}  // namespace
}  // namespace ludo::server::test
