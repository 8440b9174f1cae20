#include "screens/lobby/LobbyController.h"

#include <filesystem>
#include <system_error>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "core/text/Extensions.h"
#include "screens/ScreenActions.h"
#include "net/RpcController.h"
#include "net/ServerManager.h"
#include "platform/device/Device.h"
#include "platform/device/NativeStandIns.h"
#include "platform/time/Log.h"

namespace ludo {

using ExtensionsLibrary::Extensions;
using screen_actions::HideLoader;
using screen_actions::ListenWhileShown;
using screen_actions::ShowLoader;

namespace {

constexpr const char* kLobbyCountTimer = "GetOnlinePlayers";

}  // namespace

LobbyController::LobbyController(const Parts& parts) : DialogBase(nullptr), parts_(parts) {}

LobbyController::~LobbyController() {
    if (Instance == this) Instance = nullptr;
}

void LobbyController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// ---- showing ----------------------------------------------------------------------------------

void LobbyController::OnEnable() {
    Instance = this;
    if (auto* audio = AudioManager::instance(); audio && !audio->IsBackgroundSoundPlaying()) audio->PlayBackgroundSound();
    if (parts_.noticeNotificationCounter) parts_.noticeNotificationCounter->SetActive(PreferenceManager::GetNoticeCounter());
    Subscribe();
    userProfile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    // Back from a screen during which the connection was made anew (a match cut by a server
    // restart): the server does not know this user on it yet.
    if (auto* server = ServerManager::Instance(); server && server->GetConnectionState() == ConnectionState::Connected &&
                                                  !server->IsUserAnnounced())
        OnReconnectedToServer(ConnectionState::Connecting);
    // Offline mode means no back end: the counts are asked for only while the lobby is online
    // (a request would otherwise open the hub connection behind the offline flag's back).
    InvokeRepeating(kLobbyCountTimer, 1, 15, [] {
        if (auto* rpc = RpcController::Instance(); rpc && !ApplicationManager::IsOfflineMode()) rpc->GetOnlinePlayers();
    });
    ShowProfile();
    // A stored profile without a mobile number gets the profile-editing dialog, which cannot be
    // closed until the profile is locked. A guest has no mobile number and can never lock a
    // profile, so for a guest it would lock the lobby for good: only registered users get it.
    if (userProfile.MobNo.empty() && !IsGuest()) {
        if (LobbyHooks::OpenProfileModification) LobbyHooks::OpenProfileModification();
        else LogLine("lobby: the profile-editing dialog is not available in this build");
    }

    if (ApplicationManager::GetInternetStatus()) {
        // A guest plays only offline games, and a guest whose back end cannot be reached would
        // otherwise sit behind the connection's "Connecting" loader: guests stay offline.
        if (ApplicationManager::IsOfflineMode() && !IsGuest()) {
            ApplicationManager::SetOfflineMode(false);
            OnReconnectUser();
        }
        auto* server = ServerManager::Instance();
        auto* rpc = RpcController::Instance();
        // Offline (a guest) the connection may still be closing as the lobby opens: a request
        // now would get no answer, and its data loader would never come down.
        if (server && rpc && !ApplicationManager::IsOfflineMode() &&
            server->GetConnectionState() == ConnectionState::Connected) {
            RequestNotice();
            rpc->GetGiftList({});
            if (!IsGuest() && !ApplicationManager::IsOfflineMode())
                rpc->GetUserData(userProfile.UserId, [self = ui::Ref<LobbyController>(this)](const UserProfileModel&) {
                    if (self) self->ReloadProfile();
                });
        }
    }

    DialogBase::OnEnable();  // binds the buttons
    if (parts_.offlineGamePanel) parts_.offlineGamePanel->SetActive(false);
    const bool moneyOn = PreferenceManager::GetContactUsData().IsActive;
    for (ui::Button* b : {parts_.btnWithdrawAmount, parts_.btnWithdrawHistory, parts_.btnLeaderboard, parts_.btnGifts})
        if (b) b->GetNode()->SetActive(moneyOn);
    // A button whose screen this build does not have is not shown at all.
    const std::pair<ui::Button*, const std::function<void()>*> money[] = {
        {parts_.btnWithdrawAmount, &LobbyHooks::OpenWithdrawAmount},
        {parts_.btnWithdrawHistory, &LobbyHooks::OpenWithdrawHistory},
        {parts_.btnGifts, &LobbyHooks::OpenGifts},
        {parts_.btnAddCoin, &LobbyHooks::OpenShop}};
    for (auto [button, hook] : money)
        if (button && !*hook) button->GetNode()->SetActive(false);
    ArrangeDock();
    HideLoader();
    ShowStoredBanners();
}

void LobbyController::ShowStoredBanners() {
    if (!userProfile.IsProfileLock) return;
    const std::vector<BannerDataModel> banners = PreferenceManager::GetBannerData();
    if (!banners.empty() && LobbyHooks::ShowBanners) LobbyHooks::ShowBanners(banners);
    PreferenceManager::ClearBannerData();
}

void LobbyController::OnPushToken(const std::string& token) {
    PreferenceManager::SetFcmToken(token);
    // Only a signed-in user on line has a token to report (the server refuses anyone else).
    auto* rpc = RpcController::Instance();
    if (token.empty() || !rpc || IsGuest() || ApplicationManager::IsOfflineMode()) return;
    rpc->UpdateFcmToken(token);
}

void LobbyController::OnDisable() {
    CancelInvoke(kLobbyCountTimer);
    Unsubscribe();
    DialogBase::OnDisable();  // unbinds the buttons
}

void LobbyController::Subscribe() {
    Unsubscribe();
    const ui::Ref<LobbyController> self(this);
    unsubscribe_.push_back(ListenWhileShown(ApplicationManager::OnApplicationForground, [self] {
        if (self) self->OnReconnectUser();
    }));
    // A lost network already brings the connection's "Connecting" loader and toast; the lobby
    // only has to come back when the network does.
    unsubscribe_.push_back(ListenWhileShown(SignalRConnection::InternetStateChange, [self](InternetState state) {
        if (self && state == InternetState::Connect) self->OnReconnectUser();
    }));
    unsubscribe_.push_back(ListenWhileShown(SignalRConnection::ConnectionStateChanged,
                                  [self](SignalRConnection*, ConnectionState before, ConnectionState now) {
                                      if (self && now == ConnectionState::Connected && before != now)
                                          self->OnReconnectedToServer(before);
                                  }));
    const int push = PushMessaging::Subscribe(
        [self](const std::string& token) {
            if (self) self->OnPushToken(token);
        },
        [](const std::string&) {});  // a push message changes nothing on screen
    unsubscribe_.push_back([push] { PushMessaging::Unsubscribe(push); });
    unsubscribe_.push_back(ListenWhileShown(RpcController::OnBannerResponse, [](const std::vector<BannerDataModel>& list) {
        if (!list.empty() && LobbyHooks::ShowBanners) LobbyHooks::ShowBanners(list);
    }));
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    const auto guarded = [rpc](std::function<void()> remove) {
        return [rpc, remove = std::move(remove)] {
            if (RpcController::Instance() == rpc) remove();  // the controller may be gone at teardown
        };
    };
    unsubscribe_.push_back(guarded(ListenWhileShown(rpc->EventGetOnlinePlayers, [self](const OnlinePlayers& counts) {
        HideLoader();
        if (!self) return;
        if (auto* t = self->parts_.txtClassicOnlinePlayers) t->SetText(kPlayersPrefix + counts.Classic);
        if (auto* t = self->parts_.txtOneGotiOnlinePlayers) t->SetText(kPlayersPrefix + counts.OneGoti);
    })));
    unsubscribe_.push_back(guarded(ListenWhileShown(rpc->EventUserProfileUpdated, [self] {
        if (self) self->ReloadProfile();
    })));
    unsubscribe_.push_back(guarded(ListenWhileShown(rpc->EventDelegateEditProfile, [self](const EditProfileResModel&) {
        if (self) self->ReloadProfile();
    })));
    unsubscribe_.push_back(guarded(ListenWhileShown(rpc->EventDelegateClaimGiftRes, [self](const UserCoinBalanceResModel&) {
        if (self) self->ReloadProfile();
    })));
    unsubscribe_.push_back(guarded(ListenWhileShown(rpc->EventDelegateProfilePicUpdated, [self](const std::string& url) {
        if (self && self->parts_.imgProfilePic) ApplicationManager::GetImageFromURL(url, self->parts_.imgProfilePic);
    })));
    for (Event<double>* coins : {&rpc->EventWithdrawAmount, &rpc->EventWithdrawRequestResponse})
        unsubscribe_.push_back(guarded(ListenWhileShown(*coins, [self](double balance) {
            if (self && self->parts_.txtCoins)
                self->parts_.txtCoins->SetText(Extensions::ToNumberFormat(balance, false, false));
        })));
}

void LobbyController::Unsubscribe() {
    auto removers = std::exchange(unsubscribe_, {});
    for (auto& remove : removers) remove();
}

void LobbyController::ArrangeDock() {
    ui::Node* dock = parts_.btnShare ? parts_.btnShare->GetNode()->Parent() : nullptr;
    if (!dock) return;
    std::vector<ui::Node*> shown;
    for (int i = 0; i < dock->ChildCount(); ++i)
        if (ui::Node* child = dock->Child(i); child->ActiveSelf()) shown.push_back(child);
    // The dock spans the screen's width; the buttons keep to the design's 1080 in its middle.
    constexpr float kWidth = 1080;
    const float slot = kWidth / static_cast<float>(std::max<size_t>(shown.size(), 1));
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->SetAnchoredPosition(-kWidth / 2 + slot * (static_cast<float>(i) + 0.5f), shown[i]->AnchoredPosition().y);
}

// ---- profile display --------------------------------------------------------------------------

void LobbyController::ReloadProfile() {
    userProfile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    ShowProfile();
}

void LobbyController::ShowProfile() {
    if (auto* t = parts_.txtUsername) t->SetText(Extensions::ToShortner(userProfile.UName, 15));
    if (auto* t = parts_.txtCoins) t->SetText(Extensions::ToNumberFormat(userProfile.Coins, false, false));
    ShowUserPicture(parts_.imgProfilePic, userProfile.PPic);
}

void ShowUserPicture(ui::Image* picture, const std::string& pPic) {
    if (!picture) return;
    // The placeholder stays when the name has no picture or the address cannot be fetched.
    if (picture->Sprite() != ApplicationManager::GetUserPicturePath(pPic)) picture->SetSprite(kUserPicturePlaceholder);
    ApplicationManager::GetImageFromURL(ApplicationManager::GetUserPicturePath(pPic), picture);
}

// ---- back end -----------------------------------------------------------------------------------

void LobbyController::RequestNotice() {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    rpc->GetNoticeData({}, [](const NoticeModel& notice) {
        if (!LobbyHooks::ShowNotice || !Constant::IsShowNotice) return;
        Constant::IsShowNotice = false;
        LobbyHooks::ShowNotice(notice.Msg);
    });
}

void LobbyController::OnReconnectUser() {
    // A guest plays offline: coming back to the foreground must not raise a loader that waits
    // for a connection nobody opens.
    if (IsGuest() || ApplicationManager::IsOfflineMode()) return;
    auto* server = ServerManager::Instance();
    if (!server) return;
    if (server->GetConnectionState() == ConnectionState::Connected) {
        if (!server->IsUserAnnounced()) OnReconnectedToServer(ConnectionState::Connecting);
        return;
    }
    ShowLoader("");
    const ui::Ref<LobbyController> self(this);
    server->Disconnect([server, self] {
        if (ServerManager::Instance() != server) return;
        // The new connection's Connected state announces the user (OnReconnectedToServer).
        server->Connect([] { HideLoader(); }, {});
    });
}

void LobbyController::OnReconnectedToServer(ConnectionState before) {
    auto* server = ServerManager::Instance();
    if (!server || IsGuest() || ApplicationManager::IsOfflineMode()) return;
    const ui::Ref<LobbyController> self(this);
    // A resumed connection keeps its user on the server; a brand-new one (the old one timed out,
    // the server restarted) is anonymous until it signs in again with the device's stored
    // credential, which also announces the user and asks for a running match.
    const auto credentials = PreferenceManager::GetLoginCred();
    auto* rpc = RpcController::Instance();
    if (before != ConnectionState::Reconnecting && credentials && rpc) {
        rpc->LoginUser(
            *credentials,
            [self](const UserProfileModel&) {
                if (self) self->ReloadProfile();
            },
            [] { LogLine("lobby: the stored sign-in was refused on the new connection"); });
        return;
    }
    ShowLoader("");
    server->ConnectUser(
        userProfile.UserId,
        [self] {
            HideLoader();
            auto* rpc = RpcController::Instance();
            if (!self || !rpc || self->IsGuest() || ApplicationManager::IsOfflineMode()) return;
            rpc->GetUserData(self->userProfile.UserId, [self](const UserProfileModel&) {
                if (self) self->ReloadProfile();
            });
        },
        {});
}

}  // namespace ludo
