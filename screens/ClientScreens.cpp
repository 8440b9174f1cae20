/*
 * Registers the builders of the client's screens with the screen manager and makes the objects
 * that outlive any one screen. Registration settles the assets folder, stores builders that run
 * when their screen is loaded, then installs the account, lobby and optional game parts. The
 * splash builder asks for the long-lived objects before it builds its own tree, which makes it the
 * screen to load first; the login and lobby builders here do not ask for them. Those objects are
 * reached through static instances, which also tell whether one still has to be made.
 */
#include "screens/ClientScreens.h"

#include <filesystem>

#include "screens/game/InGamePanels.h"

#include "screens/signin/AccountSetup.h"
#include "screens/signin/LoginScreen.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/ApplicationDialogManager.h"
#include "app/DialogAutoUpdateController.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/LocalizationManager.h"
#include "app/UIScaleManager.h"
#include "screens/lobby/LobbyController.h"
#include "screens/lobby/LobbyDialogs.h"
#include "screens/lobby/LobbyScreen.h"
#include "screens/startup/SplashController.h"
#include "net/RpcController.h"
#include "net/ServerManager.h"
#include "platform/media/AudioOutput.h"
#include "platform/screens/ScreenManager.h"

#ifndef LUDO_SCREENS_ASSETS_DIR
#define LUDO_SCREENS_ASSETS_DIR "assets"
#endif

namespace ludo {

namespace dui = dialog_ui;

std::string DefaultAssetsDir() { return LUDO_SCREENS_ASSETS_DIR; }

void BuildSplashScreen(ui::Node& screen) {
    screen_ui::AddBackground(&screen, "UI/Backgrounds/splash_bg");
    ui::Node& root = *screen_ui::AddDesignFrame(&screen);
    dui::AddImage(&root, "ImgLogo", dui::kAppLogo, {860, 602}, {0, 180})->SetRaycastTarget(false);
    SplashController::Parts parts{};
    ui::Node* dots = dui::AddNode(&root, "SplahsDots", {600, 80}, {0, -330});
    for (int i = 0; i < 5; ++i) {
        // Five dots 100 apart around the centre: x runs -200, -100, 0, 100, 200.
        ui::Image* dot = dui::AddImage(dots, "SplahsDot", "UI/splash_dot", {48, 48}, {-200.0f + 100.0f * i, 0});
        dot->SetColor(screen_ui::kGold);
        dot->SetRaycastTarget(false);
        parts.splahsDots.push_back(dot->GetNode());
    }
    parts.txtAppVersion = dui::AddText(&root, "TxtAppVersion", "", 36, {600, 60}, {0, 90}, screen_ui::kSoftWhite);
    parts.txtAppVersion->GetNode()->SetAnchors({0.5f, 0}, {0.5f, 0});
    parts.dialogAutoUpdate = DialogAutoUpdateController::Build(&root);
    // Comes last, so that the parts are complete before the controller is made from them.
    screen.AddBehaviour<SplashController>(parts);
}

void EnsureLongLivedObjects(const ClientScreenOptions& options) {
    ScreenManager* screens = ScreenManager::CurrentOrNull();
    ui::Node* keep = screens ? screens->PersistentRoot() : nullptr;
    // Without a screen manager or its persistent root there is no parent that outlasts a screen,
    // so nothing is made.
    if (!keep) return;
    // The default is applied here too, because this function can be called without going through
    // RegisterClientScreens.
    const std::string assets = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
    if (!ApplicationManager::Instance) keep->CreateChild("ApplicationManager")->AddBehaviour<ApplicationManager>();
    if (!UIScaleManager::Instance) keep->CreateChild("UIScaleManager")->AddBehaviour<UIScaleManager>();
    // With no output given, a recording one stands in, so the audio manager is made either way.
    if (!AudioManager::instance())
        AudioManager::Create(options.audio ? options.audio : std::make_shared<RecordingAudioOutput>());
    if (!LocalizationManager::Instance())
        LocalizationManager::Create({LocalizationManager::EnglishFile(assets)}, LocalizationManager::kEnglish);
    if (!ApplicationDialogManager::Instance) ApplicationDialogManager::Create();
    if (!options.withConnection) return;
    if (!ServerManager::Instance()) keep->CreateChild("ServerManager")->AddBehaviour<ServerManager>(options.settings);
    if (!RpcController::Instance()) keep->CreateChild("RpcController")->AddBehaviour<RpcController>(options.settings);
}

Result<void> RegisterClientScreens(ScreenManager& screens, ClientScreenOptions options) {
    if (options.assetsDir.empty()) options.assetsDir = DefaultAssetsDir();
    ApplicationManager::PicturesFolder = (std::filesystem::path(options.assetsDir) / "pictures").string();
    ApplicationManager::DataFolder = (std::filesystem::path(options.assetsDir) / "data").string();
    // The lambda keeps its own copy of the options, taken after assetsDir was filled in, since it
    // may run long after this function has returned.
    screens.Register(std::string(Constant::SCENE_SPLASH), [options](ui::Node& root) {
        EnsureLongLivedObjects(options);
        BuildSplashScreen(root);
    });
    screens.Register(std::string(Constant::SCENE_LOGIN), [](ui::Node& root) { BuildLoginScreen(root); });
    screens.Register(std::string(Constant::SCENE_LOBBY), [](ui::Node& root) { BuildLobbyScreen(root); });
    InstallAccount(screens);
    InstallLobbyDialogs();
    if (!options.registerGameScreen) return {};
    // On failure the error is returned from here: the screens above stay registered and the
    // in-game panels are not installed.
    LUDO_TRY(options.registerGameScreen(screens, options.assetsDir));
    // The in-game dialogs attach themselves to every "_Game" screen that loads.
    InstallInGamePanels(screens, options.assetsDir);
    return {};
}

Result<void> RegisterClientScreens(ScreenManager& screens) { return RegisterClientScreens(screens, {}); }

}  // namespace ludo
