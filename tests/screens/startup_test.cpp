// From start-up to a local match without a back end: the start-up screen goes on to the sign-in
// screen (no network, or a back end that cannot be reached), whose offline offer or guest button
// signs in a guest and opens the lobby. The real connection layer is there, as in the app.
#include <gtest/gtest.h>

#include <string>

#include "ClientFixture.h"
#include "screens/startup/StartupDecision.h"

namespace ludo {
namespace {

class StartupTest : public testing::ClientFixture {
protected:
    // Asks the fixture for the connection layer, whose repeated lost-network notices the first
    // test counts.
    bool WithConnection() const override { return true; }

    // A remembered sign-in, stored to find out which ways of reaching the sign-in screen keep it
    // and which erase it.
    static LoginReqModel StoredCredentials() {
        LoginReqModel credentials;
        credentials.MobNo = "9876543210";
        credentials.Pin = "4321";
        return credentials;
    }
};

// Follows the whole way without a network, from the start-up screen through the offline offer to a
// running match against the computer. Nothing makes the device reachable here, unlike in the tests
// that call SetReachable(true).
TEST_F(StartupTest, WithoutNetworkTheStartGoesOnToSignInWhoseOfflineOfferOpensTheLobbyAsAGuest) {
    ASSERT_TRUE(PreferenceManager::SaveLoginCred(StoredCredentials()).ok());
    Go(Constant::SCENE_SPLASH);
    EXPECT_EQ(TextOf("TxtAppVersion"), "Version 1.0");
    Advance(0);
    ASSERT_EQ(Screen(), Constant::SCENE_LOGIN) << "the start-up screen must not wait for the network";
    ASSERT_TRUE(IsShown("ConfirmationDialog"));
    EXPECT_EQ(TextOf("ConfirmationDialog/MainPanel/ImgTitle/TxtTitle"), "No Internet");
    EXPECT_EQ(TextOf("ConfirmationDialog/MainPanel/TxtMessage"), "Please proceed to play offline game!");

    // The lost-network notices of the connection keep coming; the offer stays reachable.
    Advance(12);
    // At least two toasts within the 12 seconds prove that the notice repeats. The exact number
    // depends on the interval of the connection layer, which this test leaves open.
    EXPECT_GE(CountToasts("Please check internet connection!"), 2);
    EXPECT_FALSE(IsShown("LoaderDialog"));
    ASSERT_TRUE(TapAtWidget("ConfirmationDialog/MainPanel/BtnConfirm"));
    Advance(0);
    Advance(0);

    ASSERT_EQ(Screen(), Constant::SCENE_LOBBY);
    EXPECT_TRUE(ApplicationManager::IsOfflineMode());
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->userType, UserType::Guest);
    EXPECT_EQ(profile->UserId, "1");
    EXPECT_EQ(TextOf("TxtUsername"), "Guest");
    // Entering as a guest must go straight to the lobby, without the profile editor in between.
    EXPECT_EQ(profileEditorOpened_, 0);
    // The counterpart of the later test in which the sign-in screen erases these credentials.
    // Arriving from a start without network must spare them, even though a guest has played since.
    const auto kept = PreferenceManager::GetLoginCred();
    ASSERT_TRUE(kept) << "a start without network keeps the stored sign-in for the next start";
    EXPECT_EQ(kept->MobNo, "9876543210");

    Advance(20);  // offline: no loader, no more notices
    EXPECT_FALSE(IsShown("LoaderDialog"));
    ASSERT_TRUE(TapAtWidget("BtnOfflineGames"));
    Advance(0);
    ASSERT_TRUE(TapAtWidget("BtnPlayVsComputerGame"));
    Advance(1);
    ASSERT_TRUE(TapAtWidget("PlayVsComputerGameSettings/MainPanel/BtnStart"));
    Advance(0);
    EXPECT_EQ(Screen(), Constant::SCENE_GAME);
    // No toggle was touched, so the dialog's default applies: the guest and one bot.
    EXPECT_EQ(PreferenceManager::GetPlayersGameData()->size(), 2u);
}

TEST_F(StartupTest, ABackEndThatCannotBeReachedLeadsToSignInWhereTheGuestButtonPlaysOffline) {
    // This concerns the network of the device, not the server. The start-up screen therefore sends
    // its request, and the request fails.
    Device::SetReachable(true);
    Go(Constant::SCENE_SPLASH);
    // The moment at which the request fails is not fixed, so the loop runs until the screen
    // changes, with 15 as the limit, instead of advancing by a set time.
    ASSERT_TRUE(rt_->engine.RunUntil([&] { return Screen() == Constant::SCENE_LOGIN; }, 15))
        << "the failed start-up request must not keep the start-up screen";
    Advance(0);
    Advance(0);
    EXPECT_FALSE(IsShown("ConfirmationDialog")) << "the network is up: no offline offer";
    ASSERT_TRUE(TapAtWidget("BtnGuest"));
    Advance(0);
    Advance(0);
    ASSERT_EQ(Screen(), Constant::SCENE_LOBBY);
    EXPECT_TRUE(ApplicationManager::IsOfflineMode());
    Advance(20);
    EXPECT_FALSE(IsShown("LoaderDialog")) << "a guest's lobby never waits on the back end";
    EXPECT_TRUE(TapAtWidget("BtnOfflineGames"));
}

// Opens the sign-in screen directly, without the start-up screen's lost network before it. Both
// the credentials and the profile are gone afterwards, and the flag for the notice is set.
TEST_F(StartupTest, TheSignInScreenForgetsTheStoredSignInWhenReachedAnyOtherWay) {
    ASSERT_TRUE(PreferenceManager::SaveLoginCred(StoredCredentials()).ok());
    ASSERT_TRUE(PreferenceManager::SetUserProfile(Registered("5021", "9876543210")).ok());
    Go(Constant::SCENE_LOGIN);
    EXPECT_FALSE(PreferenceManager::GetLoginCred());
    EXPECT_FALSE(PreferenceManager::GetUserProfile());
    EXPECT_TRUE(Constant::IsShowNotice);
}

TEST_F(StartupTest, TheLoginButtonChecksTheMobileNumberBeforeTheOtpPanel) {
    Device::SetReachable(true);
    std::string opened;
    // Stands in for the OTP panel and packs its three arguments into one string.
    // "9876543210/remember/" therefore means that remembering is on and the code is still empty,
    // while an empty string means that the panel was not opened.
    LoginDialogController::OpenOtpLogin = [&](const std::string& mobile, bool remember, const std::string& otp) {
        opened = mobile + (remember ? "/remember" : "") + "/" + otp;
    };
    Go(Constant::SCENE_LOGIN);
    // Five digits are too few: the tap gives the toast and the panel stays closed.
    ASSERT_TRUE(ui::TypeInto("InputFieldMobileNo", "98765"));
    ASSERT_TRUE(Tap("BtnLogin"));
    EXPECT_EQ(CountToasts("Invalid Mobile No. or PIN!"), 1);
    EXPECT_EQ(opened, "");
    // TypeInto adds to what the field already holds, so 98765 and 43210 together make the ten
    // digits expected below.
    ASSERT_TRUE(ui::TypeInto("InputFieldMobileNo", "43210"));
    ASSERT_TRUE(Tap("BtnLogin"));
    EXPECT_EQ(opened, "9876543210/remember/");
    // The hook is static and refers to a local string of this test, so it must not outlive the
    // test body.
    LoginDialogController::OpenOtpLogin = {};
}

// --- the start-up reply's decisions -------------------------------------------------------

struct VersionCase {
    const char* installed;
    // An installed version above this one is stopped: 2.5 with a block of 2.4. Versions below it
    // go on, such as 1.9 with 2, and an empty text or "x" stops nothing.
    const char* block;
    // Compared as a decimal number and not part by part: "1.10" counts as 1.1, which is below an
    // installed 1.9, so that row offers no update. An empty text offers none either.
    const char* newest;
    bool maintenance;
    // Has a meaning just together with maintenance; without it the reply carries no maintenance
    // record to hold the flag.
    bool forceful;
    StartupAction action;
    // True in one row, where the maintenance is forceful and the installed version equals the
    // newest. Forceful maintenance with 1.2 installed over 1.1, and maintenance that is not
    // forceful, both give false.
    bool asksAgain;
    // Checked on its own in each row, whatever the start-up action is. The row that stops version
    // 2.5 still expects StoreUpdate, because 3 is newer.
    UpdateAction update;
};

TEST(StartupDecisionTest, VersionsCompareAsNumbersAndADamagedReplyStopsNothing) {
    const VersionCase cases[] = {
        {"1.9", "2", "1.10", false, false, StartupAction::CheckForUpdate, false, UpdateAction::ConnectAndSignIn},
        {"1.0", "2", "1.5", false, false, StartupAction::CheckForUpdate, false, UpdateAction::StoreUpdate},
        {"2.5", "2.4", "3", false, false, StartupAction::Stop, false, UpdateAction::StoreUpdate},
        {"1.0", "", "", false, false, StartupAction::CheckForUpdate, false, UpdateAction::ConnectAndSignIn},
        {"1.0", "x", "1.0", true, true, StartupAction::ShowMaintenance, true, UpdateAction::ConnectAndSignIn},
        {"1.2", "2", "1.1", true, true, StartupAction::ShowMaintenance, false, UpdateAction::ConnectAndSignIn},
        {"1.0", "2", "1.1", true, false, StartupAction::ShowMaintenance, false, UpdateAction::StoreUpdate},
    };
    // A profile with its default values counts as Android with an install from the store, which is
    // why the newer versions in the table lead to StoreUpdate.
    DeviceProfile android;
    for (const VersionCase& c : cases) {
        MaintenanceUpdateModel reply;
        reply.ActiveAppVersion.BlockVersion = c.block;
        reply.ActiveAppVersion.UpdatedAndroidAppVersion = c.newest;
        // The maintenance record is optional and its absence means normal operation. It has to be
        // created before the flag can be set through it.
        if (c.maintenance) {
            reply.MaintenanceModel = MaintenanceModel{};
            reply.MaintenanceModel->IsForefull = c.forceful;
        }
        const std::string label = std::string(c.installed) + " block " + c.block + " newest " + c.newest;
        EXPECT_EQ(DecideStartup(reply, c.installed), c.action) << label;
        EXPECT_EQ(MaintenanceAsksAgain(reply, c.installed, android), c.asksAgain) << label;
        EXPECT_EQ(DecideUpdate(reply.ActiveAppVersion, c.installed, android), c.update) << label;
    }
    DeviceProfile sideLoaded;
    // An installer other than the store switches the same update from StoreUpdate to SelfUpdate.
    sideLoaded.InstallerName = "com.example.files";
    UpdateModel newer;
    newer.UpdatedAndroidAppVersion = "1.5";
    EXPECT_EQ(DecideUpdate(newer, "1.0", sideLoaded), UpdateAction::SelfUpdate);
    DeviceProfile iphone;
    iphone.Platform = "IPhonePlayer";
    // The same reply, in which just the Android version is filled in, offers an iPhone nothing,
    // and the start goes on to connect.
    EXPECT_EQ(DecideUpdate(newer, "1.0", iphone), UpdateAction::ConnectAndSignIn);
}

}  // namespace
}  // namespace ludo
