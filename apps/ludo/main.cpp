// ludo: the Ludo Velmora client, a desktop window playing the phone (see README, "Running the
// client"; `ludo --help` lists the flags).
//
// Start-up: read the flags and the client settings, set the message key, open the stored
// preferences in the data folder, open the window (or the headless picture) and the sound
// device, register the screens that this build has, make the long-lived objects (app, scale,
// device, audio, texts, dialogs, and with the connection layer the server manager and the RPC
// controller) and load the first screen. Then the frame loop runs until the app quits, or the
// script ends (its exit code is the process's).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/PreferenceManager.h"
#include "app/ScriptRunner.h"
#include "apps/ludo/ClientStartup.h"
#include "apps/ludo/Options.h"
#include "apps/ludo/TerminationSignals.h"
#include "core/crypto/PackageSignature.h"
#include "platform/device/Device.h"
#include "platform/device/NativeStandIns.h"
#include "platform/device/PackageInstaller.h"
#include "platform/device/SignInStandIns.h"
#include "platform/screens/Runtime.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/Window.h"
#include "platform/time/Log.h"

#ifndef LUDO_ASSETS_DIR
#define LUDO_ASSETS_DIR "assets"
#endif

namespace {

using namespace ludo;

int Fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "ludo: %s\n", message.c_str());
    return code;
}

int Main(int argc, char** argv) {
    client::TerminationSignals::Block();  // before SDL, curl or the hub start a thread
    auto options = client::ParseOptions(argc, argv);
    if (!options) return Fail(options.error() + "\n" + client::Usage());
    if (options->help) {
        std::fputs(client::Usage(), stdout);
        return 0;
    }
    // Headless there is no one to hear: SDL's silent driver, unless the caller chose one.
    if (options->headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (auto device = Device::ApplyCommandLine(argc, argv); !device) return Fail(device.error());
    if (auto accounts = ApplySignInStandInArguments(argc, argv); !accounts) return Fail(accounts.error());
    if (auto standIns = ApplyNativeStandInArguments(argc, argv); !standIns) return Fail(standIns.error());
    auto settings = client::LoadSettings(*options, argc, argv);
    if (!settings) return Fail(settings.error());
    // Self-update packages must come from this app's publisher.
    auto packageKey = ResolvePackagePublicKey(settings->PackagePublicKey.empty()
                                                  ? std::nullopt
                                                  : std::optional<std::string>(settings->PackagePublicKey));
    if (!packageKey) return Fail("PackagePublicKey: " + packageKey.error());
    if (packageKey->source == PackageKeySource::DevelopmentDefault)
        LogLine("ludo: WARNING: self-update packages are checked against the development key; set PackagePublicKey");
    PackageInstaller::SetCurrent(std::make_unique<DesktopPackageInstaller>(packageKey->key));

    const std::string assets = options->assets.empty() ? std::string(LUDO_ASSETS_DIR) : options->assets;
    Runtime runtime(options->virtualTime ? Engine::ClockKind::Virtual : Engine::ClockKind::Real);
    PreferenceManager::Open(Device::PersistentDataPath());

    sdl::WindowOptions windowOptions;
    windowOptions.headless = options->headless;
    windowOptions.width = options->windowWidth;
    windowOptions.height = options->windowHeight;
    windowOptions.renderer = options->gpuRenderer ? sdl::WindowRenderer::Gpu : sdl::WindowRenderer::Software;
    windowOptions.phoneWidth = client::PhoneWidth();
    windowOptions.assetsFolder = assets;
    auto window = sdl::Window::Open(runtime, windowOptions);
    if (!window) return Fail(window.error(), 1);
    client::FollowWindow(**window);
    ScreenCapture::SetCapturer([w = window->get()](const std::filesystem::path& file) { return w->Screenshot(file); });
    // A person at a window gets pages in the system browser; headless runs only log them.
    if (!options->headless) Device::SetUrlLauncher(client::OpenInSystemBrowser);

    std::shared_ptr<AudioOutput> audio;
    if (auto opened = sdl::OpenAudioOutput(assets))
        audio = *opened;
    else
        LogLine("ludo: no sound (" + opened.error() + ")");

    client::TerminationSignals::Watch([&runtime] {
        if (!runtime.screens.QuitRequested()) runtime.screens.Quit();
    });

    client::Client app(runtime, **window);
    if (auto started = app.Start(*settings, assets, audio, options->firstScreen); !started)
        return Fail(started.error(), 1);

    int code = 0;
    if (!options->script.empty()) {
        auto runner = ScriptRunner::Load(runtime, options->script, app.Hooks());
        if (!runner) return Fail(runner.error());
        if (options->virtualTime) {
            code = (*runner)->RunVirtual();
        } else {
            code = (*window)->Run([&]() -> std::optional<int> {
                if ((*runner)->Tick()) return (*runner)->ExitCode();
                return std::nullopt;
            });
        }
    } else {
        code = (*window)->Run();
    }
    if (!runtime.screens.QuitRequested()) runtime.screens.Quit();  // OnApplicationQuit, whatever ended the loop
    PreferenceManager::Close();
    if (const int signal = client::TerminationSignals::Received()) return 128 + signal;
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ludo: fatal: %s\n", e.what());
        return 70;
    }
}
