// The game menu: leaving a local game goes straight to the lobby, leaving an online game asks
// first; the in-game settings show and store their switches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/DialogControllers.h"
#include "app/ToastController.h"
#include "ingame_fixture.h"
#include "screens/game/GameMenuController.h"
#include "screens/game/GameRuleDialogController.h"
#include "screens/game/GameSettingsDialogController.h"
#include "platform/device/Device.h"
#include "platform/ui/Selectable.h"

namespace ludo {
namespace {

using testing::InGameTest;

// Taps the in-game menu and its dialogs by node name on a running match, then reads the effect
// where it lands: a screen load recorded by the stored shell, a call of the menu's leave hook, a
// stored preference or a shared item. The kind of game handed to the menu decides whether leaving
// asks first. Settings, sharing and rules also rest on process-wide state (preferences, Device,
// static asset paths), so each case sets the values it needs before it opens the dialog that uses
// them.
class InGameLocalLeaveTest : public InGameTest, public ::testing::WithParamInterface<GameType> {};

TEST_P(InGameLocalLeaveTest, LeavingALocalGameGoesStraightToTheLobbyWithoutAsking) {
    StartMatch(GetParam(), 2, /*bots=*/false);
    Advance(3.5);  // the first turn shows the menu button
    ASSERT_TRUE(ui::Tap("BtnMenu"));
    ASSERT_TRUE(IsShown("GameMenu"));
    EXPECT_EQ(panels->Menu->gameType, GetParam());
    ASSERT_TRUE(ui::Tap("BtnExit"));
    // Comparing the whole list, not just its last entry, also proves that the lobby was loaded
    // once and nothing else was.
    EXPECT_EQ(shell().loadedScreens, std::vector<std::string>{"_Lobby"});
    EXPECT_FALSE(IsShown("GameMenu"));
    EXPECT_FALSE(IsShown("ConfirmationDialog"));
}

INSTANTIATE_TEST_SUITE_P(InGameLocalGames, InGameLocalLeaveTest, ::testing::Values(GameType::COMPUTER, GameType::LOCAL),
                         [](const ::testing::TestParamInfo<GameType>& info) {
                             // The returned text becomes part of the test's name, where gtest
                             // accepts only letters, digits and underscores and needs each name to
                             // be unique.
                             return info.param == GameType::COMPUTER ? "AgainstTheComputer" : "PassAndPlay";
                         });

TEST_F(InGameTest, LeavingAnOnlineGameAsksFirstAndNoKeepsTheGame) {
    StartMatch(GameType::COMPUTER, 2);
    int leaveRequests = 0;
    // A counter in place of the hook makes the request to leave visible without any server.
    panels->Menu->OnLeaveRequest = [&] { ++leaveRequests; };

    // The match itself is a COMPUTER one. The type passed here is what the menu goes by, so the
    // online path can be tested on a local match.
    panels->Shell().ShowGameMenu(GameType::ONLINE);
    ASSERT_TRUE(ui::Tap("BtnExit"));
    ASSERT_TRUE(IsShown("ConfirmationDialog"));
    EXPECT_EQ(dialogs->ConfirmationDialog()->TxtTitle()->Content(), "Exit to Lobby");
    EXPECT_EQ(dialogs->ConfirmationDialog()->TxtMessage()->Content(), "Are you sure you want to leave the game?");
    ASSERT_TRUE(ui::Tap("BtnCancel"));
    EXPECT_EQ(leaveRequests, 0);
    EXPECT_TRUE(shell().loadedScreens.empty());

    // A private game takes the same asking path. The count was still 0 after the refusal, so the 1
    // below comes from this confirmation alone.
    panels->Shell().ShowGameMenu(GameType::PRIVATE);
    ASSERT_TRUE(ui::Tap("BtnExit"));
    ASSERT_TRUE(ui::Tap("BtnConfirm"));
    EXPECT_EQ(leaveRequests, 1);
    EXPECT_TRUE(shell().loadedScreens.empty()) << "the server's answer leaves the room";
}

TEST_F(InGameTest, TheInGameSettingsShowTheStoredSwitchesAndStoreEachChangeAtOnce) {
    StartMatch(GameType::COMPUTER, 2);
    PreferenceManager::SetAudioStatus(EnableStatus::ENABLE);
    // Vibration differs from the other two, so a dialog that showed one default for all three
    // switches would fail.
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

    // Drops the clicks made on the way into the dialog, so that the two plays counted below belong
    // to the two switches.
    audio->ClearJournal();
    ASSERT_TRUE(ui::Tap("ToggleVibration"));
    ASSERT_TRUE(ui::Tap("ToggleGameChat"));
    // Read while the dialog is still open: the change must be stored by the tap itself, not on
    // closing.
    EXPECT_TRUE(PreferenceManager::GetVibrationStatus());
    EXPECT_FALSE(PreferenceManager::GetChatStatus());
    EXPECT_EQ(Plays("sounds/ButtonClick.wav"), 2);

    ASSERT_TRUE(ui::Tap("GameSettingsDialog/MainPanel/BtnClose"));
    Advance(0.5);
    EXPECT_FALSE(IsShown("GameSettingsDialog"));
}

TEST_F(InGameTest, ShareWritesTheAppIconAndOpensTheShareSheetWithTheInvitationOnlyWithNetwork) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path cache = fs::temp_directory_path() / ("ingame_share_" + std::to_string(::getpid()));
    fs::remove_all(cache);
    Device::Reset();
    Device::SetTemporaryCachePath(cache);
    GameSettingsDialogController::AppIconFile = fs::path(LUDO_SOURCE_DIR) / "assets/pictures/app_icon.png";
    UserProfileModel profile;
    // This code and the brand name below come back in the shared subject and text, which shows
    // that both are filled in from stored data.
    profile.RefferCode = "VEL123";
    ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
    ContactModel contact;
    contact.BrandName = "Ludo Velmora";
    PreferenceManager::SetContactUsData(contact);
    StartMatch(GameType::COMPUTER, 2);
    // Opens the settings directly, without passing through the menu.
    panels->Settings->InitDialog();
    Advance(0.5);

    // The offline attempt has to come first: once a share has succeeded, neither the empty list
    // nor the absent file could be checked.
    Device::SetReachable(false);
    ASSERT_TRUE(ui::Tap("BtnShare"));
    Advance(0.1);
    EXPECT_TRUE(Device::SharedItems().empty());
    ASSERT_NE(dialogs->Toast()->CurrentToast(), nullptr);
    EXPECT_EQ(dialogs->Toast()->CurrentToast()->GetBehaviourInChildren<ui::Text>()->Content(),
              "Please check internet connection!");
    // No file means that the connection is checked before the icon is written, not just before the
    // sheet opens.
    EXPECT_FALSE(fs::exists(cache / "capture.png"));

    Device::SetReachable(true);
    ASSERT_TRUE(ui::Tap("BtnShare"));
    // There is no Advance after the tap, so the share must be complete by the time the tap
    // returns.
    ASSERT_EQ(Device::SharedItems().size(), 1u);
    const ShareRequest& shared = Device::SharedItems().front();
    EXPECT_EQ(shared.filePath, (cache / "capture.png").string());
    // Equal sizes serve as a short check that the whole icon was copied.
    EXPECT_EQ(fs::file_size(shared.filePath), fs::file_size(GameSettingsDialogController::AppIconFile));
    EXPECT_EQ(shared.subject, "Let's Play Ludo Velmora");
    EXPECT_EQ(shared.text,
              "I am Playing Ludo Velmora! This game is awesome! You should try it!\nDownload The App and Get Signup "
              "Bonus 10 Rs.\nReferral code is :VEL123\nInstall Now :-" +
                  GameSettingsDialogController::ProductWebAddress);
    // Device state outlives the test, so it is reset here as well as at the start.
    Device::Reset();
    fs::remove_all(cache);
}

// The rules ship with the app: a match with no server (here none exists at all) shows them, and
// the tabs switch between the two modes' texts.
TEST_F(InGameTest, GameRulesShowTheShippedRulesWithoutANetwork) {
    // A static setting, to be in place before the dialog reads its texts.
    GameRuleDialogController::RulesFolder = std::filesystem::path(LUDO_SOURCE_DIR) / "assets" / "rules";
    StartMatch(GameType::COMPUTER, 2, /*bots=*/false);
    Advance(3.5);
    ASSERT_TRUE(ui::Tap("BtnMenu"));
    ASSERT_TRUE(ui::Tap("BtnGameRule"));
    Advance(0.5);
    ASSERT_TRUE(IsShown("GameRuleDialog"));
    EXPECT_FALSE(IsShown("GameMenu"));
    const ui::Text* content = panels->Rules->TxtContent;
    EXPECT_EQ(content->Content(), GameRuleDialogController::ShippedRules("classic"));
    // The comparison above would also hold if both sides were empty; a phrase from the rules
    // themselves rules that out.
    EXPECT_NE(content->Content().find("Roll a 6"), std::string::npos) << content->Content();
    ASSERT_TRUE(ui::Tap("ToggleOneGoti"));
    EXPECT_EQ(content->Content(), GameRuleDialogController::ShippedRules("onegoti"));
    EXPECT_FALSE(content->Content().empty());
    // The short name is tried only if the tap on the full path fails.
    ASSERT_TRUE(ui::Tap("GameRuleDialog/MainPanel/BtnClose") || ui::Tap("BtnClose"));
    Advance(1);
    EXPECT_FALSE(IsShown("GameRuleDialog"));
}

}  // namespace
}  // namespace ludo
