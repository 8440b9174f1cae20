#pragma once
// The `ludo` client's command line. The device flags (--data-dir, --cache-dir, --device-profile,
// --no-network) are read by Device::ApplyCommandLine and the back-end flags (--server,
// --control-panel, --allow-http, --client-config) by ApplyClientArguments; this parser checks
// that every flag is known, reads the client's own ones, and leaves argv to those two.
#include <optional>
#include <string>

#include "core/Result.h"

namespace ludo::client {

struct Options {
    bool help = false;
    bool headless = false;
    bool virtualTime = false;      // headless scripts without a back end: waits take no real time
    std::string script;            // --script FILE
    std::string config;            // --config FILE (client settings, optionally "AesKey")
    std::optional<std::string> aesKey;
    bool serverGiven = false;      // --server: the control panel follows it unless given too
    bool controlPanelGiven = false;
    int windowWidth = 450;         // --window WxH
    int windowHeight = 800;
    bool gpuRenderer = false;      // --renderer gpu
    std::string firstScreen;       // --screen NAME; empty: "_Splash", else the first one there
    std::string assets;            // --assets DIR; empty: the build's assets folder
};

Result<Options> ParseOptions(int argc, const char* const* argv);

// The --help text.
const char* Usage();
// The windowed client's system browser: `xdg-open URL` for http(s) addresses (others are refused).
void OpenInSystemBrowser(const std::string& url);

}  // namespace ludo::client
