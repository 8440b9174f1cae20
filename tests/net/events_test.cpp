// The game event channel: events of the active room reach the match's handler decoded by code,
// events of another room (or after leaving) are dropped, bad codes and payloads are dropped
// without harm, outgoing events carry texts only, and broadcasts go both ways. The server side is
// the recording TestBackEnd, which pushes events and broadcasts of any code, room or shape on
// demand; a chat between two players of a real room is in real_rooms_test.cpp.
#include "app/Constant.h"
#include "net/LEventController.h"
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

// Records which handler ran, with a short summary of its payload.
struct SpyHandler final : LGameEventHandler {
    // One entry per handler call, in the order the calls came, so comparing the whole list checks
    // order and repeats as well as decoding.
    std::vector<std::string> calls;
    // Holds the seats of the latest SetPlayerPosition call only, because each call clears it
    // first.
    std::vector<int> seats;
    // Chat and emoji notes carry just the handler's name, so their text is kept here and compared
    // on its own.
    std::string lastText;
    void Note(std::string what) { calls.push_back(std::move(what)); }
    void SetTableStructure(const TableInfoModel& t) override { Note("SetTableStructure " + t.LobbyName); }
    // Keeps the seats in the order given and does not sort, so a test that finds them ascending
    // has seen the channel's own ordering.
    void SetPlayerPosition(const std::vector<PlayerPositionModel>& s) override {
        Note("SetPlayerPosition");
        seats.clear();
        for (auto& p : s) seats.push_back(p.Pos);
    }
    void ShowToastMessage(const MsgModel& m) override { Note("ShowToastMessage " + m.Msg); }
    void SetPlayersData(const std::vector<LPlayerData>& p) override { Note("SetPlayersData " + std::to_string(p.size())); }
    void SetPlayerTurn(const LTurnModel& t) override { Note("SetPlayerTurn " + t.UserId); }
    void SetTurnSkip(const TurnSkipDataModel& s) override { Note("SetTurnSkip " + std::to_string(s.TurnSkiped)); }
    void SetWinner(const std::vector<LWinningDataModel>& w) override { Note("SetWinner " + std::to_string(w.size())); }
    void SetPlayerDiceTimer(const PawnSelectenTimeDataModel& t) override { Note("SetPlayerDiceTimer " + std::to_string(t.DiceNumber)); }
    void SetWaitGameInfo(const PrivateGameDataModel& i) override { Note("SetWaitGameInfo " + i.RoomCode); }
    void SetReadyButtonIsEnable(const std::vector<ReadyDataModel>& r) override { Note("SetReadyButtonIsEnable " + std::to_string(r.size())); }
    void SetGameHandId(const HandIdDataModel& h) override { Note("SetGameHandId " + h.HandId); }
    void SyncGameData(const std::vector<SyncGameDataModel>& s) override { Note("SyncGameData " + std::to_string(s.size())); }
    void GameStartAnimation() override { Note("GameStartAnimation"); }
    void OnDiceRollResponse(const DiceRollData& d) override { Note("OnDiceRollResponse " + std::to_string(d.DiceNumber)); }
    void SetMovePawnData(const PawnClickData& m) override { Note("SetMovePawnData " + std::to_string(m.ToPos)); }
    void LeavePlayerResponse() override { Note("LeavePlayerResponse"); }
    void StandUpPlayerResponse(const PlayerInfoModel& p) override { Note("StandUpPlayerResponse " + p.UserId); }
    // Two event codes share this handler and differ in the flag: 117 must arrive with purchase
    // true, 118 with false. The note records the flag for that reason.
    void UpdateEvenOdd(const EvenOddDataModel& e, bool purchase) override {
        Note(std::string("UpdateEvenOdd ") + (purchase ? "purchase" : "count"));
    }
    void SetReadyStatus(const ReadyDataModel& r) override { Note(std::string("SetReadyStatus ") + (r.IsReady ? "ready" : "not")); }
    void ShowChatMessage(const std::string& text) override { Note("ShowChatMessage"); lastText = text; }
    void SendEmoji(const std::string& text) override { Note("SendEmoji"); lastText = text; }
};

// Puts a connected client into room "room-1", with an event channel that reports to the spy. The
// test plays the server: it pushes envelopes through backEnd_ and reads the result from spy_.
class Events : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        UserProfileModel profile;
        profile.UserId = "42";
        // This stored id is where the "UserId":"42" of outgoing events comes from; the tests never
        // hand the channel an id of its own.
        ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
        StartClient();
        ASSERT_TRUE(ConnectClient());
        channel_ = rt_->tree.Root()->CreateChild("LEventController")->AddBehaviour<LEventController>();
        channel_->SetHandler(&spy_);
        TableInfoModel table;
        table.LobbyName = "ONLINE_CLASSIC_2_10";
        // The server's events are pushed by the test (any code, any room), so the join's reply is too.
        bool joined = false;
        // The callback writes to a local of SetUp, so SetUp must not go on before it has run; the
        // wait for joined below sees to that.
        server_->JoinGame(table, GameJoinMode::RandomJoin, [&](const RoomInfo&) { joined = true; }, {}, true);
        // The reply is pushed only once the back end has recorded the request, which keeps the
        // order of a real join: request first, answer second.
        ASSERT_TRUE(RunUntil([&] { return !backEnd_->CallsOf("JoinRoom").empty(); }));
        ASSERT_TRUE(backEnd_->PushRecord("OnRoomJoined", RoomInfo{"", "lobby-1", "room-1"}));
        ASSERT_TRUE(RunUntil([&] { return joined; }));
        // The channel gets the server manager's own room record. When the manager changes that
        // record on leaving, the channel sees it without being told, which
        // after_leaving_the_room_its_events_are_dropped depends on.
        channel_->SetActiveRoom(server_->ActiveRoom());
        // A copy of the id, so it still names the joined room after the shared record has changed.
        room_ = server_->ActiveRoom()->RoomId;
    }
    void TearDown() override {
        // Detaches the spy before the fixture is torn down, so that nothing dispatched meanwhile
        // reaches it. The pointer is still null when an ASSERT ended SetUp before the channel was
        // made.
        if (channel_) channel_->SetHandler(nullptr);
        NetFixture::TearDown();
    }

    // Builds a server event. The code travels as text in Method, and the room is a parameter so
    // that a test can address a room other than the active one.
    BaseDataModel Event(std::string method, json::Json data, std::string roomId) {
        BaseDataModel e;
        e.Type = RequestType::EVENT;
        e.Method = std::move(method);
        e.RoomId = std::move(roomId);
        e.Data = std::move(data);
        return e;
    }
    // Pushes the events and a marker event of this room, and waits until the marker arrived, so
    // everything pushed before it has been dispatched (or dropped).
    void PushAndSettle(const std::vector<BaseDataModel>& events) {
        for (auto& e : events) ASSERT_TRUE(backEnd_->PushEnvelope(e));
        // Code 106 needs no data and ends up in GameStartAnimation. It must carry the active
        // room's id, or the channel would drop the marker and the wait below would fail.
        ASSERT_TRUE(backEnd_->PushEnvelope(Event("106", nullptr, room_)));
        // The target counts from the markers already recorded: with none so far it waits for 1,
        // after one earlier marker for 2. An old marker therefore cannot end the wait.
        const size_t markers = Count("GameStartAnimation") + 1;
        ASSERT_TRUE(RunUntil([&] { return Count("GameStartAnimation") >= markers; }));
    }
    size_t Count(const std::string& call) const {
        size_t n = 0;
        // Compares the full note, so a handler that adds a payload summary has to be asked for
        // with it, as in "SetWinner 1". A match adds 1, anything else 0.
        for (auto& c : spy_.calls) n += c == call;
        return n;
    }
    // Leaves out every GameStartAnimation, whether it came from PushAndSettle or from a test's own
    // event. Code 106 is therefore missing from the case table below; the marker's arrival already
    // proves that it is dispatched.
    std::vector<std::string> CallsWithoutMarkers() const {
        std::vector<std::string> out;
        for (auto& c : spy_.calls)
            if (c != "GameStartAnimation") out.push_back(c);
        return out;
    }

    SpyHandler spy_;
    LEventController* channel_ = nullptr;
    std::string room_;
};

TEST_F(Events, each_server_event_reaches_its_handler_decoded) {
    // One row is the event code, its payload as JSON text and the exact note the spy must make.
    // For example, code 12 with "TurnSkiped":2 must give "SetTurnSkip 2", which shows both the
    // choice of handler and a decoded field.
    struct Case {
        const char* code;
        const char* data;
        const char* call;
    } cases[] = {
        {"2", R"({"LobbyName":"ONLINE_CLASSIC_2_10","gameType":"ONLINE"})", "SetTableStructure ONLINE_CLASSIC_2_10"},
        {"4", R"({"MsgType":"Flash","Msg":"Hi"})", "ShowToastMessage Hi"},
        {"5", R"([{"UserId":"42","Pos":0},{"UserId":"7","Pos":2}])", "SetPlayersData 2"},
        {"7", R"({"UserId":"7","Pos":2,"ActionTime":10,"SetTimer":true})", "SetPlayerTurn 7"},
        {"12", R"({"UserId":"7","Pos":2,"TurnSkiped":2})", "SetTurnSkip 2"},
        {"13", R"([{"UserId":"42","Rank":1,"WinAmt":18.5}])", "SetWinner 1"},
        {"14", R"({"UserId":"42","DiceNumber":6,"IsJoiner":true})", "SetPlayerDiceTimer 6"},
        {"15", R"({"RoomCode":"123456","ActionTime":30,"MaxPlayer":"4","GameMode":"CLASSIC"})", "SetWaitGameInfo 123456"},
        {"19", R"([{"UserId":"42","IsReady":false}])", "SetReadyButtonIsEnable 1"},
        {"22", R"({"HandId":"H-9"})", "SetGameHandId H-9"},
        {"23", R"([{"UserId":"42","Pos":0,"PawnData":[{"Index":0,"Position":5}]}])", "SyncGameData 1"},
        {"108", R"({"UserId":"42","Pos":0,"DiceNumber":3})", "OnDiceRollResponse 3"},
        {"109", R"({"UserId":"42","Index":1,"DiceNumber":3,"FromPos":2,"ToPos":5})", "SetMovePawnData 5"},
        {"110", "null", "LeavePlayerResponse"},
        {"111", R"({"UserId":"7","Pos":2})", "StandUpPlayerResponse 7"},
        {"117", R"({"UserId":"42","EOCount":2,"Coins":90,"IsCanBuyEO":true})", "UpdateEvenOdd purchase"},
        {"118", R"({"UserId":"42","EOCount":1})", "UpdateEvenOdd count"},
        {"120", R"({"UserId":"42","IsReady":true})", "SetReadyStatus ready"},
    };
    std::vector<BaseDataModel> events;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // The parse result is used unchecked, so each data text must be valid JSON. The "null" of
        // code 110 is valid too and gives a JSON null.
        events.push_back(Event(c.code, *json::Parse(c.data), room_));
        expected.push_back(c.call);
    }
    PushAndSettle(events);
    // A single comparison covers all rows: a missing, repeated, reordered or wrongly decoded event
    // makes the lists differ.
    EXPECT_EQ(CallsWithoutMarkers(), expected);
}

TEST_F(Events, events_of_another_room_or_with_bad_codes_or_payloads_are_dropped_and_the_channel_goes_on) {
    // Each group is wrong in one respect: the room, then the code, then the shape of the payload.
    // The last event is good and comes after all the others, so its arrival shows that no earlier
    // one stopped the channel.
    PushAndSettle({
        Event("7", *json::Parse(R"({"UserId":"7"})"), "another-room"),
        Event("7", *json::Parse(R"({"UserId":"7"})"), ""),
        Event("21", *json::Parse("{}"), room_),
        Event("24", *json::Parse("{}"), room_),
        Event("999", *json::Parse("{}"), room_),
        Event("seven", *json::Parse("{}"), room_),
        Event("8", *json::Parse(R"({"UserId":"42","DiceNumber":"5"})"), room_),  // a client-to-server code
        Event("7", *json::Parse(R"({"UserId":["not","text"]})"), room_),
        Event("5", *json::Parse(R"({"UserId":"42"})"), room_),  // an object where a list belongs
        Event("7", *json::Parse(R"({"UserId":"9"})"), room_),
    });
    // User 9 appears only in the last event, so this note cannot come from one of the events for
    // user 7.
    EXPECT_EQ(CallsWithoutMarkers(), (std::vector<std::string>{"SetPlayerTurn 9"}));
}

TEST_F(Events, seat_positions_are_handed_on_in_ascending_order) {
    // The seats go in as 3, 0, 1 and must reach the handler as 0, 1, 3.
    PushAndSettle({Event("3", *json::Parse(R"([{"Pos":3},{"Pos":0},{"Pos":1}])"), room_)});
    EXPECT_EQ(spy_.seats, (std::vector<int>{0, 1, 3}));
}

TEST_F(Events, a_table_info_event_is_stored_as_the_table_to_play_before_the_match_sees_it) {
    PushAndSettle({Event("2", *json::Parse(R"({"LobbyName":"PRIVATE","MaxPlayer":2,"Extra":"kept"})"), room_)});
    // Read back from the preferences and not from the spy, which shows that the event was stored
    // and not merely handed on.
    auto table = PreferenceManager::GetTableInfo();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->MaxPlayer, 2);
}

TEST_F(Events, after_leaving_the_room_its_events_are_dropped) {
    bool left = false;
    server_->LeaveRoom([&](const RoomInfo&) { left = true; });
    // As in SetUp, the reply is pushed only after the request has been recorded.
    ASSERT_TRUE(RunUntil([&] { return !backEnd_->CallsOf("LeaveRoom").empty(); }));
    ASSERT_TRUE(backEnd_->PushRecord("OnLeaveRoom", RoomInfo{"", "lobby-1", room_}));
    ASSERT_TRUE(RunUntil([&] { return left; }));
    const std::string oldRoom = room_;
    for (auto e : {Event("7", *json::Parse(R"({"UserId":"7"})"), oldRoom), Event("106", nullptr, oldRoom),
                   Event("106", nullptr, "")})
        ASSERT_TRUE(backEnd_->PushEnvelope(e));
    // PushAndSettle cannot be used here, since its marker would be dropped like the other events
    // of the old room. A fixed run gives the events time to arrive instead.
    RunFor(0.5);
    // Checks the raw list, markers included, because a code 106 event is among those that must not
    // get through.
    EXPECT_TRUE(spy_.calls.empty());
}

TEST_F(Events, outgoing_events_carry_the_code_and_every_value_as_text) {
    channel_->InitGame();
    channel_->OnDiceRoll(5);
    channel_->OnPawnClick(2, 6);
    channel_->OnClickReadyButton(true);
    channel_->SetEvenOdd(NumberChoice::EVEN);
    channel_->SetAutoDiceRoll(false);
    channel_->PurchasesEvenOdd(5);
    // Seven calls were made above, and each sends one request. The checks below use their
    // position, so plains[1] belongs to OnDiceRoll and plains[6] to PurchasesEvenOdd.
    ASSERT_TRUE(RunUntil([&] { return backEnd_->CallsOf("OnRequestEvent").size() >= 7; }));
    std::vector<std::string> plains;
    for (auto& call : backEnd_->CallsOf("OnRequestEvent")) plains.push_back(call.plain);
    const std::string r = "\"RoomId\":\"" + room_ + "\"";
    const std::string expected[] = {
        R"({"Type":"EVENT",)" + r + R"(,"LobbyId":")" + server_->ActiveRoom()->LobbyId +
            R"(","Method":"1","Message":null,"Data":{"UserId":"42"},"Status":false,"ActionCode":0})",
    };
    // The first request is compared as a whole, which fixes the envelope's fields and their order.
    // The others are searched only for the part from Method to Data.
    EXPECT_EQ(plains[0], expected[0]);
    // The int 5 must leave as the text "5"; a bare number in Data would fail the search.
    EXPECT_NE(plains[1].find(R"("Method":"8","Message":null,"Data":{"UserId":"42","DiceNumber":"5"})"), std::string::npos);
    // Fixes the argument order of OnPawnClick(2, 6): the first is the pawn's Index, the second the
    // DiceNumber.
    EXPECT_NE(plains[2].find(R"("Method":"9","Message":null,"Data":{"UserId":"42","Index":"2","DiceNumber":"6"})"), std::string::npos);
    // Booleans go out as the words "True" and "False" with a capital letter, not as JSON true and
    // false.
    EXPECT_NE(plains[3].find(R"("Method":"20","Message":null,"Data":{"UserId":"42","IsReady":"True"})"), std::string::npos);
    EXPECT_NE(plains[4].find(R"("Method":"18","Message":null,"Data":{"UserId":"42","NumberType":"EVEN"})"), std::string::npos);
    EXPECT_NE(plains[5].find(R"("Method":"25","Message":null,"Data":{"UserId":"42","IsDiceAuto":"False"})"), std::string::npos);
    EXPECT_NE(plains[6].find(R"("Method":"17","Message":null,"Data":{"UserId":"42","EOCost":"5"})"), std::string::npos);
}

TEST_F(Events, broadcasts_go_out_by_name_and_come_in_without_a_room_filter) {
    EmojiDataModel emoji;
    emoji.FromUserId = "42";
    emoji.ToUserId = "7";
    emoji.ToUserPosition = 2;
    emoji.emojiType = Emoji::Tea;
    channel_->SendEmoji(emoji);
    channel_->SendMessage(ChatModel{"42", "Well played"});
    // SendEmoji was called before SendMessage, so the emoji is entry 0 once both broadcasts are
    // recorded.
    ASSERT_TRUE(RunUntil([&] { return backEnd_->CallsOf("PublicBroadcast").size() >= 2; }));
    auto sent = json::Parse(backEnd_->CallsOf("PublicBroadcast")[0].plain);
    ASSERT_TRUE(sent.ok());
    EXPECT_EQ((*sent)["Method"], "SendEmoji");
    EXPECT_EQ((*sent)["RoomId"], room_);
    // The enum value travels by its name, not as a number.
    EXPECT_EQ((*sent)["Data"]["emojiType"], "Tea");

    // The only broadcast expected to arrive is the one from another room. The three others name
    // the active room, so a room filter could not be what stops them.
    BroadcastDataModel chat{"another-room", "", "ChatMessage", *json::Parse(R"({"UserId":"7","Message":"gg"})")};
    BroadcastDataModel noData{room_, "", "ChatMessage", nullptr};
    BroadcastDataModel noMethod{room_, "", "", *json::Parse("{}")};
    BroadcastDataModel other{room_, "", "Wave", *json::Parse("{}")};
    // The good broadcast goes last, so the wait for a first call also gives the three before it
    // their turn.
    for (auto& b : {noData, noMethod, other, chat}) ASSERT_TRUE(backEnd_->PushBroadcast(b));
    ASSERT_TRUE(RunUntil([&] { return !spy_.calls.empty(); }));
    RunFor(0.2);
    EXPECT_EQ(spy_.calls, (std::vector<std::string>{"ShowChatMessage"}));
    // The handler gets the Data object as JSON text, not just the message inside it.
    EXPECT_EQ(spy_.lastText, R"({"UserId":"7","Message":"gg"})");
}

TEST_F(Events, without_a_handler_events_are_dropped) {
    channel_->SetHandler(nullptr);
    ASSERT_TRUE(backEnd_->PushEnvelope(Event("7", *json::Parse(R"({"UserId":"7"})"), room_)));
    // Lets the event arrive while no handler is set; putting the spy back at once could let it
    // through.
    RunFor(0.3);
    channel_->SetHandler(&spy_);
    // With no events of its own this pushes just the marker. Its arrival proves that the channel
    // works again, and the empty list then proves that the earlier event was not kept for later
    // delivery.
    PushAndSettle({});
    EXPECT_TRUE(CallsWithoutMarkers().empty());
}

}  // namespace
}  // namespace ludo::testing
