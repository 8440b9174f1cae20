// The online match driven by tables of server events through the real event channel on a real
// "_Game" screen, in virtual time; what the match raises is recorded at the channel's outbox.
#include <gtest/gtest.h>

#include <map>

#include "core/json/Json.h"
#include "game/ActionTimeController.h"
#include "game/DiceController.h"
#include "game/HomePanel.h"
#include "game/PlayerHudDialogController.h"
#include "game/SeatWidgets.h"
#include "net/LEventController.h"
#include "tests/game/GameFixture.h"

namespace ludo::testing {
namespace {

// Feeds server events into the channel and checks three things: the state of the seats, pawns and
// dice, the calls that the shell records, and the events that the match sends out. Event wraps a
// payload for the active room, and Seated uses it to seat two players and start the game. Turn and
// Roll then play one roll of the user's dice. The outbox stores outgoing events in order in one
// list, which is cleared whenever a match is set up, so tests can compare exact sequences and
// prove that nothing else was sent.
constexpr const char* kMe = "U1";
constexpr const char* kThem = "U2";

// Records what an online match asks of the app around it.
class OnlineShell final : public StoredMatchShell {
public:
    std::vector<std::string> toasts;
    std::vector<std::pair<int, std::string>> slots;  // search slot, name ("" = searching again)
    // The seconds of each countdown that the match started on the search panel, in order.
    std::vector<int> roomTimers;
    int privateRooms = 0;
    // Stands in for a visible panel: set when it is shown, cleared when it is hidden or the game
    // starts.
    bool searching = false;
    bool chat = true;
    std::function<void()> confirm;  // the last question's yes

    void ShowToast(std::string_view m) override { toasts.emplace_back(m); }
    void ShowSearchingPanel(const TableInfoModel&) override { searching = true; }
    void HideSearchingPanel() override { searching = false; }
    bool IsSearchingPanelShown() override { return searching; }
    void SetSearchRoomTimer(int s) override { roomTimers.push_back(s); }
    void OnSearchJoinPlayer(int i, const std::string&, const std::string& name) override { slots.emplace_back(i, name); }
    void OnSearchLeftPlayer(int i) override { slots.emplace_back(i, ""); }
    void OnSearchGameStart() override { searching = false; }
    void ShowPrivateRoomDialog(const PrivateGameDataModel&, std::function<void()>) override { ++privateRooms; }
    void ShowConfirmation(std::string_view, std::string_view, std::string_view, std::string_view,
                          std::function<void()> yes) override {
        // The answer is kept and not run, so a test can check that the question was asked and then
        // say yes by calling it.
        confirm = std::move(yes);
    }
    bool GetChatStatus() override { return chat; }
    void SetChatStatus(bool on) override { chat = on; }
};

// One outgoing event: its numeric code and its fields as text, whatever their JSON type was.
struct Sent {
    int code;
    std::map<std::string, std::string> data;
};

class OnlineMatchTest : public GameTest {
protected:
    void SetUp() override {
        auto s = std::make_unique<OnlineShell>();
        // The shell is about to be moved into the match, so a plain pointer is kept to read what
        // it records. It does not own the shell and is replaced with each new match.
        shell = s.get();
        s->table.gameType = GameType::ONLINE;
        s->table.MaxPlayer = 2;
        s->table.IsSearchingEnable = true;
        s->table.IsEvenOddEnable = true;
        // The price of 5 is what the power-up test compares with the user's coins.
        s->table.EvenOddCost = 5;
        s->table.EvenOddCount = 3;
        s->profile.UserId = kMe;
        s->profile.Coins = 100;
        BuildWith(std::move(s));
        // SetUp is also called by hand inside a test, so events of an earlier match are dropped.
        sent.clear();
        // The controls must exist before the match starts, since nothing else here creates them.
        AddEvenOddControls();
        match->Start(1);
        runtime.engine.Advance(0.05);
        // The channel is fetched after the start has run and checked for null, as the lines below
        // depend on it.
        channel = LEventController::Instance();
        ASSERT_NE(channel, nullptr);
        channel->SetOutbox([this](const std::string& method, const json::Json& data, RequestType) {
            // The method arrives as a decimal string. A payload that is not an object leaves the
            // field map empty; otherwise strings are kept as they are and other values are written
            // as JSON, so the number 5 becomes "5".
            Sent s{std::atoi(method.c_str()), {}};
            if (data.is_object())
                for (auto it = data.begin(); it != data.end(); ++it)
                    s.data[it.key()] = it->is_string() ? it->get<std::string>() : json::Dump(*it);
            sent.push_back(std::move(s));
        });
        // Event uses the same room id, R1, by default; events for a different room are ignored.
        channel->SetActiveRoom(std::make_shared<RoomInfo>(RoomInfo{"", "L1", "R1"}));
    }

    // The even-odd panel's controls, as the in-game panels build them.
    void AddEvenOddControls() {
        ui::Node* panel = game().EvenOddPanel;
        ASSERT_NE(panel, nullptr);
        auto toggle = [panel](const char* name) {
            ui::Node* n = panel->CreateChild(name);
            n->SetSize({100, 100});
            return n->AddBehaviour<ui::Toggle>();
        };
        game().toggleEven = toggle("toggleEven");
        game().toggleOdd = toggle("toggleOdd");
        // This switch hangs under its own node and not under the even-odd panel, so it can be
        // shown or hidden separately.
        ui::Node* autoRoll = game().AutoDiceRollToggle;
        ui::Node* n = autoRoll->CreateChild("toggleAutoDiceRoll");
        n->SetSize({100, 100});
        game().toggleAutoDiceRoll = n->AddBehaviour<ui::Toggle>();
        game().txtEvenOddStatus = panel->CreateChild("txtEvenOddStatus")->AddBehaviour<ui::Text>("");
        game().BtnEvenOdd = panel->CreateChild("BtnEvenOdd")->AddBehaviour<ui::Button>();
    }
    // Delivers one server event of the active room (`room` overrides its id).
    void Event(LEventCode code, const std::string& payload, const std::string& room = "R1") {
        BaseDataModel envelope;
        envelope.Type = RequestType::EVENT;
        envelope.RoomId = room;
        envelope.Method = EventMethod(code);
        // A payload that does not parse ends the helper here, before anything reaches the channel.
        auto parsed = json::Parse(payload);
        ASSERT_TRUE(parsed.ok()) << payload;
        envelope.Data = *parsed;
        channel->EventResponse(envelope);
    }
    // Both players seated with their pawns (`mine` and `theirs` as "Position" lists), started.
    void Seated(const std::string& mine = "-1,-1,-1,-1", const std::string& theirs = "-1,-1,-1,-1", int eoCount = 0) {
        // The order counts: seat positions come first, then the players, and the start event last.
        Event(LEventCode::SEAT_POSITION, R"([{"Pos":2},{"Pos":0}])");
        Event(LEventCode::SET_PLAYER_DATA, "[" + Player(kMe, 0, mine, eoCount) + "," + Player(kThem, 2, theirs, 0) + "]");
        Event(LEventCode::GAME_START_RESPONSE, "null");
        // Gives the start enough virtual time to finish before a test sends its first turn.
        runtime.engine.Advance(1.1);
    }
    static std::string Player(const std::string& id, int pos, const std::string& positions, int eo) {
        std::string pawns;
        int index = 0;
        size_t start = 0;
        // The comparison includes the end, so the last number is read although no comma follows
        // it. "5,10" gives index 0 at position 5 and index 1 at position 10. The list must hold at
        // least one number, as an empty one would produce a record that is not valid JSON.
        while (start <= positions.size()) {
            size_t end = positions.find(',', start);
            if (end == std::string::npos) end = positions.size();
            if (!pawns.empty()) pawns += ",";
            pawns += R"({"Index":)" + std::to_string(index++) + R"(,"Position":)" + positions.substr(start, end - start) + "}";
            start = end + 1;
        }
        return R"({"UserId":")" + id + R"(","Pos":)" + std::to_string(pos) + R"(,"Name":"Player )" + id +
               R"(","state":"ACTIVE","IsCanBuyEO":true,"EOCount":)" + std::to_string(eo) + R"(,"PawnData":[)" + pawns + "]}";
    }
    void Turn(const std::string& user, int pos, int dice, bool timer = true) {
        // The dice value travels with the turn, so the server fixes the result before the user
        // taps.
        Event(LEventCode::SET_PLAYER_TURN, R"({"UserId":")" + user + R"(","Pos":)" + std::to_string(pos) +
                                               R"(,"TableActionTime":15,"ActionTime":15,"DiceNumber":)" +
                                               std::to_string(dice) + R"(,"SetTimer":)" + (timer ? "true" : "false") + "}");
    }
    // Taps the user's dice and lets the roll end.
    void Roll() {
        LPlayerController* me = game().GetMePlayer();
        ASSERT_TRUE(me && me->diceController->IsTappable());
        me->diceController->Press();
        // The press starts an animation and pawns are armed at its end, so the clock runs for the
        // roll's own length and a little more.
        runtime.engine.Advance(me->diceController->RollSeconds() + 0.05);
    }
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const Sent& s : sent) out.push_back(s.code);
        return out;
    }
    // Counts the seat's pawns that would accept a tap now.
    int Armed(LPlayerController* seat) const {
        int n = 0;
        for (Pawn* p : seat->Pawns) n += p->IsEnable ? 1 : 0;
        return n;
    }
    static int Code(LEventCode c) { return static_cast<int>(c); }

    OnlineShell* shell = nullptr;
    LEventController* channel = nullptr;
    std::vector<Sent> sent;
};

TEST_F(OnlineMatchTest, events_of_another_room_or_with_unknown_codes_change_nothing) {
    // The room differs but the event is otherwise valid, so the room check alone must keep the
    // player from being seated.
    Event(LEventCode::SET_PLAYER_DATA, "[" + Player(kMe, 0, "-1,-1,-1,-1", 0) + "]", "R2");
    EXPECT_EQ(game().GetMePlayer(), nullptr);
    BaseDataModel envelope;
    envelope.RoomId = "R1";
    // Here the room is right and the method is not usable, including "x8", which is no number.
    for (const char* method : {"21", "24", "999", "x8"}) {
        envelope.Method = method;
        envelope.Data = json::Json::object();
        channel->EventResponse(envelope);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(game().GetMePlayer(), nullptr);
}

TEST_F(OnlineMatchTest, a_turn_without_timer_only_presets_the_dice_value) {
    Seated();
    Turn(kMe, 0, 3);
    LPlayerController* me = game().GetMePlayer();
    ASSERT_TRUE(me->diceController->IsTappable());
    // Without a timer the event replaces the stored value, 3 by 6, and must not restart or end the
    // turn that is running.
    Turn(kMe, 0, 6, false);
    EXPECT_EQ(me->diceController->diceNumber, 6);
    EXPECT_TRUE(me->diceController->IsTappable());  // the ring and the armed dice stay
    EXPECT_TRUE(me->ActionTimeLayer->IsActiveTimer);
    Roll();
    ASSERT_EQ(Codes(), std::vector<int>{Code(LEventCode::ON_DICE_ROLL)});
    // The roll reports the later value, 6, and not the 3 that opened the turn.
    EXPECT_EQ(sent[0].data["DiceNumber"], "6");
}

TEST_F(OnlineMatchTest, the_user_rolls_and_picks_and_the_move_waits_for_the_server) {
    Seated("5,10,-1,-1");
    Turn(kMe, 0, 2);
    EXPECT_FALSE(shell->searching);  // a turn takes the search panel down
    Roll();
    LPlayerController* me = game().GetMePlayer();
    // A two can move the pawns at 5 and 10 but opens nothing, so two of the four pawns are armed.
    EXPECT_EQ(Armed(me), 2);
    // The click disarms nothing on the server's behalf and moves nothing: it adds one event with
    // the chosen index to the outbox.
    game().OnPawnClick(me->Pawns[1], 2);
    ASSERT_EQ(Codes(), (std::vector<int>{Code(LEventCode::ON_DICE_ROLL), Code(LEventCode::ON_PAWN_CLICK)}));
    EXPECT_EQ(sent[1].data["Index"], "1");
    EXPECT_EQ(me->Pawns[1]->Position(), 10);  // nothing moves before the server says so
    Event(LEventCode::ON_PAWN_CLICK_RESPONSE, R"({"UserId":"U1","Index":1,"DiceNumber":2,"FromPos":10,"ToPos":12})");
    // Two squares need far less than five seconds. The spare time would also let a request for the
    // next turn appear, which the last check rules out.
    runtime.engine.Advance(5);
    EXPECT_EQ(me->Pawns[1]->Position(), 12);
    EXPECT_EQ(sent.size(), 2u);  // no next turn is asked for
}

TEST_F(OnlineMatchTest, which_single_pawn_is_armed) {
    struct Case {
        const char* pawns;
        int dice;
        int armed;
    } cases[] = {
        {"-1,56,56,56", 6, 1},  // the only pawn that can open: the user taps it
        {"5,-1,-1,-1", 3, 0},   // the only pawn on the board: the server moves it
        {"5,9,-1,-1", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pawns);
        // Each row gets a new match, so pawns, dice and sent events of the row before cannot
        // affect it.
        SetUp();
        Seated(c.pawns);
        Turn(kMe, 0, c.dice);
        Roll();
        EXPECT_EQ(Armed(game().GetMePlayer()), c.armed);
    }
}

TEST_F(OnlineMatchTest, a_third_six_arms_nothing_and_reports_only_the_roll) {
    Seated("5,-1,-1,-1");
    for (int i = 0; i < 3; ++i) {
        Turn(kMe, 0, 6);
        Roll();
        // The first two rolls arm pawns, which are cleared by hand as if the choice had been made.
        // The third is left alone, so a count of 0 shows that the roll itself armed nothing.
        if (i < 2) game().ResetEnabledPawn(game().GetMePlayer());
    }
    EXPECT_EQ(Armed(game().GetMePlayer()), 0);
    // Three rolls give three roll events and nothing more.
    EXPECT_EQ(Codes(), std::vector<int>(3, Code(LEventCode::ON_DICE_ROLL)));
}

TEST_F(OnlineMatchTest, a_roll_reported_by_the_server_animates_and_arms_the_users_pawns) {
    Seated("5,9,-1,-1");
    Turn(kThem, 2, 4);
    // The opponent's dice are driven by the server's report, with no press on this side.
    Event(LEventCode::ON_DICE_ROLL_RESPONSE, R"({"UserId":"U2","Pos":2,"DiceNumber":4})");
    runtime.engine.Advance(1);
    EXPECT_EQ(game().GetPlayer(kThem)->diceController->Face(), 4);
    EXPECT_EQ(Armed(game().GetMePlayer()), 0);
    Turn(kMe, 0, 3);
    Event(LEventCode::ON_DICE_ROLL_RESPONSE, R"({"UserId":"U1","Pos":0,"DiceNumber":3})");  // auto roll
    runtime.engine.Advance(1);
    EXPECT_EQ(Armed(game().GetMePlayer()), 2);
    // Rolls that came from the server are not sent back to it.
    EXPECT_TRUE(sent.empty());
}

TEST_F(OnlineMatchTest, a_pawn_clock_for_a_rejoining_user_rearms_the_pawns) {
    Seated("5,9,-1,-1");
    // No roll comes before this event, so the dice value it carries, 2, must be enough to work out
    // which pawns to arm.
    Event(LEventCode::PAWN_SELECTION_TIMER,
          R"({"UserId":"U1","Pos":0,"TableActionTime":10,"ActionTime":6,"DiceNumber":2,"IsJoiner":true})");
    EXPECT_EQ(Armed(game().GetMePlayer()), 2);
    // The clock was given 6 seconds, so 7 take it past its end.
    runtime.engine.Advance(7);  // at its end the armed pawns are disarmed
    EXPECT_EQ(Armed(game().GetMePlayer()), 0);
}

TEST_F(OnlineMatchTest, search_slots_keep_a_returning_player_in_the_same_slot) {
    Event(LEventCode::SET_PLAYER_DATA, "[" + Player(kMe, 0, "-1,-1,-1,-1", 0) + "," + Player(kThem, 2, "-1,-1,-1,-1", 0) + "]");
    // The player leaves while the search is still on, which must free slot 1 and not shift the
    // others.
    Event(LEventCode::STANDUP_RESPONSE, R"({"UserId":"U2","Pos":2})");
    Event(LEventCode::SET_PLAYER_DATA, "[" + Player(kMe, 0, "-1,-1,-1,-1", 0) + "," + Player(kThem, 2, "-1,-1,-1,-1", 0) + "]");
    // The empty room code marks an ordinary search: the countdown of 30 seconds starts but the
    // private room dialog does not open.
    Event(LEventCode::SET_PRIVATE_GAME_INFO, R"({"RoomCode":"","ActionTime":30,"MaxPlayer":"2","GameMode":"CLASSIC"})");
    // The first list fills slots 0 and 1, the departure empties slot 1, and the second list
    // reports both players again with U2 back in slot 1.
    const std::vector<std::pair<int, std::string>> want = {
        {0, "Player U1"}, {1, "Player U2"}, {1, ""}, {0, "Player U1"}, {1, "Player U2"}};
    EXPECT_EQ(shell->slots, want);
    EXPECT_EQ(shell->roomTimers, std::vector<int>{30});
    EXPECT_EQ(shell->privateRooms, 0);
}

TEST_F(OnlineMatchTest, resynchronisation_places_every_pawn_and_an_empty_list_keeps_the_board) {
    Seated("5,-1,-1,-1", "3,-1,-1,-1");
    // Pawn 0 goes from 5 back to the yard and pawn 2 from the yard to 20. The positions are
    // checked without advancing the clock, so they must be set at once and not walked.
    Event(LEventCode::SYNC_GAME_DATA, R"([{"UserId":"U1","Pos":0,"PawnData":[{"Index":0,"Position":-1},{"Index":2,"Position":20}]},
                                          {"UserId":"U2","Pos":2,"PawnData":[{"Index":0,"Position":7}]}])");
    LPlayerController* me = game().GetMePlayer();
    EXPECT_EQ(me->Pawns[0]->Position(), -1);
    EXPECT_EQ(me->Pawns[2]->Position(), 20);
    EXPECT_EQ(game().GetPlayer(kThem)->Pawns[0]->Position(), 7);
    // An empty list carries no positions and must not be taken as an order to clear the board.
    Event(LEventCode::SYNC_GAME_DATA, "[]");
    EXPECT_EQ(me->Pawns[2]->Position(), 20);
}

TEST_F(OnlineMatchTest, chat_is_shown_only_while_enabled_and_asks_before_it_is_enabled) {
    Seated();
    HomePanel* quadrant = game().GetHomePanel(game().GetPlayer(kThem)->HomePosition);
    shell->chat = false;
    // Chat arrives as a broadcast through its own entry point and not as a room event.
    channel->OnBrodcastResponse(BroadcastDataModel{"", "", "ChatMessage", *json::Parse(R"({"UserId":"U2","Message":"hi"})")});
    // The chat parent may not exist yet, and a missing one counts as no message shown.
    EXPECT_FALSE(quadrant->ChatParent && quadrant->ChatParent->ChildCount() > 0);
    // With chat off, the button asks a question first, and chat stays off until the yes is run.
    game().OnClickChat();
    ASSERT_TRUE(shell->confirm);
    shell->confirm();
    EXPECT_TRUE(shell->chat);
}

TEST_F(OnlineMatchTest, the_even_odd_power_up) {
    Seated("-1,-1,-1,-1", "-1,-1,-1,-1", 2);
    // Uses left: the buy button does nothing.
    game().EnableEvenOddOption();
    EXPECT_FALSE(shell->confirm);
    EXPECT_EQ(game().txtEvenOddStatus->Content(), "2 Left");
    // Disabling the choice while a switch is on switches it off and sends nothing.
    Turn(kMe, 0, 3);
    ASSERT_TRUE(game().toggleEven);
    // Switching a toggle from code notifies the match just as a tap would, so the preference is
    // sent at once.
    game().toggleEven->SetIsOn(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data["NumberType"], "EVEN");
    game().toggleEven->SetIsOn(false);  // both off by hand: no preference
    EXPECT_EQ(sent.back().data["NumberType"], "ALL");
    game().toggleOdd->SetIsOn(true);
    // Taken after the odd switch has sent its own event, so the difference below measures the roll
    // alone.
    const size_t before = sent.size();
    Roll();
    // The roll turns the switch off by itself. Unlike switching off by hand, this must not send
    // "ALL".
    EXPECT_FALSE(game().toggleOdd->IsOn());
    EXPECT_EQ(sent.size(), before + 1);  // only the roll
    // No uses left and too few coins: the toast, no question, no event.
    Event(LEventCode::UPDATE_EVEN_ODD_COUNT, R"({"UserId":"U1","EOCount":0,"Coins":100,"IsCanBuyEO":true})");
    // Set after the event, whose payload carries a coin count of its own. With 4 coins against a
    // price of 5 the purchase is refused.
    shell->profile.Coins = 4;
    game().EnableEvenOddOption();
    EXPECT_EQ(shell->toasts.back(), "Insufficient coin to subscribe Even-Odd powerups!");
    shell->profile.Coins = 50;
    game().EnableEvenOddOption();
    ASSERT_TRUE(shell->confirm);
    // The purchase is sent when the question is answered, not when the button is pressed.
    shell->confirm();
    EXPECT_EQ(sent.back().code, Code(LEventCode::PURCHASES_EVEN_ODD));
    EXPECT_EQ(sent.back().data["EOCost"], "5");
    // The server's reply brings the new totals, 50 - 5 = 45 coins and 3 uses, and the panel is
    // refreshed from it.
    Event(LEventCode::PURCHASES_EVEN_ODD_RESPONSE, R"({"UserId":"U1","EOCount":3,"Coins":45,"IsCanBuyEO":false})");
    EXPECT_EQ(game().txtEvenOddStatus->Content(), "3 Left");
    EXPECT_TRUE(game().toggleEven->Interactable() && game().toggleOdd->Interactable());
    EXPECT_EQ(shell->toasts.back(), "Successfully subscribed!");
}

TEST_F(OnlineMatchTest, the_auto_roll_switch_shows_with_the_hand_id_and_hands_the_roll_to_the_server) {
    Seated("5,9,-1,-1");
    Event(LEventCode::GAME_HAND_ID, R"({"HandId":"H-1"})");
    EXPECT_FALSE(game().toggleAutoDiceRoll->GetNode()->ActiveInHierarchy());  // the table does not offer it
    EXPECT_EQ(game().TxtHandId->Content(), "H-1");
    game().tableInfo.IsEnableAutoDiceRoll = true;
    // The switch is shown while this event is handled, so the same hand id is sent again after the
    // table option changes.
    Event(LEventCode::GAME_HAND_ID, R"({"HandId":"H-1"})");
    EXPECT_TRUE(game().toggleAutoDiceRoll->GetNode()->ActiveInHierarchy());
    game().toggleAutoDiceRoll->SetIsOn(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, Code(LEventCode::SET_AUTO_DICE_ROLL));
    // The flag travels as the text "True" with a capital letter, not as a JSON boolean.
    EXPECT_EQ(sent[0].data["IsDiceAuto"], "True");
    Turn(kMe, 0, 4);
    // With the automatic roll on, the turn must not offer the dice to the user, as the server
    // rolls.
    EXPECT_FALSE(game().GetMePlayer()->diceController->IsTappable());
    Event(LEventCode::ON_DICE_ROLL_RESPONSE, R"({"UserId":"U1","Pos":0,"DiceNumber":4})");
    runtime.engine.Advance(1);
    // The choice of pawn stays with the user even when the server rolls.
    EXPECT_EQ(Armed(game().GetMePlayer()), 2);
}

TEST_F(OnlineMatchTest, an_emoji_costs_coins_the_user_has_and_travels_by_name) {
    Seated();
    LPlayerController* them = game().GetPlayer(kThem);
    // Opening the dialog for a player is what sets the emoji callback, so it comes before each
    // use.
    game().OnClickPlayer(them);
    ASSERT_TRUE(game().PlayerHudDialog->OnClickEmoji);
    // A price of 150 is more than the 100 coins held, so there is a toast and nothing is sent.
    game().PlayerHudDialog->OnClickEmoji(Emoji::Tea, 150);  // the profile holds 100
    EXPECT_EQ(shell->toasts.back(), "insufficient coin to send emoji");
    EXPECT_TRUE(sent.empty());
    game().OnClickPlayer(them);
    game().PlayerHudDialog->OnClickEmoji(Emoji::Tea, 50);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data["emojiType"], "Tea");
    // The target is named by both user id and seat, taken from the player whose dialog was opened.
    EXPECT_EQ(sent[0].data["ToUserId"], kThem);
    EXPECT_EQ(sent[0].data["ToUserPosition"], "2");
}

TEST_F(OnlineMatchTest, leaving_without_a_connection_still_reaches_the_lobby) {
    Seated();
    game().GameLeaveRequest();
    // No server answer is delivered between the request and this check, so leaving must not wait
    // for one.
    EXPECT_EQ(shell->loadedScreens, std::vector<std::string>{"_Lobby"});
}

}  // namespace
}  // namespace ludo::testing
