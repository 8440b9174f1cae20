/*
 * Connects the game screen to the rest of the app. Each call goes one of three ways: to a
 * long-lived manager, to the stored preferences, or to a hook that another module fills in. A
 * missing manager or an unset hook turns most calls into a no-op, while toasts and pictures have a
 * fallback. RegisterGameScreen ties the \"_Game\" screen to the single shell from GameScreenShell,
 * so hooks set on that object serve every build of the screen.
 */
#include "game/AppGameShell.h"

#include <memory>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "core/text/NumberFormat.h"
#include "game/GameScreen.h"
#include "game/LGameController.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo {

void AppGameShell::PlaySound(AUDIO sound) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play(sound);
}

void AppGameShell::StopBackgroundMusic() {
    if (AudioManager* audio = AudioManager::Instance()) audio->StopBackgroundSound();
}

void AppGameShell::Vibrate() { ApplicationManager::Vibrate(); }

void AppGameShell::ShowLoader(std::string_view message) {
    if (ApplicationDialogManager::Instance) ApplicationDialogManager::Instance->ShowLoader(message);
}

void AppGameShell::HideLoader() {
    if (ApplicationDialogManager::Instance) ApplicationDialogManager::Instance->HideLoader();
}

void AppGameShell::ShowToast(std::string_view message) {
    if (ApplicationManager::Instance) ApplicationManager::Instance->ShowToast(std::string(message));
}

// The hook replaces the app-wide toast rather than adding to it, so a message is shown by one of
// the two.
void AppGameShell::ShowGameToast(std::string_view message) {
    if (showGameToast)
        showGameToast(message);
    else
        ShowToast(message);
}

// Unlike ShowGameToast, this has no fallback: without the hook the waiting message is dropped.
void AppGameShell::ShowGameWaitingToast(std::string_view message, int waitSeconds) {
    if (showGameWaitingToast) showGameWaitingToast(message, waitSeconds);
}

void AppGameShell::HideGameWaitingToast() {
    if (hideGameWaitingToast) hideGameWaitingToast();
}

std::optional<TableInfoModel> AppGameShell::GetTableInfo() { return PreferenceManager::GetTableInfo(); }

// Missing stored data becomes an empty list, so callers cannot tell it from a stored list with no
// players.
std::vector<LPlayerData> AppGameShell::GetPlayersGameData() {
    auto players = PreferenceManager::GetPlayersGameData();
    return players ? *players : std::vector<LPlayerData>{};
}

// With no stored profile the caller gets a default-constructed one, not an error.
UserProfileModel AppGameShell::GetUserProfile() {
    auto profile = PreferenceManager::GetUserProfile();
    return profile ? *profile : UserProfileModel{};
}

std::string AppGameShell::GetGameRuleUrl() { return PreferenceManager::GetContactUsData().GameRuleUrl; }

bool AppGameShell::GetInternetStatus() { return ApplicationManager::GetInternetStatus(); }

std::string AppGameShell::GetAppVersion() { return ApplicationManager::GetAppVersion(); }

void AppGameShell::LoadScreen(std::string_view screenName) {
    if (ScreenManager* screens = ScreenManager::CurrentOrNull()) {
        auto loaded = screens->LoadScreen(screenName);
        // A failed load is only logged; the caller is not told.
        if (!loaded) LogLine("game: cannot load screen " + std::string(screenName) + ": " + loaded.error());
    }
}

void AppGameShell::OpenBrowser(std::string_view url, std::string_view title) {
    if (openBrowser) openBrowser(url, title);
}

void AppGameShell::ShowGameStartCountdown() {
    if (showGameStartCountdown) showGameStartCountdown();
}

void AppGameShell::ShowGameMenu(GameType gameType) {
    if (showGameMenu) showGameMenu(gameType);
}

// onBackToLobby is handed to the hook and never called here. With no hook set it is discarded, so
// a caller must not rely on it to leave the game.
void AppGameShell::ShowResultDialog(const std::vector<LWinningDataModel>& result, std::function<void()> onBackToLobby,
                                    bool isLocalGame) {
    if (showResultDialog) showResultDialog(result, std::move(onBackToLobby), isLocalGame);
}

void AppGameShell::ShowRemovePlayerDialog(const std::vector<LPlayerBaseController*>& players,
                                          std::function<void(const std::string&)> onPlayerRemove) {
    if (showRemovePlayerDialog) showRemovePlayerDialog(players, std::move(onPlayerRemove));
}

void AppGameShell::ShowChatDialog(std::function<void(const std::string&)> onSend) {
    if (showChatDialog) showChatDialog(std::move(onSend));
}

void AppGameShell::HidePrivateRoomDialog() {
    if (hidePrivateRoomDialog) hidePrivateRoomDialog();
}

// A set hook receives every url, built-in paths included, and takes over the loading completely.
void AppGameShell::LoadPicture(ui::Image& image, const std::string& url) {
    if (loadPicture)
        loadPicture(image, url);
    else
        ApplicationManager::GetImageFromURL(url, &image);
}

AppGameShell& GameScreenShell() {
    // Created on the first call and kept until the program ends, so references to it and hooks set
    // before the screen is built stay valid.
    static AppGameShell shell;
    return shell;
}

Result<void> RegisterGameScreen(ScreenManager& screens, const std::string& assetsDir) {
    // The board is read before anything is registered: on failure \"_Game\" stays unregistered by
    // this call and the caller gets the reason.
    auto board = LoadGameBoard(assetsDir);
    if (!board) return Error{"the game board cannot be read: " + board.error()};
    std::shared_ptr<const rules::BoardAsset> kept = *board;
    // The lambda holds its own shared pointer, which keeps the board alive as long as the
    // registration, however often the screen is built. Capturing a reference to the local would
    // dangle once this function returns.
    screens.Register("_Game", [kept](ui::Node& root) { BuildGameScreen(root, *kept, GameScreenShell()); });
    return {};
}

void AppGameShell::ShowConfirmation(std::string_view title, std::string_view message, std::string_view yesText,
                                    std::string_view noText, std::function<void()> onYes) {
    // The last argument is an empty callback, so answering no runs no code of the caller.
    if (auto* dialogs = ApplicationDialogManager::Instance)
        dialogs->ShowConfirmationDialog(title, message, yesText, noText, std::move(onYes), {});
}

void AppGameShell::HideConfirmation() {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideConfirmationDialog();
}

bool AppGameShell::GetChatStatus() { return PreferenceManager::GetChatStatus(); }

void AppGameShell::SetChatStatus(bool enabled) {
    PreferenceManager::SetChatStatus(enabled ? EnableStatus::ENABLE : EnableStatus::DISABLE);
}

void AppGameShell::SetStoredCoins(double coins) {
    // Only Coins is set in the update; the amount is stored as text made by FormatNumber. A failed
    // write is logged and not reported to the caller.
    UserProfileUpdate update;
    update.Coins = FormatNumber(coins);
    if (auto stored = PreferenceManager::UpdateUserProfile(update); !stored) LogLine("game: coins not stored: " + stored.error());
}

}  // namespace ludo
