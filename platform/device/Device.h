#pragma once
// Device: the phone's facilities as the app sees them, played by the desktop: the device profile
// (platform, handheld, installer, model, screen, unique id, app version, rooted answer), network
// reachability, the persistent data folder and the temporary cache folder, and stand-ins for
// the native facilities a desktop lacks (open-URL, share sheet, vibration), which log a line and
// record each request so tests can check them.
//
// Folders: the data folder is $XDG_DATA_HOME/ludo-velmora, else ~/.local/share/ludo-velmora,
// unless set (--data-dir). The cache folder is "<data folder>/cache" when the data folder was
// set, else $XDG_CACHE_HOME/ludo-velmora or ~/.cache/ludo-velmora, unless set itself. Both are
// created when first asked for.
//
// Process-wide state, main thread only. Tests call Reset() and point the data folder at a
// temporary folder.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "platform/device/DeviceProfile.h"

namespace ludo {

struct ShareRequest {
    std::string filePath;
    std::string subject;
    std::string text;
};

class Device {
public:
    // Back to the default profile, reachable network, default folders, no recorded requests.
    static void Reset();

    // Reads the options it knows and leaves the others: --data-dir <path> (or =path),
    // --cache-dir <path>, --device-profile <file.json>, --no-network. An error names a missing
    // value or an unreadable profile; nothing is changed then.
    static Result<void> ApplyCommandLine(int argc, const char* const* argv);

    // --- profile ---
    static const DeviceProfile& Profile();
    static void SetProfile(DeviceProfile profile);
    // Replaces the profile with the file's (missing keys keep the defaults); an error and the
    // profile unchanged when the file cannot be read or does not fit.
    static Result<void> LoadProfile(const std::filesystem::path& file);
    static void SetScreen(int width, int height, ScreenOrientation orientation);

    // The profile's identifier, else the one kept in the data folder ("device_id", made on the
    // first ask: 32 lower-case hex digits). Stable for a data folder across runs.
    static std::string UniqueIdentifier();

    // --- network ---
    // The probe's answer when one is set (it must answer at once: it runs on the main thread),
    // else the value set last (default: local network).
    static NetworkReachability InternetReachability();
    static void SetReachability(NetworkReachability reachability);
    static void SetReachable(bool reachable);
    static void SetReachabilityProbe(std::function<NetworkReachability()> probe);

    // --- folders ---
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path folder);
    static std::filesystem::path TemporaryCachePath();
    static void SetTemporaryCachePath(std::filesystem::path folder);

    // --- native stand-ins ---
    // Records and logs the address, then hands it to the launcher when one is set (the windowed
    // app's system browser); tests and headless runs only record it.
    static void OpenURL(const std::string& url);
    static void SetUrlLauncher(std::function<void(const std::string& url)> launcher);
    static const std::vector<std::string>& OpenedUrls();
    // Logs the file, subject and text it would share and records them.
    static void Share(ShareRequest request);
    static const std::vector<ShareRequest>& SharedItems();
    static void Vibrate();
    static int VibrationCount();

    Device() = delete;
};

}  // namespace ludo
