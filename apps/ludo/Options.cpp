/*
 * Reads the command line in one pass from left to right and stops at the first error. ParseOptions
 * stores the client's own flags in Options; for flags that other parsers read it only checks the
 * name and steps over the value, leaving argv unchanged. Rules that join several flags are checked
 * after the pass, so their order on the command line does not matter. OpenInSystemBrowser stands
 * apart and starts a separate process for a web address.
 */
#include "apps/ludo/Options.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>
#include <set>
#include <string_view>

#include "platform/time/Log.h"

// Handed to the spawned process so that it inherits this program's environment, such as the
// display settings.
extern char** environ;

namespace ludo::client {

namespace {

// Flags that take a value and belong to Device::ApplyCommandLine or ApplyClientArguments.
// The sign-in stand-ins' accounts belong to ApplySignInStandInArguments.
const std::set<std::string_view> kForwardedWithValue = {"--data-dir",       "--cache-dir",      "--device-profile",
                                                        "--server",         "--control-panel",  "--allow-http",
                                                        "--client-config",  "--google-account", "--facebook-account",
                                                        "--pick-image",     "--tls-ca",         "--push-token"};

// Reads one side of a WxH size. Digits only, so signs, spaces and an empty text are refused as a
// bad size. "450" gives 450, "63" is outside the range, and "100000" is already refused for its
// length.
Result<int> Dimension(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return MakeError("bad size \"" + std::string(text) + "\"");
    // At most five digits reach this point, so the number fits an int. The copy is needed because
    // atoi wants a terminated string and a string_view may not end in one.
    const int v = std::atoi(std::string(text).c_str());
    if (v < 64 || v > 8192) return MakeError("size " + std::string(text) + " is outside 64-8192");
    return v;
}

}  // namespace

// This text is not tied to the parser: a new flag needs its line here and also a branch in
// ParseOptions or an entry in kForwardedWithValue.
const char* Usage() {
    return "usage: ludo [options]\n"
           "  --headless              no window; screenshots still work (software renderer)\n"
           "  --script FILE           run the commands of FILE (see README, \"Running the client\")\n"
           "  --virtual-time          with --headless --script: waits and animations take no real time\n"
           "                          (only for scripts that do not talk to a server)\n"
           "  --window WxH            window (or headless picture) size in pixels, default 450x800\n"
           "  --renderer software|gpu how a window draws: SDL's own renderer (default; no GL driver\n"
           "                          loaded) or the GL one (for large windows on a real GPU)\n"
           "  --screen NAME           first screen instead of \"_Splash\"\n"
           "  --data-dir DIR          stored preferences, key file and picture cache in DIR\n"
           "  --cache-dir DIR         the picture cache folder (default DIR/cache)\n"
           "  --device-profile FILE   the phone to play (JSON DeviceProfile)\n"
           "  --no-network            the device reports no network\n"
           "  --server HOST:PORT      the back end's hub and HTTP address\n"
           "  --control-panel URL     the start-up check's address (default: the --server address)\n"
           "  --allow-http true|false the hub over plain http (default true); false: https/wss only\n"
           "  --tls-ca FILE           PEM certificates the server's is checked against (default:\n"
           "                          the system's trust store)\n"
           "  --config FILE           client settings (JSON: ServerAddress, IsAllowHttp,\n"
           "                          ControlPanelAddress, PackagePublicKey, TlsCaFile, AesKey)\n"
           "  --google-account FILE   the account the Google sign-in stand-in returns (JSON:\n"
           "                          id, email, displayName, ...); without it the sign-in is\n"
           "                          cancelled\n"
           "  --facebook-account FILE the account the Facebook login stand-in returns (JSON:\n"
           "                          id, first_name, last_name, email)\n"
           "  --pick-image FILE       the picture the image picker stand-in returns (without it\n"
           "                          the pick is cancelled)\n"
           "  --push-token TOKEN      the push-message token the device reports (default\n"
           "                          desktop-<device id>)\n"
           "  --aes-key KEY           the 32-byte message key (LUDO_AES_KEY wins when set)\n"
           "  --assets DIR            the assets folder\n"
           "  --help                  this text\n";
}

void OpenInSystemBrowser(const std::string& url) {
    // Only web addresses, and as one argument without a shell, so an address cannot run anything.
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        LogLine("ludo: not opening \"" + url + "\" (not a web address)");
        return;
    }
    // The list must end in a null pointer. The strings stay valid for the spawn call because url
    // outlives it.
    const char* const args[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // Looks xdg-open up in PATH and returns an error number instead of setting errno. The cast
    // only fits the C signature; the arguments are not changed.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(args), environ) != 0) {
        LogLine("ludo: no system browser (xdg-open) for " + url);
        return;
    }
    // Reap it in the background: xdg-open returns at once after handing the address over.
    std::thread([pid] {
        int status = 0;
        // Without this wait the finished child would stay as a zombie until the client exits. The
        // pid is captured by value because the thread outlives the call, and the exit status is
        // not looked at.
        waitpid(pid, &status, 0);
    }).detach();
}

// A flag given twice keeps its last value. Element 0 is the program name and is skipped.
Result<Options> ParseOptions(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool inlineValue = false;
        // Splits "--name=value" at the first equals sign, so "--script=a=b.txt" gives the value
        // "a=b.txt". Words that do not begin with two dashes are left whole.
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Returns the value after the equals sign, even an empty one, or else consumes the next
        // word. It moves the loop's own index, so it must be called only once per flag. The next
        // word is taken as it stands, even when it begins with dashes.
        auto take = [&](std::string_view name) -> Result<std::string> {
            if (inlineValue) return std::string(value);
            if (i + 1 >= argc) return MakeError(std::string(name) + " needs a value");
            return std::string(argv[++i]);
        };
        // Makes "--headless=false" an error, as otherwise it would switch the flag on.
        auto expectNoValue = [&]() -> Result<void> {
            if (inlineValue) return MakeError(std::string(arg) + " takes no value");
            return {};
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a later bad flag still gives an error instead of the
            // help.
            o.help = true;
        } else if (arg == "--headless") {
            LUDO_TRY(expectNoValue());
            o.headless = true;
        } else if (arg == "--virtual-time") {
            LUDO_TRY(expectNoValue());
            o.virtualTime = true;
        } else if (arg == "--no-network") {
            // Nothing is stored: the flag is only accepted here, and the device code reads it from
            // argv.
            LUDO_TRY(expectNoValue());
        } else if (arg == "--script" || arg == "--config" || arg == "--aes-key" || arg == "--screen" ||
                   arg == "--assets" || arg == "--window" || arg == "--renderer") {
            // One call serves the whole group, so the value is consumed once before the name
            // decides where it goes.
            auto v = take(arg);
            if (!v) return Error{v.error()};
            if (arg == "--script") o.script = *v;
            if (arg == "--config") o.config = *v;
            if (arg == "--aes-key") o.aesKey = *v;
            if (arg == "--screen") o.firstScreen = *v;
            if (arg == "--assets") o.assets = *v;
            if (arg == "--renderer") {
                // Compared exactly, so other spellings such as "GPU" are refused rather than
                // falling back to the default.
                if (*v != "software" && *v != "gpu")
                    return MakeError("--renderer takes software or gpu, not \"" + *v + "\"");
                o.gpuRenderer = *v == "gpu";
            }
            if (arg == "--window") {
                // Splits at the first x: "450x800" gives "450" and "800". In "450x8x0" the second
                // part is "8x0", which Dimension refuses.
                const size_t x = v->find('x');
                if (x == std::string::npos) return MakeError("--window takes WIDTHxHEIGHT, not \"" + *v + "\"");
                auto w = Dimension(std::string_view(*v).substr(0, x));
                auto h = Dimension(std::string_view(*v).substr(x + 1));
                if (!w) return Error{"--window: " + w.error()};
                if (!h) return Error{"--window: " + h.error()};
                // Stored only when both sides are good, so a half-valid size never reaches the
                // options.
                o.windowWidth = *w;
                o.windowHeight = *h;
            }
        } else if (kForwardedWithValue.count(arg)) {
            // The value must be consumed although it is not kept, or the next turn of the loop
            // would take it for an unknown option.
            auto v = take(arg);
            if (!v) return Error{v.error()};
            // Only the presence of these two is noted; LoadSettings uses it to decide whether the
            // control panel follows the server.
            if (arg == "--server") o.serverGiven = true;
            if (arg == "--control-panel") o.controlPanelGiven = true;
        } else {
            // Quotes the word as typed, including any "=value" part that was split off above.
            return MakeError("unknown option \"" + std::string(argv[i]) + "\" (see --help)");
        }
    }
    // Checked after the loop because --headless and --script may come after --virtual-time.
    if (o.virtualTime && (!o.headless || o.script.empty()))
        return MakeError("--virtual-time needs --headless and --script");
    return o;
}

}  // namespace ludo::client
