// The match-making panels on a real "_Game" screen in virtual time (the search panel, its
// slots and countdown, the private waiting room), and the texts and keypad of the set-up dialogs.
#include "tests/screens/ingame_fixture.h"

#include "platform/device/Device.h"
#include "screens/lobby/OnlineTables.h"
#include "screens/lobby/PrivateGameSettingsController.h"
#include "screens/lobby/SearchingPanelController.h"

namespace ludo::testing {
namespace {

// The key under which Plays counts the clock sound. The tests subtract a count taken earlier from
// a later one, so ticks from before the measured stretch do not matter.
std::string Clock() { return std::string(AudioManager::SoundFile(AUDIO::CLOCK_TICK)); }

// Runs the same dialog three times, with a normal, a zero and a negative waiting time. A time of n
// shows n first and leaves after n + 1 seconds, since zero stays up for a full second: 3 takes
// four seconds.
TEST_F(InGameTest, ThePrivateWaitingRoomCountsDownAndLeavesOneSecondAfterZero) {
    StartMatch(GameType::PRIVATE, 2, false);
    PrivateRoomInfoDialogController* room = panels->PrivateRoom;
    ASSERT_NE(room, nullptr);
    for (int actionTime : {3, 0, -2}) {
        SCOPED_TRACE(actionTime);
        int left = 0;
        const int ticks = Plays(Clock());
        // The texts are the room code, the waiting time, the number of seats and the mode. The
        // callback runs when the wait is over, and counting its calls shows that it runs once and
        // not again.
        room->InitDialog({"4821", actionTime, "2", "CLASSIC"}, [&] { ++left; });
        // With a negative time the callback has already run and the dialog is closed when
        // InitDialog returns, before the clock moves. There is no label left to read, so the rest
        // of the loop body is skipped.
        if (actionTime < 0) {  // up at once
            EXPECT_EQ(left, 1);
            EXPECT_FALSE(IsShown("PrivateRoomInfoDialog"));
            continue;
        }
        EXPECT_EQ(rt.tree.FindShown("TxtRoomCode")->GetBehaviour<ui::Text>()->Content(), "4821");
        std::vector<std::string> shown;
        // Runs actionTime + 1 times to take in the zero. Each round reads the label first and then
        // moves one second on, and the callback must still be unused before the last of these
        // steps.
        for (int s = 0; s <= actionTime; ++s) {
            shown.push_back(rt.tree.FindShown("PrivateRoomInfoDialog/MainPanel/TxtTimer")->GetBehaviour<ui::Text>()->Content());
            EXPECT_EQ(left, 0);
            Advance(1);
        }
        EXPECT_EQ(left, 1);
        EXPECT_FALSE(IsShown("PrivateRoomInfoDialog"));
        if (actionTime == 3) {
            EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
            // One tick for each number shown, zero included: 3, 2, 1 and 0 make four.
            EXPECT_EQ(Plays(Clock()) - ticks, 4);
        }
    }
}

TEST_F(InGameTest, SharingAPrivateRoomSendsItsCodeModeAndSeats) {
    StartMatch(GameType::PRIVATE, 2, false);
    ContactModel contact;
    // The subject and the text of the shared message take the brand name and the web address from
    // this stored record, and the code, mode and seats from the room dialog.
    contact.BrandName = "Ludo Velmora";
    contact.Website = "https://example.com/";
    PreferenceManager::SetContactUsData(contact);
    // The 30 seconds keep the dialog open while the button is tapped. The callback is left empty,
    // as this test never lets the wait run out.
    panels->PrivateRoom->InitDialog({"4821", 30, "2", "CLASSIC"}, {});
    const size_t before = Device::SharedItems().size();
    ASSERT_TRUE(ui::Tap("PrivateRoomInfoDialog/MainPanel/BtnShare"));
    Advance(0.1);
    ASSERT_EQ(Device::SharedItems().size(), before + 1);
    const ShareRequest& shared = Device::SharedItems().back();
    EXPECT_EQ(shared.subject, "Let's Play Ludo Velmora");
    EXPECT_EQ(shared.text,
              "I want to play Ludo Velmora with you!Please install from\nhttps://example.com/"
              "\nStart game and go to Private Mode and enter Room code: 4821\nGame Mode: CLASSIC\nMax Player: 2");
    EXPECT_TRUE(shared.filePath.empty());  // no window here: no screen picture to send
}

// Tests the countdown on the label of the two-player layout, then replaces a running countdown by
// a shorter one. Label and tick count together show that just the second one is still running.
TEST_F(InGameTest, TheSearchCountdownShowsMinutesAndSecondsAndARestartStopsTheFirst) {
    StartMatch(GameType::ONLINE, 2, false);
    SearchingPanelController* panel = panels->Searching;
    ASSERT_NE(panel, nullptr);
    TableInfoModel table = game().tableInfo;
    table.BetAmount = 10;
    panel->InitDialog(table);
    EXPECT_EQ(panel->TxtGameConfig->Content(), "CLASSIC > Entry Amount :10");
    int ticks = Plays(Clock());
    // Zero is a valid time: the label reads 00:00 at once, one tick is played, and three more
    // seconds add none.
    panel->SetRoomTimer(0);
    EXPECT_EQ(panel->two.txtTimer->Content(), "00:00");
    Advance(3);
    EXPECT_EQ(Plays(Clock()) - ticks, 1);
    // 75 seconds are one minute and 15 seconds, each padded to two digits: 01:15.
    panel->SetRoomTimer(75);
    EXPECT_EQ(panel->two.txtTimer->Content(), "01:15");
    Advance(1.5);
    panel->SetRoomTimer(5);
    // Counted after the restart, so a tick played by SetRoomTimer itself is left out. If the first
    // countdown were still alive, with over 70 seconds to go, its ticks would add to the five
    // during the next ten seconds.
    ticks = Plays(Clock());
    Advance(10);
    EXPECT_EQ(Plays(Clock()) - ticks, 5);  // 4..0 after the restart; the first countdown is gone
    EXPECT_EQ(panel->two.txtTimer->Content(), "00:00");
}

TEST_F(InGameTest, SearchSlotsShowTheirPlayersAndSearchAgainWhenOneLeaves) {
    StartMatch(GameType::ONLINE, 4, false);
    SearchingPanelController* panel = panels->Searching;
    TableInfoModel table = game().tableInfo;
    // The panel has separate layouts for two and four players; this value belongs with the slots
    // of the four-player one that the test reads.
    table.MaxPlayer = 4;
    panel->InitDialog(table);
    EXPECT_FALSE(panel->four.slots[1]->IsActive);  // four players: no slot searches before the first arrives
    panel->OnJoinPlayer(0, "3", "Me");
    // Eleven characters, one more than a slot shows in full, so the name is cut after "j" and gets
    // three dots. The picture may be a web address, as here, or a short id like the "3" above.
    panel->OnJoinPlayer(1, "https://example.com/p.png", "Abcdefghijk");
    EXPECT_TRUE(panel->four.slots[2]->IsActive);  // the next seat starts searching
    EXPECT_TRUE(panel->four.slots[2]->IsEnableSearching);
    EXPECT_EQ(panel->four.slots[1]->TxtName->Content(), "Abcdefghij...");
    Advance(1);
    panel->OnLeftPlayer(1);
    EXPECT_EQ(panel->four.slots[1]->TxtName->Content(), "???");
    EXPECT_TRUE(panel->four.slots[1]->IsEnableSearching);
    panel->OnGameStart({});
    Advance(2.5);
    EXPECT_FALSE(IsShown("SearchingPanel"));
}

TEST_F(InGameTest, AReceivedEmojiFliesFromTheSenderToTheTargetInAThirdOfASecondAndGoes) {
    StartMatch(GameType::ONLINE, 2, false);
    game().SetPlayersData(shell().players);  // the seats as the server's player data fills them
    ASSERT_EQ(game().GetPlayers().size(), 2u);
    LPlayerController* from = game().GetPlayers().front();
    LPlayerController* to = game().GetPlayers().back();
    ASSERT_NE(from, to);
    ui::Node* parent = game().EmojiParent;
    const int before = parent->ChildCount();
    // Without a sender seat nothing is shown.
    game().SendEmoji(std::string(R"({"FromUserId":"nobody","ToUserId":"x","ToUserPosition":0,"emojiType":"Tea"})"));
    EXPECT_EQ(parent->ChildCount(), before);
    // The overload that takes the model directly, where the call above passed JSON text.
    game().SendEmoji(EmojiDataModel{from->UserId, to->UserId, to->Position, Emoji::Tea});
    ASSERT_EQ(parent->ChildCount(), before + 1);
    // New children go to the end, so the index of the flying copy is the count from before. The
    // pointer is good just while the copy lives, and it is not used after the last Advance.
    ui::Node* flying = parent->Child(before);
    Advance(0.31);
    EXPECT_LT((flying->WorldRect().Center() - to->EmojiPanel->WorldRect().Center()).Length(), 1.0f);
    Advance(1.5);  // its animation played, the copy is gone
    EXPECT_EQ(parent->ChildCount(), before);
}

// The name is trimmed before its length is taken: "  Abcdefghi " has 12 characters but 9 after
// trimming, so it stays whole. Exactly ten characters already get the dots, although no letter is
// lost.
TEST(SlotNames, TenCharactersOrMoreAreCutAfterTheTenth) {
    EXPECT_EQ(SearchingPlayer::SlotName("  Abcdefghi "), "Abcdefghi");
    EXPECT_EQ(SearchingPlayer::SlotName("Abcdefghij"), "Abcdefghij...");
    EXPECT_EQ(SearchingPlayer::SlotName("Abcdefghijkl"), "Abcdefghij...");
}

// A stake of 0 reads "Free" and its win is shown as "0", even though the row carries a win of 5. A
// row is active when its count of waiting players is something other than "0".
TEST(BetRows, WhatAStakeRowShows) {
    struct Case {
        double bet, win;
        const char* waiting;
        const char* betText;
        const char* winText;
        bool active;
    } cases[] = {
        {10, 18, "0", "Entry: 10", "18", false},
        {12.5, 22.5, "3", "Entry: 12.5", "22.5", true},
        {0, 5, "1", "Free", "0", true},
    };
    for (const Case& c : cases) {
        // The model takes the win before the stake, the reverse of the order in Case. Swapping the
        // two would still compile, since both are numbers.
        const BetRowTexts t = ItemBetTexts({"b", c.win, c.bet, c.waiting});
        EXPECT_EQ(t.bet, c.betText);
        EXPECT_EQ(t.win, c.winText);
        EXPECT_EQ(t.players, std::string("Players: ") + c.waiting);
        EXPECT_EQ(t.active, c.active);
    }
    // Equal stakes keep the server's order.
    const auto sorted = SortedBets({{"a", 0, 50, "0"}, {"b", 0, 10, "0"}, {"c", 0, 10, "0"}});
    // Sorted by stake, lowest first: b and c at 10 come before a at 50, and b stays ahead of c as
    // in the input, which gives "bca".
    EXPECT_EQ(sorted[0].BetId + sorted[1].BetId + sorted[2].BetId, "bca");
}

// The lobby name is type, mode, seats and stake, while the room name leaves out the seats.
// BetListName is the same prefix without a stake. A whole stake is written without decimals (10),
// a fractional one keeps them (12.5).
TEST(TableNames, LobbyAndRoomNamesOfAStake) {
    TableInfoModel t = OnlineStakeTable(FreshOnlineTable(2), 10, GameMode::CLASSIC);
    EXPECT_EQ(t.LobbyName, "ONLINE_CLASSIC_2_10");
    EXPECT_EQ(t.RoomName, "ONLINE_CLASSIC_10");
    EXPECT_TRUE(t.IsSearchingEnable);
    EXPECT_EQ(BetListName(GameType::ONLINE, GameMode::QUICK, 4), "ONLINE_QUICK_4");
    EXPECT_EQ(OnlineLobbyName(OnlineStakeTable(FreshOnlineTable(4), 12.5, GameMode::QUICK)), "ONLINE_QUICK_4_12.5");
}

// Besides the digits, ManageKeypad takes two commands: -2 removes the last digit and -1 empties
// the code. Both the stored code and the label on screen have to follow.
TEST_F(InGameTest, TheKeypadTakesTenDigitsAndDeletesOnlyWhatIsThere) {
    JoinPrivateTableDialogController* keypad = JoinPrivateTableDialogController::Build(rt.tree.Root());
    keypad->InitDialog();
    Advance(1);
    keypad->ManageKeypad(-2);  // delete on an empty code
    EXPECT_EQ(keypad->RoomCode(), "");
    // Eleven digits for a code of at most ten. The 0 in tenth place shows that zero is an ordinary
    // digit, and the final 7 is dropped without moving the others.
    for (int d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 7}) keypad->ManageKeypad(d);
    EXPECT_EQ(keypad->RoomCode(), "1234567890");  // the eleventh digit is ignored
    keypad->ManageKeypad(-2);
    EXPECT_EQ(keypad->RoomCode(), "123456789");
    EXPECT_EQ(rt.tree.FindShown("InputFieldPrivateTableCode")->GetBehaviour<ui::Text>()->Content(), "123456789");
    keypad->ManageKeypad(-1);
    EXPECT_EQ(keypad->RoomCode(), "");
}

}  // namespace
}  // namespace ludo::testing
