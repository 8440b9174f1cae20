#pragma once
// ApplicationManager: the app-wide state and the small shared operations every screen uses:
// offline flag, cache folder, blocked name words, device id, version, network status, rooted
// answer, vibration, colours and built-in picture paths; the app-back-in-front and
// screen-changed events; the forced sign-out and quit paths.
//
// It is a behaviour on a node that it moves to the persistent root when it awakes, so it lives
// from the first screen to the end of the process. `Instance` is set each time it becomes
// active. Screens subscribe to OnApplicationForground and OnSceneChanged when shown and
// unsubscribe when hidden. Toasts are drawn by the dialog layer through ToastPresenter.
// Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/Enums.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"

namespace ludo {

class ScreenManager;

class ApplicationManager : public ui::Behaviour {
public:
    static ApplicationManager* Instance;

    // --- events ---
    // The app came back to the foreground while not in offline mode.
    static inline Event<> OnApplicationForground;
    // A usable UI scale ratio (never 0): after a screen change other than to "_Splash", and when
    // the back end sends a new ratio.
    static inline Event<float> OnSceneChanged;
    // Every SetOfflineMode, with the new flag: the hub client stops watching the network offline.
    static inline Event<bool> OnOfflineModeChanged;

    // --- hooks set by the layers above ---
    // Draws a toast (the dialog layer). Without one, ShowToast only logs.
    static inline std::function<void(const std::string& message, bool autoHide)> ToastPresenter;

    // --- app-wide state ---
    // Last UI scale ratio from the back end; 0 = not known yet.
    float scaleFactor = 0;
    // The temporary-cache folder + "/Resources/Cache/" (the picture cache); made at creation.
    static inline std::string CachePath;
    // Words a user name may not contain.
    static inline std::vector<std::string> listblockedNames;

    // --- operations ---
    void ShowToast(const std::string& message, bool autoHide = true);
    static std::string GetDeviceId();
    // "Version " + the app's version.
    static std::string GetAppVersion(bool ignored = false);
    // True when any network is reachable.
    static bool GetInternetStatus();
    static bool IsOfflineMode();
    static void SetOfflineMode(bool offline);
    static bool IsDeviceRooted();
    // Vibrates only when the vibration switch is on.
    static void Vibrate();
    // Opens the stored contact data's Facebook address (nothing when there is none).
    void LikeApp();
    // The Indian rupee sign (the app shows every amount in rupees).
    static std::string GetRupeeSymbol();
    static ui::Color GetColor(PinColor color);
    // Resource paths of built-in pictures; GetPawnSprite gives "" for a value that is no colour.
    static std::string GetPawnSprite(PinColor color);
    static std::string GetWinnerRank(int rank);
    static std::string GetHandIcon(bool left);
    static std::string GetNetworkIcon();
    static std::string GetRadioIcon(bool on);

    // The start-up reply stored a new "pk_scale_ratio": adopt it and announce it when not 0.
    static void ScaleRatioReceived();

    // A sign-out decided by the server ("n_logout", an inactive profile): unless the current
    // screen is "_Login", clears the credentials and the profile, shows `message` and loads
    // "_Login". True when it did.
    static bool ForceLogout(const std::string& message);
    // The user's logout: deletes the credentials, then runs `signOut` (the Google sign-out of the
    // account layer) and loads "_Login" when it calls back; without one, loads it at once.
    static void Logout(std::function<void(std::function<void()> done)> signOut = {});
    // Saves the preferences and asks the screens to quit (the app shell ends the loop).
    static void Quit();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void HandleScreenChanged(const std::string& screen);
    static void LoadLogin();

    ScreenManager* screens_ = nullptr;
    ListenerId screenListener_ = 0;
    static inline bool offlineMode_ = false;
};

}  // namespace ludo
