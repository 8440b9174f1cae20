#include "screens/lobby/LobbyDialogs.h"

#include "app/BrowserController.h"
#include "app/PreferenceManager.h"
#include "net/RpcController.h"
#include "screens/lobby/LeaderboardDialogController.h"
#include "screens/lobby/LobbyController.h"
#include "screens/lobby/NoticeDialogs.h"
#include "screens/lobby/ProfileDialogController.h"
#include "screens/lobby/ProfileModificationDialogController.h"
#include "screens/lobby/SettingsDialogController.h"
#include "screens/wallet/WalletDialogs.h"

namespace ludo {

namespace {

// The dialog of that kind in the lobby (which may be on its way in: the lobby opens the
// profile editor while it is being shown), or null.
template <class T>
T* Find() {
    ui::Node* root = LobbyController::Instance ? LobbyController::Instance->GetNode() : nullptr;
    return root ? root->GetBehaviourInChildren<T>(true) : nullptr;
}

}  // namespace

void BuildLobbyDialogs(ui::Node* root) {
    SettingsDialogController::Build(root);
    auto* notice = NoticeDialogController::Build(root);
    auto* editor = ProfileModificationDialogController::Build(root);
    auto* browser = BrowserController::Build(root);
    ProfileDialogController::Build(root, editor, browser);
    LeaderboardDialogController::Build(root, notice);
    BannerDialogController::Build(root);
    BuildWalletDialogs(root);
    // The editor and its country list come to the front over the profile when opened.
}

void InstallLobbyDialogs() {
    LobbyHooks::OpenSettings = [] {
        if (auto* d = Find<SettingsDialogController>()) d->OpenSettings();
    };
    LobbyHooks::ShowNotice = [](const std::string& message) {
        if (auto* d = Find<NoticeDialogController>()) d->InitDialog("Notice", message);
    };
    LobbyHooks::ShowBanners = [](const std::vector<BannerDataModel>& banners) {
        if (auto* d = Find<BannerDialogController>()) d->ShowBanners(banners);
    };
    LobbyHooks::OpenProfile = [] {
        if (auto* d = Find<ProfileDialogController>()) d->InitDialog();
    };
    LobbyHooks::OpenProfileModification = [] {
        if (auto* d = Find<ProfileModificationDialogController>()) d->InitDialog();
    };
    LobbyHooks::OpenLeaderboard = [] {
        if (auto* d = Find<LeaderboardDialogController>()) d->InitDialog();
    };
    LobbyHooks::OpenShop = [] {
        if (auto* d = Find<ShopDialogController>()) d->InitDialog();
    };
    LobbyHooks::OpenWithdrawAmount = [] {
        if (auto* d = Find<WithdrawAmountDialogController>()) d->InitDialog();
    };
    LobbyHooks::OpenWithdrawHistory = [] {
        if (auto* d = Find<WithdrawlHistoryDialogController>()) d->InitDialog();
    };
    LobbyHooks::OpenGifts = [] {
        if (auto* d = Find<GiftListDialogController>()) d->InitDialog();
    };
    // A page may have changed the balance or the profile: ask again (the RPC layer stores the
    // reply and tells the screens).
    BrowserController::AfterClose = [] {
        auto* rpc = RpcController::Instance();
        const auto profile = PreferenceManager::GetUserProfile();
        if (rpc && profile) rpc->GetUserData(profile->UserId, {});
    };
}

}  // namespace ludo
