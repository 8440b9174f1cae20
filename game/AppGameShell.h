#pragma once
// AppGameShell: the GameShell of the running app. Sounds, vibration, toasts, the loader, the
// stored records (PreferenceManager: "pk_game_data", "pk_players_game_data", the profile and
// the contact data), screen changes and the app version come from the app's long-lived
// managers, each used only when it exists. The in-game dialogs of the lobby module plug in
// through the hooks below (unset hooks show nothing). Main thread only.
#include <functional>

#include "game/GameShell.h"

namespace ludo {

class AppGameShell : public GameShell {
public:
    // Hooks for the dialogs of the game screen (set by the module that builds them).
    std::function<void(GameType)> showGameMenu;
    std::function<void(const std::vector<LWinningDataModel>&, std::function<void()>, bool)> showResultDialog;
    std::function<void(const std::vector<LPlayerBaseController*>&, std::function<void(const std::string&)>)>
        showRemovePlayerDialog;
    std::function<void(std::function<void(const std::string&)>)> showChatDialog;
    std::function<void()> showGameStartCountdown;
    std::function<void(std::string_view)> showGameToast;
    std::function<void(std::string_view, int)> showGameWaitingToast;
    std::function<void()> hideGameWaitingToast;
    std::function<void()> hidePrivateRoomDialog;
    std::function<void(std::string_view, std::string_view)> openBrowser;
    std::function<void(ui::Image&, const std::string&)> loadPicture;

    void PlaySound(AUDIO sound) override;
    void StopBackgroundMusic() override;
    void Vibrate() override;
    void ShowLoader(std::string_view message) override;
    void HideLoader() override;
    void ShowToast(std::string_view message) override;
    void ShowGameToast(std::string_view message) override;
    void ShowGameWaitingToast(std::string_view message, int waitSeconds) override;
    void HideGameWaitingToast() override;
    std::optional<TableInfoModel> GetTableInfo() override;
    std::vector<LPlayerData> GetPlayersGameData() override;
    UserProfileModel GetUserProfile() override;
    std::string GetGameRuleUrl() override;
    bool GetInternetStatus() override;
    std::string GetAppVersion() override;
    void LoadScreen(std::string_view screenName) override;
    void OpenBrowser(std::string_view url, std::string_view title) override;
    void ShowGameStartCountdown() override;
    void ShowGameMenu(GameType gameType) override;
    void ShowResultDialog(const std::vector<LWinningDataModel>& result, std::function<void()> onBackToLobby,
                          bool isLocalGame) override;
    void ShowRemovePlayerDialog(const std::vector<LPlayerBaseController*>& players,
                                std::function<void(const std::string&)> onPlayerRemove) override;
    void ShowChatDialog(std::function<void(const std::string&)> onSend) override;
    void HidePrivateRoomDialog() override;
    void ShowConfirmation(std::string_view title, std::string_view message, std::string_view yesText,
                          std::string_view noText, std::function<void()> onYes) override;
    void HideConfirmation() override;
    bool GetChatStatus() override;
    void SetChatStatus(bool enabled) override;
    void SetStoredCoins(double coins) override;
    void LoadPicture(ui::Image& image, const std::string& url) override;
};

// The shell every "_Game" screen built by RegisterGameScreen uses; the lobby module sets its hooks.
AppGameShell& GameScreenShell();

}  // namespace ludo
