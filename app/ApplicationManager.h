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

#include "core/Result.h"
#include "core/wire/Enums.h"
#include "platform/media/Picture.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"

namespace ludo {

class ScreenManager;
namespace ui {
class Image;
}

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

    // --- pictures (ApplicationPictures.cpp) ---
    // The built-in pictures' folder (assets/pictures); the screens set it at start.
    static inline std::string PicturesFolder = "assets/pictures";
    // The one default-picture rule: both empty -> "default/User/"; only the name empty -> PicURL
    // unchanged; else "default/User/" + the name up to its first ".".
    static std::string GetDefaultUserImagePath(const std::string& defaultImageName, const std::string& PicURL);
    // A user's picture name (PPic, PicUrl) as a path: 6 characters or fewer name a default
    // picture (GetDefaultUserImagePath), a longer text is a picture address.
    static std::string GetUserPicturePath(const std::string& picName);
    // "Flags/default_country" for an empty name; a name starting with "http" unchanged; else
    // "Flags/" + the name up to its first ".".
    static std::string GetCountryFlag(const std::string& name);
    // `path` when a built-in picture exists there, else "".
    static std::string GetDefaultImage(const std::string& path);
    // Sets the image's picture from a built-in path, the picture cache (CachePath + the
    // address's file name) or the address, which is then kept in the cache as JPEG. Failures
    // keep the image's picture (logged only). One request per cache file is in flight at a time.
    static void GetImageFromURL(const std::string& path, ui::Image* image);
    // The banner form: "banner_notfound" for an empty path or data that is no picture, and
    // OnDownload once the attempt has ended (not for a built-in picture).
    static void GetImageFromURL(const std::string& path, ui::Image* image, std::function<void()> OnDownload);
    // The part after the last "/" (the whole text without one).
    static std::string GetFileName(const std::string& address);
    // The cache file of an address: CachePath + its file name (the MD5 of the address when the
    // name is empty or a dot name, ".jpg" added when it has no extension).
    static std::string CacheFileOf(const std::string& address);
    // A copy 480 pixels high, width = source width * 480 / source height rounded down, sampled
    // bilinearly (pictures are made this size before they are uploaded).
    static Picture ScaleTexture(const Picture& texture);
    static constexpr int kUploadPictureHeight = 480;

    // The app's text resources (assets/data: "country", "default_pic"); the screens set it.
    static inline std::string DataFolder = "assets/data";
    // The text of resource `name` (DataFolder/name.json); an error when it cannot be read.
    static Result<std::string> GetTextResource(const std::string& name);
    // `base` + `path` with exactly one "/" between them (a base address ends with "/").
    static std::string JoinUrl(const std::string& base, const std::string& path);

    // Writes the built-in "app_icon" as "capture.png" in the temporary-cache folder and opens the
    // share sheet with it, `subject` and `text`; the reason when the picture could not be written.
    static Result<void> ShareAppIcon(const std::string& subject, const std::string& text);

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
