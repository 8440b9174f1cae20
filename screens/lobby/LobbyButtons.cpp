// The lobby's buttons: the online gate, the guest prompt, the offline panel, sharing and links.
#include <filesystem>
#include <system_error>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "screens/lobby/LobbyController.h"
#include "screens/lobby/LocalSetupDialogs.h"
#include "screens/lobby/OnlineGameSettingsController.h"
#include "screens/lobby/PrivateGameSettingsController.h"
#include "screens/ScreenActions.h"
#include "platform/device/Device.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo {

using screen_actions::RunHook;
using screen_actions::Toast;

namespace {

// An address that is not set makes the button do nothing.
void OpenContactAddress(const std::string& url) {
    if (!url.empty()) Device::OpenURL(url);
}

}  // namespace

// Tests one condition after another and stops at the first that fails. Each refusal shows its own
// message or prompt, so callers need only the result and must not add a message.
bool LobbyController::PassOnlineGate() {
    if (!ApplicationManager::GetInternetStatus()) {
        Toast(kCheckInternet);
        return false;
    }
    // Tested before the device, so a guest is asked to sign in even on a device that would be
    // refused afterwards.
    if (IsGuest()) {
        ShowGuestPrompt();
        return false;
    }
    const DeviceProfile& device = Device::Profile();
    if (!device.IsHandheld) {
        Toast(kNotHandheld);
        return false;
    }
    if (ApplicationManager::IsDeviceRooted()) {
        Toast(kRooted);
        return false;
    }
    // Reached only by handhelds; one that runs another system stops here.
    if (device.Platform != "Android") {
        Toast(kNotAndroid);
        return false;
    }
    return true;
}

// Yes leads to the login scene; No has no action of its own. Without a dialog manager nothing
// appears, yet PassOnlineGate still refuses.
void LobbyController::ShowGuestPrompt() {
    auto* dialogs = ApplicationDialogManager::Instance;
    if (!dialogs) return;
    dialogs->ShowConfirmationDialog(
        kGuestTitle, kGuestMessage, "Yes", "No",
        [] { screen_actions::LoadScreen(Constant::SCENE_LOGIN); },
        {});
}

void LobbyController::Share() {
    if (!ApplicationManager::GetInternetStatus()) {
        Toast(kCheckInternet);
        return;
    }
    const ContactModel contact = PreferenceManager::GetContactUsData();
    // The shared text is the link, a space and the user's referral code, taken from the lobby's
    // copy of the profile. A failure is only logged; the user sees no message.
    if (auto shared = ApplicationManager::ShareAppIcon(contact.BrandName, contact.ShareLink + " " + userProfile.RefferCode);
        !shared)
        LogLine("lobby: not shared: " + shared.error());
}

void LobbyController::BindButtons() {
    // Takes a pointer to the contact field, not its text. The record is read again at each tap, so
    // an address stored after binding is used without binding again.
    const auto contactLink = [this](ui::Button* button, std::string ContactModel::*field) {
        BindSilent(button, [field] { OpenContactAddress(PreferenceManager::GetContactUsData().*field); });
    };
    contactLink(parts_.btnWhatsapp, &ContactModel::WhatsApp);
    contactLink(parts_.btnYoutube, &ContactModel::YouTube);
    contactLink(parts_.btnTelegram, &ContactModel::Telegram);
    contactLink(parts_.btnMessanger, &ContactModel::Messenger);
    contactLink(parts_.btnInstagram, &ContactModel::Instagram);

    // Needs a network and a registered user but skips the device tests of PassOnlineGate, so the
    // profile opens on devices that cannot play online.
    Bind(parts_.btnProfile, [this] {
        if (!ApplicationManager::GetInternetStatus()) return Toast(kCheckInternet);
        if (IsGuest()) return ShowGuestPrompt();
        RunHook(LobbyHooks::OpenProfile, "the profile dialog");
    });
    Bind(parts_.btnPlayOnlineGame, [this] {
        // The gate stands first in the condition, so the user hears why play is refused even if
        // the settings dialog is absent.
        if (PassOnlineGate() && parts_.onlineGameSettings) parts_.onlineGameSettings->InitDialog(2);
    });
    Bind(parts_.btnPlayOneGoti, [this] {
        if (PassOnlineGate() && parts_.onlineGameSettings) parts_.onlineGameSettings->InitDialog(4);
    });
    Bind(parts_.btnPlayPrivateGame, [this] {
        if (PassOnlineGate() && parts_.privateGameSettings) parts_.privateGameSettings->InitDialog();
    });
    BindSilent(parts_.btnOfflineGames, [this] {
        if (ui::Node* panel = parts_.offlineGamePanel) {
            // Moved to the end of its siblings so that it is drawn over the rest of the lobby.
            panel->SetAsLastSibling();
            panel->SetActive(true);
        }
    });
    BindSilent(parts_.btnOffOfflineGames, [this] {
        if (ui::Node* panel = parts_.offlineGamePanel) panel->SetActive(false);
    });
    Bind(parts_.btnPlayVsComputerGame, [this] {
        // The panel was brought to the front when it opened, so it is hidden before the dialog
        // appears. There is no online gate here: guests and users without a network can play.
        if (ui::Node* panel = parts_.offlineGamePanel) panel->SetActive(false);
        if (auto* dialog = parts_.playVsComputerGameSettings) dialog->InitDialog();
    });
    Bind(parts_.btnPlayOfflineGame, [this] {
        if (ui::Node* panel = parts_.offlineGamePanel) panel->SetActive(false);
        if (auto* dialog = parts_.playOfflineSettings) dialog->InitDialog();
    });
    Bind(parts_.btnShare, [this] { Share(); });
    Bind(parts_.btnLike, [] {
        if (!ApplicationManager::GetInternetStatus()) return Toast(kCheckInternet);
        if (ApplicationManager::Instance) ApplicationManager::Instance->LikeApp();
    });
    Bind(parts_.btnLeaderboard, [] { RunHook(LobbyHooks::OpenLeaderboard, "the leaderboard"); });
    Bind(parts_.btnSettings, [] { RunHook(LobbyHooks::OpenSettings, "the settings dialog"); });
    // Without the money features the add-coin button does nothing, not even the sound.
    BindSilent(parts_.btnAddCoin, [] {
        // Checked at the tap, so a changed setting counts at once. BindSilent plays no sound,
        // hence the explicit call once the check has passed.
        if (!PreferenceManager::GetContactUsData().IsActive) return;
        AudioManager::PlayClickSound();
        RunHook(LobbyHooks::OpenShop, "the shop");
    });
    Bind(parts_.btnNotice, [this] {
        if (ui::Node* badge = parts_.noticeNotificationCounter) badge->SetActive(false);
        PreferenceManager::SetNoticeCounter();
        // Has to be set before the request: the reply handler in RequestNotice drops the notice
        // while this is false, and clears it again after showing one.
        Constant::IsShowNotice = true;
        RequestNotice();
    });
    // OnEnable hides these three buttons when the money features are off or their hook is empty,
    // so no check is repeated here.
    Bind(parts_.btnWithdrawHistory, [] { RunHook(LobbyHooks::OpenWithdrawHistory, "the withdrawal history"); });
    Bind(parts_.btnWithdrawAmount, [] { RunHook(LobbyHooks::OpenWithdrawAmount, "the withdrawal request"); });
    Bind(parts_.btnGifts, [] { RunHook(LobbyHooks::OpenGifts, "the gift list"); });
}

}  // namespace ludo
