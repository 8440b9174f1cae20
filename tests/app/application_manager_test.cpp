// The app manager on a headless runtime: persistence across screens, the screen-changed and
// foreground events, offline flag, vibration switch, sign-out paths, quitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/TempFolder.h"
#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "platform/device/Device.h"
#include "platform/screens/Runtime.h"

namespace ludo {
namespace {

using testing::TempFolder;

// Runs the application manager on a real Runtime whose engine advances only when a test says so.
// SetUp opens the preferences in a temporary folder, attaches the manager to the splash screen and
// hooks recorders onto its events and toast presenter. Each test then acts through the manager,
// the screens or the preferences, and compares what was recorded or stored. The manager's events,
// toast presenter and offline flag are static, so TearDown has to undo what a test leaves in them.
struct AppManagerFixture : ::testing::Test {
    TempFolder folder;
    Runtime rt;
    ApplicationManager* app = nullptr;
    std::vector<float> sceneChanges;
    int foregrounds = 0;
    std::vector<std::string> toasts;
    ListenerId sceneListener = 0, foregroundListener = 0;

    void SetUp() override {
        Device::Reset();
        Device::SetPersistentDataPath(folder / "data");
        PreferenceManager::Open(folder / "data");
        ApplicationManager::SetOfflineMode(false);
        for (auto name : {Constant::SCENE_SPLASH, Constant::SCENE_LOGIN, Constant::SCENE_LOBBY, Constant::SCENE_GAME})
            rt.screens.Register(std::string(name), [](ui::Node&) {});
        // A screen must be loaded before the manager can be attached to its root. The recorders
        // are added later still, so this first load never shows up in sceneChanges.
        Load(Constant::SCENE_SPLASH);
        app = rt.screens.ScreenRoot()->CreateChild("ApplicationManager")->AddBehaviour<ApplicationManager>();
        // The ids are kept because the event is static and the lambda captures this fixture: a
        // listener left behind would call into a destroyed object during a later test.
        sceneListener = ApplicationManager::OnSceneChanged.AddListener([this](float s) { sceneChanges.push_back(s); });
        foregroundListener = ApplicationManager::OnApplicationForground.AddListener([this] { ++foregrounds; });
        ApplicationManager::ToastPresenter = [this](const std::string& m, bool) { toasts.push_back(m); };
    }
    void TearDown() override {
        ApplicationManager::OnSceneChanged.RemoveListener(sceneListener);
        ApplicationManager::OnApplicationForground.RemoveListener(foregroundListener);
        ApplicationManager::ToastPresenter = {};
        ApplicationManager::SetOfflineMode(false);
        PreferenceManager::Close();
        Device::Reset();
    }
    // A failed ASSERT_TRUE returns only from this helper, so the calling test still runs on.
    // Advance(0) gives the engine a turn without moving its clock.
    void Load(std::string_view screen) {
        ASSERT_TRUE(rt.screens.LoadScreen(screen).ok());
        rt.engine.Advance(0);
    }
    // Stores both a credential and a profile, so that the sign-out tests can tell whether each was
    // cleared or kept.
    void SignIn() {
        ASSERT_TRUE(PreferenceManager::SaveLoginCred({"9876543210", "", "482915", "d", ""}).ok());
        ASSERT_TRUE(PreferenceManager::SetUserProfile(UserProfileModel{}).ok());
    }
};

TEST_F(AppManagerFixture, TheManagerOutlivesScreenChangesAndMakesTheCacheFolder) {
    // The manager was attached to the splash screen's root, so these two loads leave behind the
    // screen it was created on.
    Load(Constant::SCENE_LOBBY);
    Load(Constant::SCENE_GAME);
    EXPECT_EQ(ApplicationManager::Instance, app);
    EXPECT_FALSE(app->IsDestroyed());
    EXPECT_EQ(ApplicationManager::CachePath, Device::TemporaryCachePath().string() + "/Resources/Cache/");
    EXPECT_TRUE(std::filesystem::is_directory(ApplicationManager::CachePath));
    EXPECT_EQ(ApplicationManager::listblockedNames, (std::vector<std::string>{"chor", "fake", "vesk"}));
}

TEST_F(AppManagerFixture, AScreenChangeAnnouncesTheScaleOnlyWhenARatioIsKnownAndNotForTheSplash) {
    Load(Constant::SCENE_LOBBY);  // nothing stored yet
    EXPECT_TRUE(sceneChanges.empty());

    PreferenceManager::SetScaleRatio(0.7f);
    // The ratio is known by now, so the list staying empty here is due to the splash alone. The
    // login and game loads then add one 0.7 each.
    Load(Constant::SCENE_SPLASH);
    EXPECT_TRUE(sceneChanges.empty());
    Load(Constant::SCENE_LOGIN);
    EXPECT_EQ(sceneChanges, (std::vector<float>{0.7f}));
    Load(Constant::SCENE_GAME);
    EXPECT_EQ(sceneChanges, (std::vector<float>{0.7f, 0.7f}));
}

TEST_F(AppManagerFixture, ANewRatioIsAnnouncedAtOnceUnlessItIsZero) {
    PreferenceManager::SetScaleRatio(0.55f);
    // The listener runs inside this call: no screen is loaded and the engine gets no turn before
    // the check.
    ApplicationManager::ScaleRatioReceived();
    EXPECT_EQ(sceneChanges, (std::vector<float>{0.55f}));
    EXPECT_EQ(app->scaleFactor, 0.55f);
    PreferenceManager::SetScaleRatio(0);
    ApplicationManager::ScaleRatioReceived();
    // Still the one entry from 0.55, so the zero ratio reached no listener.
    EXPECT_EQ(sceneChanges.size(), 1u);
}

TEST_F(AppManagerFixture, ReturningToTheForegroundIsAnnouncedOnlyOutsideOfflineMode) {
    rt.screens.SetApplicationPaused(true);
    EXPECT_EQ(foregrounds, 0);
    rt.screens.SetApplicationPaused(false);
    EXPECT_EQ(foregrounds, 1);

    ApplicationManager::SetOfflineMode(true);
    rt.screens.SetApplicationPaused(true);
    // A full pause and resume, as above, but the count stays at 1 because offline mode is on.
    rt.screens.SetApplicationPaused(false);
    EXPECT_EQ(foregrounds, 1);
}

TEST_F(AppManagerFixture, SettingOfflineModeTellsTheListenersEveryTime) {
    std::vector<bool> seen;
    auto id = ApplicationManager::OnOfflineModeChanged.AddListener([&](bool offline) { seen.push_back(offline); });
    ApplicationManager::SetOfflineMode(true);
    // Repeating the same value is deliberate: the event fires per call, not per change, hence two
    // trues in the result.
    ApplicationManager::SetOfflineMode(true);
    ApplicationManager::SetOfflineMode(false);
    // The lambda holds a reference to the local vector, so it must be removed before the test
    // returns.
    ApplicationManager::OnOfflineModeChanged.RemoveListener(id);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(ApplicationManager::IsOfflineMode());
}

TEST_F(AppManagerFixture, TheDeviceVibratesOnlyWhenTheSwitchIsOn) {
    // Nothing has been stored for the switch yet, which shows that it counts as off until enabled.
    ApplicationManager::Vibrate();
    EXPECT_EQ(Device::VibrationCount(), 0);
    PreferenceManager::SetVibrationStatus(EnableStatus::ENABLE);
    ApplicationManager::Vibrate();
    EXPECT_EQ(Device::VibrationCount(), 1);
}

TEST_F(AppManagerFixture, DeviceFactsComeFromTheProfileAndTheNetwork) {
    EXPECT_EQ(ApplicationManager::GetAppVersion(), "Version 1.0");
    EXPECT_EQ(ApplicationManager::GetDeviceId(), Device::UniqueIdentifier());
    EXPECT_TRUE(ApplicationManager::GetInternetStatus());
    Device::SetReachable(false);
    EXPECT_FALSE(ApplicationManager::GetInternetStatus());
    DeviceProfile rooted;
    rooted.IsRooted = true;
    Device::SetProfile(rooted);
    EXPECT_TRUE(ApplicationManager::IsDeviceRooted());
}

TEST_F(AppManagerFixture, AServerSignOutClearsTheAccountShowsTheMessageAndOpensTheSignIn) {
    Load(Constant::SCENE_LOBBY);
    SignIn();
    EXPECT_TRUE(ApplicationManager::ForceLogout("Logged in on another device"));
    rt.engine.Advance(0);
    EXPECT_EQ(rt.screens.ActiveScreenName(), Constant::SCENE_LOGIN);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Logged in on another device"}));
    EXPECT_FALSE(PreferenceManager::GetLoginCred().has_value());
    EXPECT_FALSE(PreferenceManager::GetUserProfile().has_value());
}

TEST_F(AppManagerFixture, AServerSignOutOnTheSignInScreenIsIgnored) {
    Load(Constant::SCENE_LOGIN);
    // Credentials are stored first so that an ignored sign-out can be told from one that cleared
    // them.
    SignIn();
    EXPECT_FALSE(ApplicationManager::ForceLogout("bye"));
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(PreferenceManager::GetLoginCred().has_value());
}

TEST_F(AppManagerFixture, TheUsersLogoutWaitsForTheSignOutBeforeOpeningTheSignIn) {
    Load(Constant::SCENE_LOBBY);
    SignIn();
    std::function<void()> finishSignOut;
    // The callback is parked instead of run, which imitates a sign-out still in progress. The
    // credential is already gone at this point; only the screen change waits.
    ApplicationManager::Logout([&](std::function<void()> done) { finishSignOut = std::move(done); });
    EXPECT_FALSE(PreferenceManager::GetLoginCred().has_value());
    // Without this turn a screen change already queued would go unnoticed, and the lobby check
    // would prove nothing.
    rt.engine.Advance(0);
    EXPECT_EQ(rt.screens.ActiveScreenName(), Constant::SCENE_LOBBY);
    // Calling an empty std::function throws, so the test stops here if the sign-out was never
    // started.
    ASSERT_TRUE(finishSignOut);
    finishSignOut();
    rt.engine.Advance(0);
    EXPECT_EQ(rt.screens.ActiveScreenName(), Constant::SCENE_LOGIN);
}

TEST_F(AppManagerFixture, LikeOpensTheFacebookAddressOfTheContactDataWhenThereIsOne) {
    app->LikeApp();
    EXPECT_TRUE(Device::OpenedUrls().empty());
    ContactModel contact;
    contact.Facebook = "https://facebook.example/ludovelmora";
    PreferenceManager::SetContactUsData(contact);
    // The earlier call without contact data opened nothing, so exactly one address is expected.
    app->LikeApp();
    EXPECT_EQ(Device::OpenedUrls(), std::vector<std::string>{"https://facebook.example/ludovelmora"});
}

TEST_F(AppManagerFixture, QuittingSavesThePreferencesAndAsksTheScreensToQuit) {
    // Leaves a change unsaved, so that the last check can only pass if quitting saved it.
    PreferenceManager::Store().SetInt("unsaved", 1);
    ApplicationManager::Quit();
    EXPECT_TRUE(rt.screens.QuitRequested());
    EXPECT_FALSE(PreferenceManager::Store().HasUnsavedChanges());
}

}  // namespace
}  // namespace ludo
