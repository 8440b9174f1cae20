// The lobby as a guest uses it: the online gate and its toasts, the guest prompt, the profile
// display, the profile-editing hook, the offline panel and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientFixture.h"
#include "app/DialogControllers.h"

namespace ludo {
namespace {

using testing::ClientFixture;
using LobbyTest = ClientFixture;

// Taps lobby buttons as a guest or a registered user and reads the toasts, dialogs and current
// screen that follow. The device profile, network state and stored user are set first, because the
// online gate decides from them: network, then guest, handheld, rooted and platform, with the
// first check that fails giving the only answer. The other cases cover the guest prompt, the
// profile display and editor, the offline panel and back key, and the buttons that depend on the
// stored contact data or on the lobby hooks.
struct GateCase {
    const char* title;
    bool guest;
    bool network;
    bool handheld;
    bool rooted;
    const char* platform;
    const char* toast;  // nullptr: no toast
    bool guestPrompt;
};

class LobbyGateTest : public ClientFixture, public ::testing::WithParamInterface<GateCase> {};

// Runs all three online buttons through one row of the table in a single lobby visit. Whatever a
// button opens is closed again before the next tap, so each starts from a bare lobby.
TEST_P(LobbyGateTest, EachOnlineButtonPassesTheGateInOrder) {
    const GateCase& c = GetParam();
    DeviceProfile device;
    device.IsHandheld = c.handheld;
    device.IsRooted = c.rooted;
    device.Platform = c.platform;
    Device::SetProfile(device);
    Device::SetReachable(c.network);
    int opened = 0;
    if (c.guest) {
        EnterLobbyAsGuest();
    } else {
        // The user has to be stored before the lobby loads, or it would come up for somebody else.
        ASSERT_TRUE(PreferenceManager::SetUserProfile(Registered("5021", "9876543210")).ok());
        Go(Constant::SCENE_LOBBY);
    }
    for (const char* button : {"BtnPlayOnlineGame", "BtnPlayOneGoti", "BtnPlayPrivateGame"}) {
        // Emptied for each button, so the one-entry comparison below proves exactly one toast per
        // tap.
        toasts_.clear();
        ASSERT_TRUE(Tap(button)) << button;
        Advance(0);
        if (c.toast) {
            EXPECT_EQ(toasts_, std::vector<std::string>{c.toast}) << button;
        } else {
            EXPECT_TRUE(toasts_.empty()) << button;
        }
        EXPECT_EQ(IsShown("ConfirmationDialog"), c.guestPrompt) << button;
        if (c.guestPrompt) {
            EXPECT_EQ(TextOf("ConfirmationDialog/MainPanel/ImgTitle/TxtTitle"), "Alert");
            EXPECT_EQ(TextOf("ConfirmationDialog/MainPanel/TxtMessage"),
                      "You are a Guest User, If you want to Play Online please login!");
            ASSERT_TRUE(Tap("ConfirmationDialog/MainPanel/BtnCancel"));  // "No" closes it
            Advance(0);
            EXPECT_FALSE(IsShown("ConfirmationDialog"));
        }
        Advance(1);  // the open animation
        // The buttons do not all open the same set-up dialog, so both are looked for and the one
        // that is not shown is skipped.
        for (const char* dialog : {"OnlineGameSettings", "PrivateGameSettings"}) {
            if (!IsShown(dialog)) continue;
            ++opened;
            ASSERT_TRUE(Tap(std::string(dialog) + "/MainPanel/BtnBack"));
            Advance(1);
        }
    }
    // Either each of the three buttons opened one set-up dialog or, when a toast or the prompt is
    // expected, none did.
    EXPECT_EQ(opened, c.toast || c.guestPrompt ? 0 : 3);
}

// Some rows fail several checks at once, which is what fixes the order. The rooted desktop that is
// not handheld must be refused for not being handheld, and the rooted iPhone for being rooted,
// although its platform would be refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, LobbyGateTest,
    ::testing::Values(
        GateCase{"AGuestWithoutNetworkIsToldToCheckTheConnectionFirst", true, false, true, false, "Android",
                 "Please check internet connection!", false},
        GateCase{"AGuestWithNetworkGetsTheGuestPrompt", true, true, true, false, "Android", nullptr, true},
        GateCase{"AGuestOnARootedDesktopStillGetsTheGuestPromptFirst", true, true, false, true, "WindowsPlayer",
                 nullptr, true},
        GateCase{"ARegisteredUserOnADeviceThatIsNotHandheldIsRefused", false, true, false, true, "WindowsPlayer",
                 "Online game can only be played on handheld device!", false},
        GateCase{"ARegisteredUserOnARootedPhoneIsRefused", false, true, true, true, "IPhonePlayer",
                 "Online game can't be played on rooted device!", false},
        GateCase{"ARegisteredUserOffAndroidIsRefused", false, true, true, false, "IPhonePlayer",
                 "Online game can only be played on android device!", false},
        GateCase{"ARegisteredUserOnAnAndroidPhoneOpensTheSetUp", false, true, true, false, "Android", nullptr,
                 false}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.title); });

TEST_F(LobbyTest, YesOnTheGuestPromptLoadsTheSignInScreen) {
    Device::SetReachable(true);
    EnterLobbyAsGuest();
    ASSERT_TRUE(Tap("BtnPlayOnlineGame"));
    Advance(0);
    ASSERT_TRUE(Tap("ConfirmationDialog/MainPanel/BtnConfirm"));
    Advance(0);
    EXPECT_EQ(Screen(), Constant::SCENE_LOGIN);
}

TEST_F(LobbyTest, TheProfileButtonGivesAGuestThePromptAndWithoutNetworkTheToast) {
    EnterLobbyAsGuest();
    ASSERT_TRUE(Tap("BtnProfile"));
    Advance(0);
    EXPECT_EQ(CountToasts("Please check internet connection!"), 1);
    EXPECT_FALSE(IsShown("ConfirmationDialog"));
    // Only the network changes between the two taps, so the profile button also checks the
    // connection before it looks at the guest.
    Device::SetReachable(true);
    ASSERT_TRUE(Tap("BtnProfile"));
    Advance(0);
    EXPECT_TRUE(IsShown("ConfirmationDialog"));
}

TEST_F(LobbyTest, AGuestSeesTheGuestProfileAndNeverTheProfileEditor) {
    Device::SetReachable(true);
    EnterLobbyAsGuest();
    EXPECT_EQ(TextOf("TxtUsername"), "Guest");
    EXPECT_EQ(TextOf("TxtCoins"), "0");
    EXPECT_EQ(profileEditorOpened_, 0) << "a guest has no mobile number and could never close the editor";
    // The network was switched on before entering, so being offline here comes from the guest and
    // not from the connection.
    EXPECT_TRUE(ApplicationManager::IsOfflineMode()) << "a guest's lobby stays offline";
    EXPECT_TRUE(TapAtWidget("BtnOfflineGames")) << "nothing covers the lobby";
}

TEST_F(LobbyTest, ARegisteredUserWithoutAMobileNumberGetsTheProfileEditor) {
    // The empty second argument is the mobile number, and its absence is what brings up the
    // editor.
    UserProfileModel profile = Registered("5021", "");
    // 19 characters, too long for the display: the first 15, including the space, are kept and
    // "..." is added.
    profile.UName = "Sundaramoorthy Iyer";
    // Shown with two decimals, so 1234.567 is rounded to 1234.57.
    profile.Coins = 1234.567;
    ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
    Go(Constant::SCENE_LOBBY);
    // Counted as soon as the lobby has loaded: the editor opens without any tap, and the wait
    // below is only for its dialog to appear.
    EXPECT_EQ(profileEditorOpened_, 1);
    Advance(0.5);
    EXPECT_TRUE(IsShown("ProfileModificationDialog"));
    EXPECT_EQ(TextOf("TxtUsername"), "Sundaramoorthy ...");
    EXPECT_EQ(TextOf("TxtCoins"), "1234.57");
}

TEST_F(LobbyTest, TheOfflinePanelOpensAndClosesAndTheBackKeyOpensTheExitDialog) {
    EnterLobbyAsGuest();
    EXPECT_FALSE(IsShown("OfflineGamePanel"));
    ASSERT_TRUE(TapAtWidget("BtnOfflineGames"));
    Advance(0);
    EXPECT_TRUE(IsShown("BtnPlayVsComputerGame"));
    EXPECT_TRUE(IsShown("BtnPlayOfflineGame"));
    ASSERT_TRUE(TapAtWidget("BtnOffOfflineGames"));
    Advance(0);
    EXPECT_FALSE(IsShown("OfflineGamePanel"));

    // With the offline panel closed again, the key acts on the bare lobby and asks before leaving.
    rt_->tree.KeyDown(ui::Key::Back);
    Advance(1);
    EXPECT_TRUE(IsShown("ExitGameDialog"));
    ASSERT_TRUE(Tap("ExitGameDialog/MainPanel/BtnCancel"));
    Advance(1);
    EXPECT_FALSE(IsShown("ExitGameDialog"));
    EXPECT_EQ(Screen(), Constant::SCENE_LOBBY);
}

TEST_F(LobbyTest, WithoutMoneyFeaturesTheWithdrawalAndLeaderboardButtonsAreHidden) {
    int shopOpened = 0;
    // With a shop to open, a count that stays 0 shows that the button itself is inert, not that
    // its screen is absent.
    LobbyHooks::OpenShop = [&shopOpened] { ++shopOpened; };  // a build that has the shop
    EnterLobbyAsGuest();
    EXPECT_FALSE(IsShown("BtnWithdrawAmount"));
    EXPECT_FALSE(IsShown("BtnWithdrawHistory"));
    EXPECT_FALSE(IsShown("BtnLeaderboard"));
    EXPECT_FALSE(IsShown("BtnGifts"));
    EXPECT_TRUE(IsShown("BtnShare"));
    // Sounds from entering the lobby are dropped, so an empty journal speaks for this tap alone.
    audio_->ClearJournal();
    ASSERT_TRUE(Tap("BtnAddCoin"));
    EXPECT_TRUE(audio_->Journal().empty()) << "the add-coin button does nothing, not even the sound";
    EXPECT_EQ(shopOpened, 0);
    // The hook is shared by the whole process and captures a local counter, so it must not outlive
    // this test.
    LobbyHooks::OpenShop = {};
}

TEST_F(LobbyTest, MoneyButtonsWhoseScreensAreNotBuiltAreHidden) {
    // Active contact data is what turns the money features on: the leaderboard button, hidden in
    // the case above, now shows. It is stored before the lobby is entered.
    PreferenceManager::SetContactUsData([] {
        ContactModel c;
        c.IsActive = true;
        return c;
    }());
    EnterLobbyAsGuest();
    EXPECT_TRUE(IsShown("BtnLeaderboard"));
    // The expectation is read from the hooks themselves, so the case holds whichever of these
    // screens are present: a button shows exactly when its hook is set.
    const std::pair<const char*, bool> money[] = {{"BtnAddCoin", bool(LobbyHooks::OpenShop)},
                                                  {"BtnWithdrawAmount", bool(LobbyHooks::OpenWithdrawAmount)},
                                                  {"BtnWithdrawHistory", bool(LobbyHooks::OpenWithdrawHistory)}};
    for (auto [button, built] : money) EXPECT_EQ(IsShown(button), built) << button << (built ? " has" : " has no") << " screen";
}

}  // namespace
}  // namespace ludo
