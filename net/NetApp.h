#pragma once
// NetApp: the app-shell calls the connection layer makes, in one place: toasts, the loaders and
// the info dialog, the current screen and screen loads, the device facts the requests carry, and
// the Google sign-out of a refused registration. Each forwards to the app's long-lived objects
// (ApplicationManager, ApplicationDialogManager, DeviceManager, the screen manager) and does
// nothing when that object is not there (a headless tool, a test without the shell).
// Main thread only.
#include <functional>
#include <string>
#include <string_view>

namespace ludo::NetApp {

void ShowToast(const std::string& message);
void ShowLoader(const std::string& message);
void HideLoader();
void ShowDataLoader();
void HideDataLoader();
// One-button dialog; `networkIcon` shows the no-network picture.
void ShowInfoDialog(const std::string& title, const std::string& message, const std::string& buttonText,
                    std::function<void()> action, bool networkIcon);
void HideConfirmationDialog();

std::string CurrentScreen();
void LoadScreen(std::string_view name);
// A sign-out decided by the server: unless on "_Login", clears the credentials and the profile,
// shows `message` and loads "_Login". True when it did.
bool ForceLogout(const std::string& message);

std::string GetDeviceId();
bool GetInternetStatus();
// The device's public address, empty until known.
std::string IpAddress();
// Runs GoogleSignOut, which the account layer sets (its Google sign-in stand-in).
void SignOutGoogle();
inline std::function<void()> GoogleSignOut;

}  // namespace ludo::NetApp
