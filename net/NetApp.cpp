/*
 * Looks up the long-lived app object behind a request at the moment of the call and keeps no
 * pointer or state in between. When that object is missing, toasts, info dialogs and screen loads
 * leave a log line instead, while loader calls do nothing. ForceLogout, GetDeviceId and
 * GetInternetStatus go straight to static functions of ApplicationManager, with no null test here.
 */
#include "net/NetApp.h"

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/DialogBuilder.h"
#include "app/DeviceManager.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo::NetApp {

void ShowToast(const std::string& message) {
    if (ApplicationManager::Instance) ApplicationManager::Instance->ShowToast(message, true);
    else LogLine("toast: " + message);
}

void ShowLoader(const std::string& message) {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->ShowLoader(message);
}
void HideLoader() {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideLoader();
}
void ShowDataLoader() {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->ShowDataLoader();
}
void HideDataLoader() {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideDataLoader();
}
void ShowInfoDialog(const std::string& title, const std::string& message, const std::string& buttonText,
                    std::function<void()> action, bool networkIcon) {
    auto* dialogs = ApplicationDialogManager::Instance;
    // Without the dialog manager `action` is dropped without being run, so a caller must not rely
    // on it to carry on.
    if (!dialogs) {
        LogLine("dialog: " + title + ": " + message);
        return;
    }
    dialogs->ShowInfoDialog(title, message, buttonText, std::move(action),
                            networkIcon ? dialog_ui::kNetworkIcon : std::string_view());
}
void HideConfirmationDialog() {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideConfirmationDialog();
}

std::string CurrentScreen() {
    auto* screens = ScreenManager::CurrentOrNull();
    return screens ? screens->ActiveScreenName() : std::string();
}

void LoadScreen(std::string_view name) {
    auto* screens = ScreenManager::CurrentOrNull();
    if (!screens) {
        LogLine("net: no screen manager to load " + std::string(name));
        return;
    }
    // A failed load is only logged; the function returns nothing, so the caller cannot tell it
    // from a successful one.
    if (auto loaded = screens->LoadScreen(name); !loaded) LogLine("net: " + loaded.error());
}

bool ForceLogout(const std::string& message) { return ApplicationManager::ForceLogout(message); }

std::string GetDeviceId() { return ApplicationManager::GetDeviceId(); }

bool GetInternetStatus() { return ApplicationManager::GetInternetStatus(); }

std::string IpAddress() { return DeviceManager::Instance ? DeviceManager::Instance->IpAddress : std::string(); }

void SignOutGoogle() {
    // GoogleSignOut is empty until something assigns it, and calling an empty std::function
    // throws, hence the test.
    if (GoogleSignOut) GoogleSignOut();
}

}  // namespace ludo::NetApp
