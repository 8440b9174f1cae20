#pragma once
// GameShell: everything the match asks of the application around it: sounds, vibration, the
// loader and toasts, stored records, screen changes, the in-game dialogs and picture loading.
// The base class does nothing and returns empty records, so a match runs headless (tests,
// ludo-sim) without the app layer; the "_Game" screen factory installs one that forwards to the
// app's managers. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/AccountRecords.h"
#include "core/wire/Enums.h"
#include "core/wire/GameRecords.h"
#include "core/wire/OnlineRecords.h"

namespace ludo::ui {
class Image;
class Node;
}

namespace ludo {

class LPlayerBaseController;

class GameShell {
public:
    virtual ~GameShell() = default;

    // --- sound and feel ---
    virtual void PlaySound(AUDIO sound) {}
    virtual void StopBackgroundMusic() {}
    virtual void Vibrate() {}

    // --- loader, toasts, in-game messages ---
    virtual void ShowLoader(std::string_view message) {}
    virtual void HideLoader() {}
    virtual void ShowToast(std::string_view message) {}
    // The game screen's own message bar: a short message, or a waiting message that stays (a
    // countdown of `waitSeconds` when above 0) until HideGameWaitingToast.
    virtual void ShowGameToast(std::string_view message) {}
    virtual void ShowGameWaitingToast(std::string_view message, int waitSeconds) {}
    virtual void HideGameWaitingToast() {}

    // --- stored records (PreferenceManager) ---
    virtual std::optional<TableInfoModel> GetTableInfo() { return std::nullopt; }
    virtual std::vector<LPlayerData> GetPlayersGameData() { return {}; }
    virtual UserProfileModel GetUserProfile() { return {}; }
    virtual std::string GetGameRuleUrl() { return {}; }

    // --- device and app ---
    virtual bool GetInternetStatus() { return true; }
    virtual std::string GetAppVersion() { return {}; }
    virtual void CollectGarbage() {}
    virtual void LoadScreen(std::string_view screenName) {}
    virtual void OpenBrowser(std::string_view url, std::string_view title) {}

    // --- in-game dialogs (the lobby module supplies them) ---
    virtual void ShowGameStartCountdown() {}
    virtual void ShowGameMenu(GameType gameType) {}
    // The result list, the back-to-lobby action and whether the match was local.
    virtual void ShowResultDialog(const std::vector<LWinningDataModel>& result, std::function<void()> onBackToLobby,
                                  bool isLocalGame) {}
    // Seated players and the removal action (called with the chosen player's user id).
    virtual void ShowRemovePlayerDialog(const std::vector<LPlayerBaseController*>& players,
                                        std::function<void(const std::string&)> onPlayerRemove) {}
    virtual void ShowChatDialog(std::function<void(const std::string&)> onSend) {}
    // The rules of the game modes (shipped with the app; the server's when it is connected).
    virtual void ShowGameRules() {}
    virtual void HidePrivateRoomDialog() {}
    // A question with two answers; `onYes` runs on the first.
    virtual void ShowConfirmation(std::string_view title, std::string_view message, std::string_view yesText,
                                  std::string_view noText, std::function<void()> onYes) {}
    virtual void HideConfirmation() {}

    // --- online match panels (the lobby module supplies them) ---
    // The search panel over the board while an online room fills.
    virtual void ShowSearchingPanel(const TableInfoModel& table) {}
    virtual void HideSearchingPanel() {}
    virtual bool IsSearchingPanelShown() { return false; }
    // Restarts the panel's room countdown, in seconds.
    virtual void SetSearchRoomTimer(int seconds) {}
    // Slot `homeIndex` (0 = the user) shows a player, or searches again.
    virtual void OnSearchJoinPlayer(int homeIndex, const std::string& picUrl, const std::string& name) {}
    virtual void OnSearchLeftPlayer(int homeIndex) {}
    // The start: the stakes fly to the box and the panel closes.
    virtual void OnSearchGameStart() {}
    // The private table's waiting room; `onBackToLobby` runs when the user leaves or time is up.
    virtual void ShowPrivateRoomDialog(const PrivateGameDataModel& data, std::function<void()> onBackToLobby) {}
    // A copy of the emoji template flies from one point to another and plays there.
    virtual void FlyEmoji(Emoji emoji, ui::Node* from, ui::Node* to) {}

    // --- stored settings of the online match ---
    virtual bool GetChatStatus() { return true; }
    virtual void SetChatStatus(bool enabled) {}
    // The stored profile's coin balance becomes `coins`.
    virtual void SetStoredCoins(double coins) {}

    // --- pictures ---
    // Shows the picture at `url` (an address, or a built-in picture path) in `image`; a picture
    // that cannot be loaded leaves the previous one. The default takes built-in paths as they are.
    virtual void LoadPicture(ui::Image& image, const std::string& url);
};

// The shell used when none is installed.
GameShell& NullGameShell();

}  // namespace ludo
