// The game menu: leaving a local game goes straight to the lobby, leaving an online game asks
// first; the in-game settings show and store their switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DialogControllers.h"
#include "ingame_fixture.h"
#include "lobby/GameMenuController.h"
#include "lobby/GameSettingsDialogController.h"
#include "platform/ui/Selectable.h"

namespace ludo {
namespace {

using testing::InGameTest;

// The parameter is the kind of local game, so the one test body below runs once for each value
// listed in the instantiation.
class InGameLocalLeaveTest : public InGameTest, public ::testing::WithParamInterface<GameType> {};

TEST_P(InGameLocalLeaveTest, LeavingALocalGameGoesStraightToTheLobbyWithoutAsking) {
    StartMatch(GetParam(), 2, /*bots=*/false);
    Advance(3.5);  // the first turn shows the menu button
    ASSERT_TRUE(ui::Tap("BtnMenu"));
    ASSERT_TRUE(IsShown("GameMenu"));
    // The menu has to be told the kind of the running game, since the way out depends on it.
    EXPECT_EQ(panels->Menu->gameType, GetParam());
    ASSERT_TRUE(ui::Tap("BtnExit"));
    // Comparing the whole list also shows that the lobby was loaded just once.
    EXPECT_EQ(shell().loadedScreens, std::vector<std::string>{"_Lobby"});
    EXPECT_FALSE(IsShown("GameMenu"));
    EXPECT_FALSE(IsShown("ConfirmationDialog"));
}

INSTANTIATE_TEST_SUITE_P(InGameLocalGames, InGameLocalLeaveTest, ::testing::Values(GameType::COMPUTER, GameType::LOCAL),
                         [](const ::testing::TestParamInfo<GameType>& info) {
                             // Gives the two runs readable names in place of the default numeric
                             // suffixes.
                             return info.param == GameType::COMPUTER ? "AgainstTheComputer" : "PassAndPlay";
                         });

TEST_F(InGameTest, LeavingAnOnlineGameAsksFirstAndNoKeepsTheGame) {
    // The match itself is played against the computer. Only the type passed to ShowGameMenu()
    // below makes the menu treat it as an online game, so no server is needed.
    StartMatch(GameType::COMPUTER, 2);
    int leaveRequests = 0;
    // Takes the place of the real leave request and counts how often the menu asks for one.
    panels->Menu->OnLeaveRequest = [&] { ++leaveRequests; };

    panels->Shell().ShowGameMenu(GameType::ONLINE);
    ASSERT_TRUE(ui::Tap("BtnExit"));
    ASSERT_TRUE(IsShown("ConfirmationDialog"));
    EXPECT_EQ(dialogs->ConfirmationDialog()->TxtTitle()->Content(), "Exit to Lobby");
    EXPECT_EQ(dialogs->ConfirmationDialog()->TxtMessage()->Content(), "Are you sure you want to leave the game?");
    ASSERT_TRUE(ui::Tap("BtnCancel"));
    EXPECT_EQ(leaveRequests, 0);
    // After "no", neither a request nor a change of screen may have happened.
    EXPECT_TRUE(shell().loadedScreens.empty());

    // A private game is handled like an online one: it asks first too. This time the answer is
    // yes.
    panels->Shell().ShowGameMenu(GameType::PRIVATE);
    ASSERT_TRUE(ui::Tap("BtnExit"));
    ASSERT_TRUE(ui::Tap("BtnConfirm"));
    EXPECT_EQ(leaveRequests, 1);
    EXPECT_TRUE(shell().loadedScreens.empty()) << "the server's answer leaves the room";
}

TEST_F(InGameTest, TheInGameSettingsShowTheStoredSwitchesAndStoreEachChangeAtOnce) {
    StartMatch(GameType::COMPUTER, 2);
    // Stored before the menu opens, with vibration set differently from the other two, so a switch
    // that showed a fixed state would be noticed.
    PreferenceManager::SetAudioStatus(EnableStatus::ENABLE);
    PreferenceManager::SetVibrationStatus(EnableStatus::DISABLE);
    PreferenceManager::SetChatStatus(EnableStatus::ENABLE);
    panels->Shell().ShowGameMenu(GameType::COMPUTER);
    ASSERT_TRUE(ui::Tap("BtnSettings"));
    Advance(0.5);
    ASSERT_TRUE(IsShown("GameSettingsDialog"));
    GameSettingsDialogController* settings = panels->Settings;
    EXPECT_TRUE(settings->ToggleSound->IsOn());
    EXPECT_FALSE(settings->ToggleVibration->IsOn());
    EXPECT_TRUE(settings->ToggleGameChat->IsOn());

    // Forgets the sounds of the taps that led here, so the two clicks expected below belong to the
    // two switches.
    audio->ClearJournal();
    ASSERT_TRUE(ui::Tap("ToggleVibration"));
    ASSERT_TRUE(ui::Tap("ToggleGameChat"));
    // Read while the dialog is still open: the change must not wait for it to be closed. Each tap
    // flips the stored value, turning vibration on and chat off.
    EXPECT_TRUE(PreferenceManager::GetVibrationStatus());
    EXPECT_FALSE(PreferenceManager::GetChatStatus());
    EXPECT_EQ(Plays("sounds/ButtonClick.wav"), 2);

    // The longer path selects this dialog's own close button.
    ASSERT_TRUE(ui::Tap("GameSettingsDialog/MainPanel/BtnClose"));
    Advance(0.5);
    EXPECT_FALSE(IsShown("GameSettingsDialog"));
}

}  // namespace
}  // namespace ludo
