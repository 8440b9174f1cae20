/*
 * Runs the start-up sequence and ends it by loading the login or the lobby screen. The path is a
 * maintenance and update check, then a server connection, then a sign-in with the saved
 * credentials; a failed check or connection goes to the login screen instead. Reconnect and
 * internet events can start the check again while the screen is enabled, so several replies may be
 * under way at once. The shared flag leaving_ settles this: Load raises it, and the steps that
 * test it then do nothing.
 */
#include "screens/startup/SplashController.h"

#include "screens/signin/LoginDialogController.h"
#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/DialogAutoUpdateController.h"
#include "app/DialogBuilder.h"
#include "app/PreferenceManager.h"
#include "screens/ScreenActions.h"
#include "screens/startup/StartupDecision.h"
#include "net/NetApp.h"
#include "net/RpcController.h"
#include "net/ServerManager.h"
#include "platform/device/Device.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"
#include "platform/tween/Tween.h"

namespace ludo {

using screen_actions::Dialogs;
using screen_actions::Toast;

namespace {

std::string SplashInstalledVersion() { return Device::Profile().AppVersion; }

}  // namespace

SplashController::SplashController(const Parts& parts) : parts_(parts), dialogAutoUpdate_(parts.dialogAutoUpdate) {}

void SplashController::OnEnable() {
    PreferenceManager::InitDefaultSetting();
    const ui::Ref<SplashController> self(this);
    // The listeners hold a Ref instead of a bare this, as do the replies further down, so a call
    // that comes after the controller is gone is dropped.
    reconnected_ = SignalRConnection::ReconnectedToServer.AddListener([self] {
        if (self) self->CheckForMaintenanceAndUpdate();
    });
    internet_ = SignalRConnection::InternetStateChange.AddListener([self](InternetState state) {
        if (!self) return;
        if (state == InternetState::Disconnect) {
            if (auto* d = Dialogs()) d->ShowLoader("Connecting");
        } else {
            // Any state other than Disconnect repeats the whole check, since the answer may have
            // changed while the connection was away.
            self->CheckForMaintenanceAndUpdate();
        }
    });
}

void SplashController::OnDisable() {
    SignalRConnection::ReconnectedToServer.RemoveListener(reconnected_);
    SignalRConnection::InternetStateChange.RemoveListener(internet_);
}

void SplashController::Start() {
    if (parts_.txtAppVersion) parts_.txtAppVersion->SetText(ApplicationManager::GetAppVersion());
    AnimateDots();
    // Waiting here for the network would keep a person without one on this screen for good.
    if (ApplicationManager::GetInternetStatus()) CheckForMaintenanceAndUpdate();
    else GoOnWithoutBackEnd();
}

// Shrinks and fades the dots one after another: each starts 0.2 seconds after the one before, so
// the first three begin at 0, 0.2 and 0.4. Scale and alpha are set to full first so that both
// tweens start from a visible dot. An empty slot is skipped but still uses up its delay.
void SplashController::AnimateDots() {
    for (size_t i = 0; i < parts_.splahsDots.size(); ++i) {
        ui::Node* dot = parts_.splahsDots[i];
        if (!dot) continue;
        dot->SetLocalScale(1);
        if (auto* image = dot->GetBehaviour<ui::Image>()) image->SetAlpha(1);
        const double delay = 0.2 * static_cast<double>(i);
        const ui::NodeRef ref(dot);
        Tween::Scale(dot, 0.0f, kDotSeconds).SetEase(Ease::InBounce).SetDelay(delay).OnComplete([ref] {
            if (ui::Node* n = ref.Get()) n->SetActive(false);
        });
        Tween::Fade(dot, 0, kDotSeconds).SetEase(Ease::Linear).SetDelay(delay);
    }
}

// ---- the sequence -------------------------------------------------------------------------------

void SplashController::CheckForMaintenanceAndUpdate() {
    // Reconnect events and the maintenance dialog's OK button also lead here, possibly after a
    // screen change has begun.
    if (leaving_) return;
    auto* rpc = RpcController::Instance();
    if (!rpc) {
        GoOnWithoutBackEnd();
        return;
    }
    const ui::Ref<SplashController> self(this);
    rpc->CheckForMaintenanceAndUpdateApi(
        [self](const RpcResponseModel&, const std::optional<MaintenanceUpdateModel>& startup) {
            if (self) self->OnStartupReply(startup);
        },
        [self](const std::string& error) {
            LogLine("splash: the start-up check failed: " + error);
            if (self) self->GoOnWithoutBackEnd();
        });
}

void SplashController::OnStartupReply(const std::optional<MaintenanceUpdateModel>& startup) {
    // Tested again because another path may have called Load while this reply was on its way.
    if (leaving_) return;
    if (!startup) {
        // A reply without data says nothing against running: go on as without maintenance.
        ConnectAndValidate();
        return;
    }
    switch (DecideStartup(*startup, SplashInstalledVersion())) {
        // Nothing is scheduled here: the splash screen stays until a reconnect or internet event
        // runs the check again.
        case StartupAction::Stop: return;
        case StartupAction::CheckForUpdate: CheckForUpdate(startup->ActiveAppVersion); return;
        case StartupAction::ShowMaintenance: break;
    }
    auto* dialogs = Dialogs();
    if (!dialogs) return;
    const ui::Ref<SplashController> self(this);
    // The button is pressed long after this reply has been handled, so the lambda keeps its own
    // copy of the startup data. ShowMaintenance must only be decided when MaintenanceModel is set,
    // because its message is read here without a test.
    dialogs->ShowInfoDialog(
        "Maintenance", startup->MaintenanceModel->Msg, "OK",
        [self, reply = *startup] {
            if (!self) return;
            if (MaintenanceAsksAgain(reply, SplashInstalledVersion(), Device::Profile())) self->CheckForMaintenanceAndUpdate();
            else self->ConnectAndValidate();
        },
        dialog_ui::kAlertIcon);
}

// Only ConnectAndSignIn, or a self-update with neither a hook nor a dialog to show it, carries on
// to the connection. The other outcomes leave the sequence waiting on the update.
void SplashController::CheckForUpdate(const UpdateModel& update) {
    const DeviceProfile& device = Device::Profile();
    switch (DecideUpdate(update, SplashInstalledVersion(), device)) {
        case UpdateAction::ConnectAndSignIn: ConnectAndValidate(); return;
        case UpdateAction::SelfUpdate:
            if (auto* d = Dialogs()) d->HideConfirmationDialog();
            // The hook goes first; the built-in dialog is used only when no hook is set.
            if (OpenSelfUpdate) {
                OpenSelfUpdate(update);
            } else if (auto* dialog = dialogAutoUpdate_.Get()) {
                dialog->InitDialog(update);
            } else {
                LogLine("splash: the self-update dialog is not available in this build; signing in");
                ConnectAndValidate();
            }
            return;
        case UpdateAction::StoreUpdate:
            if (auto* d = Dialogs()) {
                d->HideConfirmationDialog();
                // The address is worked out now and captured by value, so the button needs neither
                // this controller nor the device reference.
                d->ShowInfoDialog("Alert", kUpdateMessage, "Update", [address = StoreAddress(device)] {
                    Device::OpenURL(address);
                    ApplicationManager::Quit();
                });
            }
            return;
    }
}

void SplashController::ConnectAndValidate() {
    auto* server = ServerManager::Instance();
    if (!server) {
        GoOnWithoutBackEnd();
        return;
    }
    const ui::Ref<SplashController> self(this);
    // A successful connection leads on to ValidateLogin, which tests leaving_ itself; a failure
    // shows the toast even if the controller has gone, but changes the screen only if it is still
    // there.
    server->Connect(
        [self] {
            if (self) self->ValidateLogin();
        },
        [self](const std::string& error) {
            LogLine("splash: " + error);
            Toast(kFailedToConnect);
            if (self) self->GoOnWithoutBackEnd();
        });
}

void SplashController::ValidateLogin() {
    if (leaving_) return;
    const auto credentials = PreferenceManager::GetLoginCred();
    if (auto* d = Dialogs()) d->ShowLoader("Loading");
    auto* rpc = RpcController::Instance();
    if (!rpc) {
        GoOnWithoutBackEnd();
        return;
    }
    // Requested before the credentials are looked at, so the contact data is asked for whether the
    // login or the lobby screen follows.
    rpc->GetContactUsData();
    if (!credentials) {
        Load(Constant::SCENE_LOGIN);
        return;
    }
    const ui::Ref<SplashController> self(this);
    // The saved credentials decide the next screen: accepted ones load the lobby, refused ones the
    // login screen. The Google sign-out on refusal does not depend on this controller still
    // existing.
    rpc->LoginUser(
        *credentials,
        [self](const UserProfileModel&) {
            if (self) self->Load(Constant::SCENE_LOBBY);
        },
        [self] {
            // The refusal's message is shown by the RPC layer.
            NetApp::SignOutGoogle();
            if (self) self->Load(Constant::SCENE_LOGIN);
        });
}

void SplashController::GoOnWithoutBackEnd() {
    if (leaving_) return;
    // Set before the load, so the value is in place when the login panel is next shown. It is
    // written in both cases, true with saved credentials and false without, so no older value
    // remains.
    LoginDialogController::KeepCredentialsOnNextShow = PreferenceManager::GetLoginCred().has_value();
    Load(Constant::SCENE_LOGIN);
}

void SplashController::Load(std::string_view screen) {
    // Raised before the load starts, so that replies and events arriving during the change cannot
    // restart the sequence.
    leaving_ = true;
    screen_actions::LoadScreen(screen);
}

}  // namespace ludo
