// Every branch of the start-up sequence, with the back end's start-up reply set through its
// configuration: a blocked version stops silently, maintenance (its "OK" asks again while it is
// forceful and the app is not newer than the published version), versions compared as decimal
// numbers, the store's update offer, the self-update of other installs, the hub connection, and
// the automatic sign-in from stored credentials with the resumption of a running game.
#include <gtest/gtest.h>

#include <fstream>

#include "AccountFixture.h"
#include "app/ApplicationDialogManager.h"
#include "app/DialogAutoUpdateController.h"
#include "core/crypto/PackageSignature.h"
#include "platform/device/PackageInstaller.h"
#include "net/ServerManager.h"
#include "server/storage/Storage.h"

namespace ludo::testing {
namespace {

// Starts the app against a server whose start-up reply is chosen by the test, and checks where the
// sequence stops or which screen it reaches. A StartupReply is turned into the server's
// configuration text by StartupConfig(), and Start() sets the device's version and installer,
// starts the server with that text and then starts the app. Tests that try several replies stop
// the app and discard the server between them. Those about the hub, a resumed game or refused
// credentials use the server's default configuration instead.
struct StartupReply {
    std::string newest = "1.0";  // UpdatedAndroidAppVersion
    // An installed version above this number is blocked. The installed versions used here go up to
    // 2.0, so 99 blocks none of them.
    std::string block = "99";
    bool maintenance = false;
    bool forceful = false;
};

std::string StartupConfig(const StartupReply& r) {
    // Stays null unless maintenance is wanted: the presence of the object, not a flag inside it,
    // is what announces maintenance.
    json::Json maintenance = nullptr;
    if (r.maintenance) maintenance = {{"IsForefull", r.forceful}, {"Msg", "Back soon: servers are being upgraded."}};
    // {BaseUrl} in the package link is replaced by the server's own address before the app sees
    // it. ScaleRatio is 1.25 so that ReplyArrived() can recognise this reply.
    json::Json config = {{"Startup",
                          {{"MaintenanceModel", maintenance},
                           {"ActiveAppVersion",
                            {{"IOSAppLink", ""},
                             {"AndroidAppLink", "{BaseUrl}download/ludo.apk"},
                             {"UpdatedAndroidAppVersion", r.newest},
                             {"UpdatedIOSAppVersion", r.newest},
                             {"BlockVersion", r.block},
                             {"IsForcefulUpdate", false}}},
                           {"ScaleRatio", 1.25}}}};
    return json::Dump(config);
}

class StartupBranches : public AccountFixture {
protected:
    // The device profile is set before StartApp() because the sequence reads the version and
    // installer as it runs. The default installer is the Play Store's package name, which leads to
    // the store offer; another name leads to the self-update.
    void Start(const StartupReply& reply, std::string installed = "1.0", std::string installer = "com.android.vending") {
        DeviceProfile device;
        device.AppVersion = std::move(installed);
        device.InstallerName = std::move(installer);
        Device::SetProfile(device);
        StartServer(StartupConfig(reply));
        StartApp();
    }
    // The start-up reply has arrived: it stores its scale ratio before the screen hears of it.
    bool ReplyArrived() {
        // Useful where the sequence stops without showing anything that could be waited for. 1.25
        // has an exact binary form, so comparing floats with == is reliable here.
        return RunUntil([] { return PreferenceManager::GetScaleRatio() == 1.25f; });
    }
    std::string InfoTitle() const { return TextOf("InfoDialog/MainPanel/ImgTitle/TxtTitle"); }
    std::string InfoMessage() const { return TextOf("InfoDialog/MainPanel/TxtMessage"); }
};

// Installed 2.0 is above the blocked 1.5 and equal to the newest 2.0, so an update offer cannot be
// the reason for the stop. The two seconds of running give a dialog, loader or toast time to show
// up.
TEST_F(StartupBranches, AnInstalledVersionAboveTheBlockedOneStopsTheStartSilently) {
    Start({.newest = "2.0", .block = "1.5"}, "2.0");
    ASSERT_TRUE(ReplyArrived());
    RunFor(2);
    EXPECT_EQ(Screen(), Constant::SCENE_SPLASH);
    EXPECT_FALSE(IsShown("InfoDialog"));
    EXPECT_FALSE(IsShown("LoaderDialog"));
    EXPECT_TRUE(toasts_.empty()) << LastToast();
}

// Installed and published are both 1.0. As the app is not newer, "OK" repeats the start-up check
// instead of going on.
TEST_F(StartupBranches, ForcefulMaintenanceAsksAgainOnEveryOk) {
    Start({.newest = "1.0", .maintenance = true, .forceful = true});
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(WaitShown("InfoDialog")) << "round " << round;
        // The title is blanked at the end of each round, so from the second round on this wait can
        // be met only by a new reply writing the dialog again, not by the old text.
        ASSERT_TRUE(RunUntil([&] { return InfoTitle() == "Maintenance"; })) << "round " << round;
        EXPECT_EQ(InfoMessage(), "Back soon: servers are being upgraded.");
        ASSERT_TRUE(Tap("InfoDialog/MainPanel/BtnAction"));
        // The next reply writes the dialog again (it may reopen before it has finished closing).
        rt_->tree.FindShown("InfoDialog/MainPanel/ImgTitle/TxtTitle")->GetBehaviour<ui::Text>()->SetText("");
    }
    ASSERT_TRUE(RunUntil([&] { return IsShown("InfoDialog") && InfoTitle() == "Maintenance"; }));
    EXPECT_EQ(Screen(), Constant::SCENE_SPLASH);
    EXPECT_FALSE(IsShown("LoaderDialog")) << "no hub connection while maintenance lasts";
}

struct MaintenanceCase {
    const char* label;
    const char* installed;
    StartupReply reply;
};

// In the first row 2.0 is published and 1.0 installed, which would normally bring up the update
// offer, yet "OK" leads straight to sign-in. In the second, 1.2 against 1.1 lifts the forceful
// stop.
TEST_F(StartupBranches, MaintenanceThatLetsTheAppRunGoesOnToSignInOnOkWithoutTheUpdateCheck) {
    const MaintenanceCase cases[] = {
        // not forceful: one "OK"; the newer version is not offered (no update check after it)
        {"not forceful", "1.0", {.newest = "2.0", .maintenance = true, .forceful = false}},
        // forceful, but the installed version is newer than the published one
        {"forceful, installed newer", "1.2", {.newest = "1.1", .maintenance = true, .forceful = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Start(c.reply, c.installed);
        ASSERT_TRUE(WaitShown("InfoDialog"));
        ASSERT_EQ(InfoTitle(), "Maintenance");
        ASSERT_TRUE(Tap("InfoDialog/MainPanel/BtnAction"));
        ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN)) << LastToast();
        // The app goes down before the server it talks to. The server is then discarded, so that
        // the next Start() creates one with the next row's configuration.
        StopApp();
        server_->Stop();
        server_.reset();
    }
}

struct VersionCase {
    const char* installed;
    const char* newest;
    bool offered;
};

TEST_F(StartupBranches, VersionsCompareAsDecimalNumbers) {
    // Comparing part by part would give other results: 1.10 would be above 1.9, and 1.1 would
    // differ from 1.10. Read as decimals, 1.10 is 1.1, so 1.9 installed gets no offer while 1.10
    // installed is offered 1.9.
    const VersionCase cases[] = {
        {"1.9", "1.10", false},  // 1.10 reads as 1.1, below 1.9
        {"1.10", "1.9", true},   // 1.1 is below 1.9
        {"1.1", "1.10", false},  // equal
        {"1.0", "1.01", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " installed, " + c.newest + " published");
        Start({.newest = c.newest}, c.installed);
        // Waits for either outcome, so a wrong decision fails in the checks below with the row's
        // trace instead of running into the time limit.
        ASSERT_TRUE(RunUntil([&] { return IsShown("InfoDialog") || Screen() == Constant::SCENE_LOGIN; }));
        if (c.offered) {
            EXPECT_EQ(InfoTitle(), "Alert");
            EXPECT_EQ(Screen(), Constant::SCENE_SPLASH);
        } else {
            EXPECT_FALSE(IsShown("InfoDialog"));
        }
        StopApp();
        server_->Stop();
        server_.reset();
    }
}

TEST_F(StartupBranches, AStoreInstallWithANewerVersionOnlyOffersTheStoreAndQuits) {
    Start({.newest = "1.5"});
    ASSERT_TRUE(WaitShown("InfoDialog"));
    EXPECT_EQ(InfoTitle(), "Alert");
    EXPECT_EQ(InfoMessage(), "A newer version of your app is available. Please Update!");
    EXPECT_EQ(TextOf("InfoDialog/MainPanel/BtnAction/TxtAction"), "Update");
    ASSERT_TRUE(Tap("InfoDialog/MainPanel/BtnAction"));
    ASSERT_EQ(Device::OpenedUrls().size(), 1u);
    EXPECT_EQ(Device::OpenedUrls()[0], "https://play.google.com/store/apps/details?id=com.velmora.ludo");
    EXPECT_TRUE(rt_->screens.QuitRequested());
    // A request to quit does not end the test's loop, so the extra second would reveal a sequence
    // that carries on to sign-in after the tap.
    RunFor(1);
    EXPECT_EQ(Screen(), Constant::SCENE_SPLASH) << "the store offer never reaches sign-in";
}

TEST_F(StartupBranches, AnotherInstallDownloadsThePublishedPackageChecksItAndHandsItOver) {
    auto installer = std::make_unique<DesktopPackageInstaller>();
    // The plain pointer is taken before ownership moves to PackageInstaller. It is used to read
    // the recorded requests and must not be used after SetCurrent(nullptr) at the end.
    DesktopPackageInstaller* desktop = installer.get();
    PackageInstaller::SetCurrent(std::move(installer));
    std::ifstream keyFile(std::string(LUDO_SOURCE_DIR) + "/scripts/dev-keys/package-signing-dev.pem");
    const std::string key((std::istreambuf_iterator<char>(keyFile)), std::istreambuf_iterator<char>());
    auto signed_ = SignPackage("version 1.5 of the app", key);
    ASSERT_TRUE(signed_.ok()) << signed_.error();

    // Start() is not used because it starts server and app in one go, and the package has to be
    // put into the server's folder between the two.
    DeviceProfile device;
    device.InstallerName = "com.google.android.packageinstaller";
    Device::SetProfile(device);
    StartServer(StartupConfig({.newest = "1.5"}));
    std::filesystem::create_directories(temp_ / "server" / "download");
    // The temporary stream is closed at the end of this statement, so the whole signed package is
    // on disk before the app starts and downloads it.
    std::ofstream(temp_ / "server" / "download" / "ludo.apk", std::ios::binary) << *signed_;
    StartApp();

    ASSERT_TRUE(WaitShown("DialogAutoUpdate"));
    auto* dialog = Find<DialogAutoUpdateController>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->data.AndroidAppLink, "http://127.0.0.1:" + std::to_string(port_) + "/download/ludo.apk");
    ASSERT_TRUE(RunUntil([&] { return dialog->State() == DialogAutoUpdateController::UpdateState::HandedOver; }));
    ASSERT_EQ(desktop->Requests().size(), 1u);
    EXPECT_EQ(desktop->Requests()[0].packagePath, DialogAutoUpdateController::PackagePath().string());
    EXPECT_TRUE(rt_->screens.QuitRequested());
    EXPECT_EQ(Screen(), Constant::SCENE_SPLASH) << "the sequence goes no further";
    PackageInstaller::SetCurrent(nullptr);
}

TEST_F(StartupBranches, AHubConnectionThatFailsShowsTheFailureAndLeadsToTheSignInScreen) {
    StartServer();
    // Set after the server has started and before the app does, so that the hub connection alone
    // fails.
    hubAddress_ = "";  // the start-up check answers; the hub cannot even be addressed
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    EXPECT_EQ(CountToasts("Failed to Connect to server"), 1);
}

// Takes a real seat in a room before restarting, because a game record without a live room would
// not be answered by the server.
TEST_F(StartupBranches, StoredCredentialsSignInAutomaticallyAndARunningGameIsResumed) {
    StartServer();
    StartApp();
    RegisterThroughScreens("9876500001");
    StartApp();
    SignInThroughScreens("9876500001");
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);

    // A match of this user that is still running: the user holds a seat in a live room (the
    // server answers only a current game whose room still exists).
    TableInfoModel seat;
    seat.LobbyName = "ONLINE_CLASSIC_2_10";
    seat.RoomName = "ONLINE_CLASSIC_2_10_f3a9c2d7e8b1";
    seat.MaxPlayer = 2;
    seat.BetAmount = 10;
    std::optional<RoomInfo> joined;
    ASSERT_NE(ServerManager::Instance(), nullptr);
    ServerManager::Instance()->JoinGame(seat, GameJoinMode::CreateAndJoin, [&](const RoomInfo& r) { joined = r; },
                                        [](const RoomInfo&) {}, true);
    ASSERT_TRUE(RunUntil([&] { return joined.has_value(); })) << LastToast();
    // The client may hear of the join before the server has stored it. Restarting earlier could
    // find no current game and end in the lobby, so the wait looks into the server's storage for
    // the same room id.
    ASSERT_TRUE(RunUntil([&] {
        auto stored = server_->GetStorage().GetCurrentGame(profile->UserId);
        return stored && *stored && (*stored)->RoomId == joined->RoomId;
    }));

    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_GAME)) << LastToast();
    // The table stored on the device must be rebuilt from the server's answer: room and lobby ids
    // match those of the join, and the bet is the 10 given in the seat.
    const auto table = PreferenceManager::GetTableInfo();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RoomId, joined->RoomId);
    EXPECT_EQ(table->LobbyId, joined->LobbyId);
    EXPECT_EQ(table->gameType, GameType::ONLINE);
    EXPECT_TRUE(table->IsJoinRoom);
    EXPECT_EQ(table->BetAmount, 10);
}

TEST_F(StartupBranches, RefusedStoredCredentialsShowTheServersMessageAndLeadToSignIn) {
    StartServer();
    StartApp();
    RegisterThroughScreens("9876500002");
    StartApp();
    SignInThroughScreens("9876500002");
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);
    // The account is switched off on the server after a normal sign-in. The stored credentials are
    // therefore still correct, and the refusal comes from the state of the account.
    ASSERT_TRUE(server_->GetStorage().SetUserActive(profile->UserId, false).ok());

    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    EXPECT_EQ(CountToasts("Your account is inactive! Please contact support."), 1);
    EXPECT_FALSE(PreferenceManager::GetLoginCred());
    EXPECT_EQ(GoogleSignInStandIn::Calls(), std::vector<std::string>{"Logout"}) << "the Google account is signed out";
}

}  // namespace
}  // namespace ludo::testing
