/*
 * Stands in for the device on a desktop: screen profile, identifier, network reachability, data
 * and cache folders, and actions such as opening a URL or vibrating. The whole class works on one
 * State object reached through S(), which ApplyCommandLine and the setters change and the getters
 * read. Folders are worked out and created on request, and the identifier is kept in a file inside
 * the data folder. Actions are logged and recorded, so that callers can look up afterwards what
 * was asked.
 */
#include "platform/device/Device.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/crypto/Random.h"
#include "platform/store/AtomicFile.h"
#include "platform/time/Log.h"

namespace ludo {
namespace {

struct State {
    DeviceProfile profile;
    // Used while no probe is set; the device counts as online until told otherwise.
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::function<NetworkReachability()> probe;
    std::filesystem::path dataFolder;   // empty: the default
    std::filesystem::path cacheFolder;  // empty: derived
    std::string storedId;               // the id read or made for `storedIdFolder`
    // storedId holds for this folder alone; when the data path changes, UniqueIdentifier reads or
    // makes another.
    std::filesystem::path storedIdFolder;
    std::vector<std::string> openedUrls;
    std::vector<ShareRequest> shared;
    std::function<void(const std::string&)> urlLauncher;
    int vibrations = 0;
};

State& S() {
    // A local static is built on first use, so other static initialisers can call Device whatever
    // their order.
    static State state;
    return state;
}

std::filesystem::path EnvFolder(const char* variable, std::string_view homeRelative) {
    const char* value = std::getenv(variable);
    // A value counts only as an absolute path; a relative one is ignored. With XDG_DATA_HOME=/data
    // the result lies directly under /data; with it unset and HOME=/home/u, under
    // /home/u/.local/share. With neither, a hidden folder in the working directory is used.
    if (value && value[0] == '/') return std::filesystem::path(value) / "ludo-velmora";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / homeRelative / "ludo-velmora";
    return std::filesystem::current_path() / ".ludo-velmora";
}

std::filesystem::path Ensure(std::filesystem::path folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A failure is only logged and the path is returned all the same, so the caller meets the
    // error when it uses the folder.
    if (ec) LogLine("device: cannot create " + folder.string() + ": " + ec.message());
    return folder;
}

bool IsIdentifier(std::string_view text) {
    // Accepts exactly what RandomHex(16) produces, 16 bytes as 32 lower-case hex digits;
    // upper-case letters count as damage.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string ReadOrMakeIdentifier(const std::filesystem::path& file) {
    // The second pass is for a file that another process creates between the read and the
    // exclusive create: the first pass finds none, loses the race, and the next reads the winner's
    // id, so both processes end up with the same one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto read = ReadWholeFile(file);
        // The read has three results: content, no file (falls through to creating one), or an
        // error, which ends the loop so that an unreadable file is not replaced.
        if (read && read->has_value()) {
            std::string text = **read;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
            if (IsIdentifier(text)) return text;
            // The damaged file has to be moved away, because the exclusive create below does not
            // replace an existing one.
            auto aside = SetAside(file);
            LogLine("device: damaged " + file.string() + (aside ? " kept as " + aside->string() : " (" + aside.error() + ")"));
            if (!aside) break;
        } else if (!read) {
            LogLine("device: " + read.error());
            break;
        }
        auto fresh = RandomHex(16);
        if (!fresh) break;
        // Creation fails softly when the file already exists, which keeps an id written by someone
        // else. Mode 0600 lets only the owner read or write it.
        auto made = CreateFileExclusive(file, *fresh + "\n", 0600);
        if (made && *made) return *fresh;
        if (!made) {
            LogLine("device: " + made.error());
            return *fresh;  // stable for this run at least
        }
        // Another process made it first: read its id.
    }
    // This id is not written to the file; UniqueIdentifier keeps it in memory, so it lasts for
    // this run while the data folder stays the same.
    auto fallback = RandomHex(16);
    return fallback ? *fallback : std::string(32, '0');
}

}  // namespace

// Assigns into the same object, so a reference obtained from Profile() stays valid but shows the
// default values.
void Device::Reset() { S() = State{}; }

Result<void> Device::ApplyCommandLine(int argc, const char* const* argv) {
    // Values are collected first and applied after the loop, so an option without its value
    // returns an error before anything has changed. Unknown arguments are skipped, and a repeated
    // option keeps its last value.
    std::optional<std::filesystem::path> data, cache, profileFile;
    bool noNetwork = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto valued = [&](std::string_view name, std::optional<std::filesystem::path>& out) -> Result<bool> {
            if (arg == name) {
                if (i + 1 >= argc || std::string_view(argv[i + 1]).empty())
                    return MakeError(std::string(name) + " needs a value");
                // Advancing i consumes the value, while arg still holds the option name. In
                // "--data-dir --no-network" the second word is therefore taken as the folder and
                // does not switch the network off.
                out = argv[++i];
                return true;
            }
            // The '=' must follow the name directly: "--data-dir=/x" matches, "--data-dirs" does
            // not.
            if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
                auto value = arg.substr(name.size() + 1);
                if (value.empty()) return MakeError(std::string(name) + " needs a value");
                out = std::filesystem::path(value);
                return true;
            }
            return false;
        };
        const std::pair<std::string_view, std::optional<std::filesystem::path>*> options[] = {
            {"--data-dir", &data}, {"--cache-dir", &cache}, {"--device-profile", &profileFile}};
        for (auto [name, out] : options) {
            auto r = valued(name, *out);
            if (!r) return Error{r.error()};
            if (*r) break;
        }
        if (arg == "--no-network") noNetwork = true;
    }
    // The profile comes first because it is the step that can return an error; the folders and
    // reachability are then still untouched.
    if (profileFile) LUDO_TRY(LoadProfile(*profileFile));
    // Made absolute now, so a later change of working directory does not move the folder.
    if (data) SetPersistentDataPath(std::filesystem::absolute(*data));
    if (cache) SetTemporaryCachePath(std::filesystem::absolute(*cache));
    if (noNetwork) SetReachable(false);
    return {};
}

const DeviceProfile& Device::Profile() { return S().profile; }
void Device::SetProfile(DeviceProfile profile) { S().profile = std::move(profile); }

Result<void> Device::LoadProfile(const std::filesystem::path& file) {
    auto read = ReadWholeFile(file);
    if (!read) return Error{read.error()};
    if (!read->has_value()) return MakeError("device profile " + file.string() + " does not exist");
    auto profile = json::FromJsonText<DeviceProfile>(**read);
    if (!profile) return MakeError("device profile " + file.string() + ": " + profile.error());
    // Checked before the assignment, so a rejected file leaves the current profile in place.
    if (profile->ScreenWidth <= 0 || profile->ScreenHeight <= 0)
        return MakeError("device profile " + file.string() + ": the screen size must be positive");
    S().profile = std::move(*profile);
    return {};
}

void Device::SetScreen(int width, int height, ScreenOrientation orientation) {
    S().profile.ScreenWidth = width;
    S().profile.ScreenHeight = height;
    S().profile.Orientation = orientation;
}

std::string Device::UniqueIdentifier() {
    auto& s = S();
    // An identifier in the profile wins, and then no file is read or made.
    if (!s.profile.DeviceUniqueIdentifier.empty()) return s.profile.DeviceUniqueIdentifier;
    auto folder = PersistentDataPath();
    if (s.storedId.empty() || s.storedIdFolder != folder) {
        s.storedId = ReadOrMakeIdentifier(folder / "device_id");
        s.storedIdFolder = folder;
    }
    return s.storedId;
}

NetworkReachability Device::InternetReachability() {
    auto& s = S();
    // A probe takes precedence: while one is set, SetReachable and "--no-network" have no visible
    // effect.
    return s.probe ? s.probe() : s.reachability;
}
void Device::SetReachability(NetworkReachability reachability) { S().reachability = reachability; }
void Device::SetReachable(bool reachable) {
    SetReachability(reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable);
}
void Device::SetReachabilityProbe(std::function<NetworkReachability()> probe) { S().probe = std::move(probe); }

std::filesystem::path Device::PersistentDataPath() {
    auto& s = S();
    return Ensure(s.dataFolder.empty() ? EnvFolder("XDG_DATA_HOME", ".local/share") : s.dataFolder);
}
void Device::SetPersistentDataPath(std::filesystem::path folder) { S().dataFolder = std::move(folder); }

std::filesystem::path Device::TemporaryCachePath() {
    auto& s = S();
    if (!s.cacheFolder.empty()) return Ensure(s.cacheFolder);
    // A chosen data folder takes the cache along: with "--data-dir /tmp/a" alone, the cache is
    // /tmp/a/cache and not the user's cache folder.
    if (!s.dataFolder.empty()) return Ensure(s.dataFolder / "cache");
    return Ensure(EnvFolder("XDG_CACHE_HOME", ".cache"));
}
void Device::SetTemporaryCachePath(std::filesystem::path folder) { S().cacheFolder = std::move(folder); }

void Device::OpenURL(const std::string& url) {
    LogLine("device: open-url " + url);
    S().openedUrls.push_back(url);
    // The launcher is optional and runs last, so the URL is already recorded when it is called.
    if (S().urlLauncher) S().urlLauncher(url);
}
const std::vector<std::string>& Device::OpenedUrls() { return S().openedUrls; }
void Device::SetUrlLauncher(std::function<void(const std::string& url)> launcher) { S().urlLauncher = std::move(launcher); }

void Device::Share(ShareRequest request) {
    // Logged first, because the request is moved into the list afterwards.
    LogLine("device: share \"" + request.subject + "\" " + request.filePath + ": " + request.text);
    S().shared.push_back(std::move(request));
}
const std::vector<ShareRequest>& Device::SharedItems() { return S().shared; }

void Device::Vibrate() {
    LogLine("device: vibrate");
    ++S().vibrations;
}
int Device::VibrationCount() { return S().vibrations; }

}  // namespace ludo
