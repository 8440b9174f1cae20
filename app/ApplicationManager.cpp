/*
 * Keeps the app-wide state and turns platform signals into app events. Awake prepares the cache
 * folder and subscribes to screen changes; from then on a known UI scale ratio is announced on
 * each change to a screen other than the start-up one. Screens reach the state through Instance or
 * the static members. Both ways of signing out clear stored data first and end in LoadLogin.
 */
#include "app/ApplicationManager.h"

#include <filesystem>
#include <system_error>

#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "platform/device/Device.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo {

ApplicationManager* ApplicationManager::Instance = nullptr;

// ---- life cycle -----------------------------------------------------------------------------

void ApplicationManager::Awake() {
    listblockedNames = {"chor", "fake", "vesk"};
    // The rooted-device answer comes from the device profile, so it is ready before anyone asks.
    Instance = this;
    screens_ = ScreenManager::CurrentOrNull();
    if (screens_) {
        screens_->DontDestroyOnLoad(GetNode());
        screenListener_ = screens_->onScreenChanged.AddListener(
            [this](const std::string&, const std::string& screen) { HandleScreenChanged(screen); });
    }
    // A desktop keeps running in the background and has no in-app log console to switch off.
    std::error_code ec;
    // The closing slash matters: CacheFileOf appends a bare file name to CachePath without adding
    // a separator.
    auto cache = Device::TemporaryCachePath().string() + "/Resources/Cache/";
    std::filesystem::create_directories(cache, ec);
    if (ec) LogLine("app: cannot create the cache folder " + cache + ": " + ec.message());
    // Set even when the folder could not be created; that failure is only logged and start-up goes
    // on.
    CachePath = cache;
}

void ApplicationManager::OnEnable() { Instance = this; }

void ApplicationManager::OnDestroy() {
    // The screen manager may already be gone when the whole runtime is torn down.
    if (screens_ && ScreenManager::CurrentOrNull() == screens_) screens_->onScreenChanged.RemoveListener(screenListener_);
    screens_ = nullptr;
    // A newer manager may already be registered, and its pointer must survive this one's end.
    if (Instance == this) Instance = nullptr;
}

void ApplicationManager::OnApplicationPause(bool paused) {
    if (!paused && !offlineMode_) OnApplicationForground.Invoke();
}

// The stored ratio is read only while scaleFactor is 0. With 0 in both places nothing is announced
// and the next change tries again; a stored 1.2 is adopted, announced, and then reused without
// another read.
void ApplicationManager::HandleScreenChanged(const std::string& screen) {
    if (screen == Constant::SCENE_SPLASH) return;
    if (scaleFactor == 0) scaleFactor = PreferenceManager::GetScaleRatio();
    if (scaleFactor != 0) OnSceneChanged.Invoke(scaleFactor);
}

// Unlike HandleScreenChanged this overwrites a ratio already held. A stored 0 resets it silently,
// so the next screen change reads the preferences again.
void ApplicationManager::ScaleRatioReceived() {
    if (!Instance) return;
    Instance->scaleFactor = PreferenceManager::GetScaleRatio();
    if (Instance->scaleFactor != 0) OnSceneChanged.Invoke(Instance->scaleFactor);
}

// ---- shared operations ----------------------------------------------------------------------

void ApplicationManager::ShowToast(const std::string& message, bool autoHide) {
    // Logged before the presenter is tested, so the message leaves a trace even when nothing can
    // draw it.
    LogLine("toast: " + message);
    if (ToastPresenter) ToastPresenter(message, autoHide);
}

std::string ApplicationManager::GetDeviceId() { return Device::UniqueIdentifier(); }

std::string ApplicationManager::GetAppVersion(bool) { return "Version " + Device::Profile().AppVersion; }

bool ApplicationManager::GetInternetStatus() {
    return Device::InternetReachability() != NetworkReachability::NotReachable;
}

bool ApplicationManager::IsOfflineMode() { return offlineMode_; }

void ApplicationManager::SetOfflineMode(bool offline) {
    // Stored before the event fires, so a listener that calls IsOfflineMode already gets the new
    // answer. The event fires even when the flag did not change.
    offlineMode_ = offline;
    OnOfflineModeChanged.Invoke(offline);
}

bool ApplicationManager::IsDeviceRooted() { return Device::Profile().IsRooted; }

void ApplicationManager::Vibrate() {
    if (PreferenceManager::GetVibrationStatus()) Device::Vibrate();
}

// Not static, though it reads only stored preferences; an empty address ends in a log line.
void ApplicationManager::LikeApp() {
    auto url = PreferenceManager::GetContactUsData().Facebook;
    if (url.empty()) {
        LogLine("app: no Facebook address in the contact data");
        return;
    }
    Device::OpenURL(url);
}

std::string ApplicationManager::GetRupeeSymbol() { return "\u20B9"; }

ui::Color ApplicationManager::GetColor(PinColor color) {
    switch (color) {
        case PinColor::red: return ui::Color::FromHex("#BC1419").value();
        case PinColor::green: return ui::Color::FromHex("#039543").value();
        case PinColor::yellow: return ui::Color::FromHex("#F4D000").value();
        case PinColor::blue: return ui::Color::FromHex("#0F95E4").value();
    }
    // Reached only by a value outside the four colours, such as one cast from a number.
    return ui::Color::White();
}

std::string ApplicationManager::GetPawnSprite(PinColor color) {
    switch (color) {
        case PinColor::red: return "GamePlay/pawn_red";
        case PinColor::green: return "GamePlay/pawn_green";
        case PinColor::yellow: return "GamePlay/pawn_yellow";
        case PinColor::blue: return "GamePlay/pawn_blue";
    }
    return {};
}

// Rank 2 gives "GamePlay/Rank/2"; the number is not range-checked, so the caller must pass a rank
// that has a picture.
std::string ApplicationManager::GetWinnerRank(int rank) { return "GamePlay/Rank/" + std::to_string(rank); }
std::string ApplicationManager::GetHandIcon(bool left) {
    return left ? "GamePlay/hand_icon_left" : "GamePlay/hand_icon_right";
}
std::string ApplicationManager::GetNetworkIcon() { return "network_icon"; }
std::string ApplicationManager::GetRadioIcon(bool on) { return on ? "radio_button" : "radio_button_bg"; }

// ---- leaving ------------------------------------------------------------------------------

void ApplicationManager::LoadLogin() {
    auto* screens = ScreenManager::CurrentOrNull();
    if (!screens) {
        LogLine("app: no screen manager to load " + std::string(Constant::SCENE_LOGIN));
        return;
    }
    if (auto loaded = screens->LoadScreen(Constant::SCENE_LOGIN); !loaded) LogLine("app: " + loaded.error());
}

// On "_Login" it returns before touching the profile, so a repeated notice there changes nothing.
// Elsewhere the profile is reset before the login screen loads, so that screen starts without the
// old user. True means the reset was done; a failed load is only logged by LoadLogin.
bool ApplicationManager::ForceLogout(const std::string& message) {
    auto* screens = ScreenManager::CurrentOrNull();
    if (screens && screens->ActiveScreenName() == Constant::SCENE_LOGIN) return false;
    PreferenceManager::ResetUserProfile();
    if (!message.empty()) {
        // ShowToast needs an instance; without one the same log line is written here.
        if (Instance) Instance->ShowToast(message, true);
        else LogLine("toast: " + message);
    }
    LoadLogin();
    return true;
}

// The credentials go first, so they are gone even if signOut fails or never answers. signOut must
// call done, because nothing else loads the login screen in that case. The callback captures
// nothing and can therefore run late.
void ApplicationManager::Logout(std::function<void(std::function<void()> done)> signOut) {
    PreferenceManager::ClearLoginCred();
    if (signOut) signOut([] { LoadLogin(); });
    else LoadLogin();
}

void ApplicationManager::Quit() {
    // Saving comes before the quit request, and a failed save is logged without holding the quit
    // back.
    if (auto saved = PreferenceManager::Store().Save(); !saved) LogLine("app: " + saved.error());
    if (auto* screens = ScreenManager::CurrentOrNull()) screens->Quit();
}

}  // namespace ludo
