#pragma once
// The panels and dialogs of the "_Game" screen, joined to its match controller.
//
// AttachInGamePanels builds them into a built game screen (the countdown into GameStartPanel,
// the message bar into GameMessage, the emoji template's EmojiItem, the dialogs under Dialogs),
// fills the controller's dialog parts (MenuDialog, GameWinDialog, RemovePlayerDialog,
// ChatDialog) and puts an InGameShell in front of the controller's shell: the match's dialog
// and message requests reach the panels, everything else goes on to the shell that was there.
// The InGamePanels behaviour (on the controller's node) owns that shell and gives the old one
// back when it goes.
//
// InstallInGamePanels does this for every "_Game" screen the screen manager loads (the screen's
// factory stays the game module's): call it once at start-up. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameShell.h"
#include "platform/ui/Behaviour.h"

namespace ludo {

class ChatDialogController;
class EmojiItem;
class GameMenuController;
class GameMessage;
class GameRuleDialogController;
class GameSettingsDialogController;
class GameStartController;
class GameWinDialogController;
class LGameController;
class RemovePlayerDialogController;
class SearchingPanelController;
class PrivateRoomInfoDialogController;
class ScreenManager;
class InGamePanels;

// The match's requests for panels go to the panels; every other request goes to `inner`.
// Each operation of GameShell is forwarded here: one added there must be added here too.
class InGameShell final : public GameShell {
public:
    InGameShell(GameShell& inner, InGamePanels& panels) : inner_(inner), panels_(panels) {}
    GameShell& Inner() const { return inner_; }

    void PlaySound(AUDIO sound) override { inner_.PlaySound(sound); }
    void StopBackgroundMusic() override { inner_.StopBackgroundMusic(); }
    void Vibrate() override { inner_.Vibrate(); }
    void ShowLoader(std::string_view message) override { inner_.ShowLoader(message); }
    void HideLoader() override { inner_.HideLoader(); }
    void ShowToast(std::string_view message) override { inner_.ShowToast(message); }
    std::optional<TableInfoModel> GetTableInfo() override { return inner_.GetTableInfo(); }
    std::vector<LPlayerData> GetPlayersGameData() override { return inner_.GetPlayersGameData(); }
    UserProfileModel GetUserProfile() override { return inner_.GetUserProfile(); }
    std::string GetGameRuleUrl() override { return inner_.GetGameRuleUrl(); }
    bool GetInternetStatus() override { return inner_.GetInternetStatus(); }
    std::string GetAppVersion() override { return inner_.GetAppVersion(); }
    void CollectGarbage() override { inner_.CollectGarbage(); }
    void LoadScreen(std::string_view screenName) override { inner_.LoadScreen(screenName); }
    void OpenBrowser(std::string_view url, std::string_view title) override { inner_.OpenBrowser(url, title); }
    void ShowConfirmation(std::string_view title, std::string_view message, std::string_view yesText,
                          std::string_view noText, std::function<void()> onYes) override {
        inner_.ShowConfirmation(title, message, yesText, noText, std::move(onYes));
    }
    void HideConfirmation() override { inner_.HideConfirmation(); }
    bool GetChatStatus() override { return inner_.GetChatStatus(); }
    void SetChatStatus(bool enabled) override { inner_.SetChatStatus(enabled); }
    void SetStoredCoins(double coins) override { inner_.SetStoredCoins(coins); }
    void LoadPicture(ui::Image& image, const std::string& url) override { inner_.LoadPicture(image, url); }

    void ShowGameToast(std::string_view message) override;
    void ShowGameWaitingToast(std::string_view message, int waitSeconds) override;
    void HideGameWaitingToast() override;
    void ShowGameStartCountdown() override;
    void ShowGameMenu(GameType gameType) override;
    void ShowResultDialog(const std::vector<LWinningDataModel>& result, std::function<void()> onBackToLobby,
                          bool isLocalGame) override;
    void ShowRemovePlayerDialog(const std::vector<LPlayerBaseController*>& players,
                                std::function<void(const std::string&)> onPlayerRemove) override;
    void ShowChatDialog(std::function<void(const std::string&)> onSend) override;
    void ShowSearchingPanel(const TableInfoModel& table) override;
    void HideSearchingPanel() override;
    bool IsSearchingPanelShown() override;
    void SetSearchRoomTimer(int seconds) override;
    void OnSearchJoinPlayer(int homeIndex, const std::string& picUrl, const std::string& name) override;
    void OnSearchLeftPlayer(int homeIndex) override;
    void OnSearchGameStart() override;
    void ShowPrivateRoomDialog(const PrivateGameDataModel& data, std::function<void()> onBackToLobby) override;
    void HidePrivateRoomDialog() override;
    void FlyEmoji(Emoji emoji, ui::Node* from, ui::Node* to) override;
    void ShowGameRules() override;

private:
    GameShell& inner_;
    InGamePanels& panels_;
};

class InGamePanels final : public ui::Behaviour {
public:
    explicit InGamePanels(LGameController& controller);
    ~InGamePanels() override;

    LGameController& Controller() const { return controller_; }
    InGameShell& Shell() const { return *shell_; }

    GameStartController* StartCountdown = nullptr;
    GameMenuController* Menu = nullptr;
    GameSettingsDialogController* Settings = nullptr;
    GameWinDialogController* Result = nullptr;
    RemovePlayerDialogController* RemovePlayerDialog = nullptr;
    ChatDialogController* Chat = nullptr;
    GameRuleDialogController* Rules = nullptr;
    GameMessage* Messages = nullptr;
    EmojiItem* EmojiTemplate = nullptr;  // on the screen's emoji template
    SearchingPanelController* Searching = nullptr;
    PrivateRoomInfoDialogController* PrivateRoom = nullptr;

protected:
    void OnDestroy() override;

private:
    friend InGamePanels* AttachInGamePanels(LGameController& controller);
    void Install();
    void Uninstall();

    LGameController& controller_;
    GameShell* inner_ = nullptr;
    std::unique_ptr<InGameShell> shell_;
};

// Builds the panels into the controller's screen and joins them to it (once: a second call
// returns the panels already there). The controller's shell must be set (the screen's builder
// sets it) and outlive the screen.
InGamePanels* AttachInGamePanels(LGameController& controller);

// From now on every "_Game" screen that `screens` loads gets its panels (once per manager).
// `assetsDir` holds pictures/ (the settings share its app_icon.png).
void InstallInGamePanels(ScreenManager& screens, const std::string& assetsDir);

}  // namespace ludo
