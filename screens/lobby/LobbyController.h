#pragma once
// LobbyController: the "_Lobby" screen, the hub of the app after sign-in. It shows the player's
// picture, name and balance and the online counts, routes every button (online play behind the
// online gate, the offline panel with its two local set-up dialogs, share, like, social links,
// notices), keeps the notice badge, and reconnects to the back end when the network or the app
// comes back. Guests may play only offline games: the online gate sends them to the guest prompt.
//
// Everything it listens to is subscribed when the lobby becomes visible and removed when it is
// hidden; the online-count timer runs only while it is visible. The dialogs of later features
// (profile, shop, withdrawals, leaderboard, settings, notice) are
// reached through LobbyHooks until they are built. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountRecords.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class OnlineGameSettingsController;
class PlayOfflineSettingsController;
class PrivateGameSettingsController;
class PlayVsComputerGameSettingsController;

// The doors to the lobby's dialogs, supplied by the features that build them. An empty hook logs
// a line; the money buttons (add coin, withdraw, history) are hidden while theirs are empty.
struct LobbyHooks {
    static inline std::function<void()> OpenProfile;
    // The profile-editing dialog, which stays until the profile is locked.
    static inline std::function<void()> OpenProfileModification;
    static inline std::function<void()> OpenShop;
    static inline std::function<void()> OpenWithdrawAmount;
    static inline std::function<void()> OpenWithdrawHistory;
    static inline std::function<void()> OpenGifts;
    static inline std::function<void()> OpenLeaderboard;
    static inline std::function<void()> OpenSettings;
    // The notice dialog with the title "Notice" and the message; without it notices are not shown.
    static inline std::function<void(const std::string& message)> ShowNotice;
    // The banner dialog with the list (it hides itself for an empty one).
    static inline std::function<void(const std::vector<BannerDataModel>& banners)> ShowBanners;

    LobbyHooks() = delete;
};

// The picture shown while a user's picture is on its way (or when the name has none).
inline constexpr const char* kUserPicturePlaceholder = "user-profile";
// Shows a user's picture name (PPic) in an image: a default picture, or the address through the
// picture cache; the placeholder until it arrives.
void ShowUserPicture(ui::Image* picture, const std::string& pPic);

class LobbyController final : public DialogBase {
public:
    static inline LobbyController* Instance = nullptr;

    struct Parts {
        ui::Text* txtUsername;
        ui::Text* txtCoins;
        ui::Image* imgProfilePic;
        ui::Text* txtClassicOnlinePlayers;
        ui::Text* txtOneGotiOnlinePlayers;
        ui::Node* noticeNotificationCounter;
        ui::Node* offlineGamePanel;
        ui::Button* btnProfile;
        ui::Button* btnWhatsapp;
        ui::Button* btnYoutube;
        ui::Button* btnTelegram;
        ui::Button* btnMessanger;
        ui::Button* btnInstagram;
        ui::Button* btnPlayOnlineGame;
        ui::Button* btnPlayOneGoti;
        ui::Button* btnPlayPrivateGame;
        ui::Button* btnOfflineGames;
        ui::Button* btnOffOfflineGames;
        ui::Button* btnPlayVsComputerGame;
        ui::Button* btnPlayOfflineGame;
        ui::Button* btnShare;
        ui::Button* btnLike;
        ui::Button* btnLeaderboard;
        ui::Button* btnSettings;
        ui::Button* btnAddCoin;
        ui::Button* btnNotice;
        ui::Button* btnWithdrawHistory;
        ui::Button* btnWithdrawAmount;
        ui::Button* btnGifts;  // the gift list (a money feature, shown with the others)
        PlayVsComputerGameSettingsController* playVsComputerGameSettings;
        PlayOfflineSettingsController* playOfflineSettings;
        OnlineGameSettingsController* onlineGameSettings;  // two players, or four (BtnPlayOneGoti)
        PrivateGameSettingsController* privateGameSettings;
    };
    explicit LobbyController(const Parts& parts);
    ~LobbyController() override;

    // The copy of the stored profile the lobby shows.
    UserProfileModel userProfile;

    // Reads the stored profile again and shows it (name, balance, picture).
    void ReloadProfile();
    // Back in touch with the back end (foreground, network back, opening in offline mode).
    void OnReconnectUser();


    // Online counts ("Players: " + count).
    static constexpr const char* kPlayersPrefix = "Players: ";
    static constexpr const char* kCheckInternet = "Please check internet connection!";
    static constexpr const char* kNotHandheld = "Online game can only be played on handheld device!";
    static constexpr const char* kRooted = "Online game can't be played on rooted device!";
    static constexpr const char* kNotAndroid = "Online game can only be played on android device!";
    static constexpr const char* kGuestTitle = "Alert";
    static constexpr const char* kGuestMessage = "You are a Guest User, If you want to Play Online please login!";

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void BindButtons() override;

private:
    bool IsGuest() const { return userProfile.userType == UserType::Guest; }
    void ShowProfile();
    // Spreads the dock's shown buttons evenly over its width.
    void ArrangeDock();
    // The online gate; true when online play may open.
    bool PassOnlineGate();
    void ShowGuestPrompt();
    void Share();
    void RequestNotice();
    void OnReconnectedToServer(ConnectionState before);
    // The stored banners, when the profile is locked (then the stored list is cleared).
    void ShowStoredBanners();
    void OnPushToken(const std::string& token);
    void Subscribe();
    void Unsubscribe();

    Parts parts_;
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace ludo
