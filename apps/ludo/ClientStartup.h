#pragma once
// The client's start-up around the window: settings and message key, the phone the window plays,
// the screens and long-lived objects of this build, the first screen, and what scripts may ask of
// the app (screenshots, autoplay, frame measurements). Main thread only.
#include <memory>
#include <string>

#include "app/ScriptRunner.h"
#include "apps/ludo/Options.h"
#include "core/Result.h"
#include "net/ClientSettings.h"

namespace ludo {
class AudioOutput;
class AutoPlay;
struct Runtime;
namespace sdl {
class Window;
}
}  // namespace ludo

namespace ludo::client {

// The back end's settings: the built-in defaults, then --config FILE (ClientSettings keys and an
// optional "AesKey"), then the back-end flags; --server alone also moves the control panel
// (start-up check, device report) to http://HOST:PORT. Resolves the message key (LUDO_AES_KEY,
// else --aes-key, else the config's, else the development default, with a warning) and sets it.
Result<ClientSettings> LoadSettings(const Options& options, int argc, const char* const* argv);

// The width in pixels of the phone the window plays: the device profile's short side.
int PhoneWidth();
// Keeps the device profile's screen size equal to the phone screen the window shows.
void FollowWindow(sdl::Window& window);

class Client {
public:
    Client(Runtime& runtime, sdl::Window& window);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Registers the screens this build has, makes the long-lived objects and asks for the first
    // screen (`firstScreen`, else "_Splash", else the first of "_Login", "_Lobby", "_Game").
    Result<void> Start(const ClientSettings& settings, const std::string& assetsFolder,
                       std::shared_ptr<AudioOutput> audio, const std::string& firstScreen);
    // Screenshots through the window, autoplay of the user's seat, measure-frames.
    ScriptHooks Hooks();

private:
    Result<std::string> MeasureFrames(int frames);

    Runtime& runtime_;
    sdl::Window& window_;
    std::unique_ptr<AutoPlay> autoplay_;
};

}  // namespace ludo::client
