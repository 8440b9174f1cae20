/*
 * Turns parsed options into settings and a message key, then brings up screens, long-lived objects
 * and the first screen, and lets scripts drive the result. LoadSettings comes first because
 * Client::Start takes its settings and passes them on to the connection objects. Client keeps
 * references to the runtime and the window, so both must outlive it. The hooks it hands out call
 * back into it, including a frame measurement that runs the engine itself.
 */
#include "apps/ludo/ClientStartup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/DeviceManager.h"
#include "app/LocalizationManager.h"
#include "app/UIScaleManager.h"
#include "apps/ludo/AutoPlay.h"
#include "core/crypto/Encrypt.h"
#include "core/crypto/Keys.h"
#include "core/json/Json.h"
#include "net/RpcController.h"
#include "net/ServerManager.h"
#include "platform/device/Device.h"
#include "platform/screens/Runtime.h"
#include "platform/sdl/Window.h"
#include "platform/time/Log.h"

#if HAVE_LUDO_SCREENS
#include "screens/ClientScreens.h"
#endif
#if HAVE_LUDO_GAME
#include "game/GameScreen.h"
#endif

namespace ludo::client {

namespace {

// The --config file: ClientSettings keys over the defaults, and "AesKey" taken out first.
Result<ClientSettings> LoadConfig(const std::string& file, std::optional<std::string>& aesKey) {
    // Each failure names the file. aesKey is written only when the file holds the key, so an unset
    // value tells the caller that the config has none.
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError("--config: cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = json::Parse(text.str());
    if (!parsed) return MakeError("--config " + file + ": " + parsed.error());
    if (!parsed->is_object()) return MakeError("--config " + file + ": the file must hold one JSON object");
    if (auto it = parsed->find("AesKey"); it != parsed->end()) {
        if (!it->is_string()) return MakeError("--config " + file + ": \"AesKey\" must be a text");
        aesKey = it->get<std::string>();
        // The key is erased so that the settings loader below gets only what is left, as text
        // again.
        parsed->erase(it);
    }
    auto settings = LoadClientSettingsText(parsed->dump());
    if (!settings) return Error{settings.error() + " (" + file + ")"};
    return settings;
}

// Every object made here is guarded by a check for an existing instance, so a second call adds no
// duplicates. Builds with the client screens leave most of the work to EnsureLongLivedObjects.
void MakeLongLivedObjects(const ClientSettings& settings, const std::string& assets, std::shared_ptr<AudioOutput> audio,
                          bool withConnection) {
#if HAVE_LUDO_SCREENS
    ClientScreenOptions o;
    o.assetsDir = assets;
    o.settings = settings;
    o.audio = std::move(audio);
    o.withConnection = withConnection;
    EnsureLongLivedObjects(o);
#else
    ScreenManager& screens = ScreenManager::Current();
    ui::Node* keep = screens.PersistentRoot();
    if (!ApplicationManager::Instance) keep->CreateChild("ApplicationManager")->AddBehaviour<ApplicationManager>();
    if (!UIScaleManager::Instance) keep->CreateChild("UIScaleManager")->AddBehaviour<UIScaleManager>();
    // Without an audio output a recording one takes its place, so the manager always has something
    // to play to.
    if (!AudioManager::instance()) AudioManager::Create(audio ? audio : std::make_shared<RecordingAudioOutput>());
    if (!LocalizationManager::Instance())
        LocalizationManager::Create({LocalizationManager::EnglishFile(assets)}, LocalizationManager::kEnglish);
    if (!ApplicationDialogManager::Instance) ApplicationDialogManager::Create();
    if (withConnection) {
        if (!ServerManager::Instance()) keep->CreateChild("ServerManager")->AddBehaviour<ServerManager>(settings);
        if (!RpcController::Instance()) keep->CreateChild("RpcController")->AddBehaviour<RpcController>(settings);
    }
#endif
    // Made after both branches, since either kind of build needs it.
    ui::Node* persistent = ScreenManager::Current().PersistentRoot();
    if (!DeviceManager::Instance) persistent->CreateChild("DeviceManager")->AddBehaviour<DeviceManager>();
}

// Nearest-rank percentile on a sorted copy, so the caller's order is kept. With 59 values and p =
// 0.95, 56.05 rounds up to 57, which is index 56; p = 1.0 gives index 58, the maximum. An empty
// list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1);
    return values[i];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

Result<ClientSettings> LoadSettings(const Options& options, int argc, const char* const* argv) {
    ClientSettings settings;
    std::optional<std::string> configKey;
    if (!options.config.empty()) {
        auto loaded = LoadConfig(options.config, configKey);
        if (!loaded) return Error{loaded.error()};
        settings = *loaded;
    }
    // Arguments are applied after the config file so that they win over it.
    LUDO_TRY(ApplyClientArguments(settings, argc, argv));
    // This must follow the arguments, as it builds on the final ServerAddress. It also replaces a
    // control panel address that came from the config file.
    if (options.serverGiven && !options.controlPanelGiven)
        settings.ControlPanelAddress = "http://" + settings.ServerAddress;

    // A key from the command line hides the one in the config; only one of them is passed on.
    auto key = ResolveAesKey(options.aesKey ? options.aesKey : configKey);
    if (!key) return Error{key.error()};
    if (key->source == AesKeySource::DevelopmentDefault)
        LogLine("ludo: WARNING: using the development AES key; set LUDO_AES_KEY for anything but development");
    LUDO_TRY(Encrypt::SetKey(key->key));
    return settings;
}

int PhoneWidth() {
    const DeviceProfile& p = Device::Profile();
    // The short side is the width because the window plays the phone upright. At least 1 is
    // returned even for a profile with a zero size.
    return std::max(1, std::min(p.ScreenWidth, p.ScreenHeight));
}

void FollowWindow(sdl::Window& window) {
    auto follow = [](ui::Vec2 screen) {
        Device::SetScreen(static_cast<int>(screen.x), static_cast<int>(screen.y), ScreenOrientation::Portrait);
    };
    // Called once by hand so the profile matches at once; the handler then takes later changes. It
    // captures nothing, so it may outlive this function, and it replaces any handler set before.
    follow(window.ScreenSize());
    window.onScreenSize = follow;
}

Client::Client(Runtime& runtime, sdl::Window& window) : runtime_(runtime), window_(window) {
#if HAVE_LUDO_GAME
    // Off until a script switches it on; it attaches itself to the engine.
    autoplay_ = std::make_unique<AutoPlay>(runtime.engine);
#endif
}

// Defined here because the header only declares AutoPlay, and unique_ptr needs the full type to
// delete it.
Client::~Client() = default;

// The order matters: screens are registered before the first one is looked up, and the long-lived
// objects exist before it loads.
Result<void> Client::Start(const ClientSettings& settings, const std::string& assetsFolder,
                           std::shared_ptr<AudioOutput> audio, const std::string& firstScreen) {
    ScreenManager& screens = runtime_.screens;
#if HAVE_LUDO_SCREENS
    ClientScreenOptions o;
    o.assetsDir = assetsFolder;
    o.settings = settings;
    // Copied, not moved, because audio is still handed to MakeLongLivedObjects below.
    o.audio = audio;
#if HAVE_LUDO_GAME && HAVE_REGISTER_GAME_SCREEN
    o.registerGameScreen = RegisterGameScreen;
#endif
    LUDO_TRY(RegisterClientScreens(screens, o));
#elif HAVE_LUDO_GAME && HAVE_REGISTER_GAME_SCREEN
    LUDO_TRY(RegisterGameScreen(screens, assetsFolder));
#endif
    MakeLongLivedObjects(settings, assetsFolder, std::move(audio), /*withConnection=*/true);

    std::string first = firstScreen;
    // A screen named by the caller skips this search, so a wrong name is reported by LoadScreen
    // rather than replaced by another screen.
    if (first.empty()) {
        for (const char* name : {"_Splash", "_Login", "_Lobby", "_Game"})
            if (screens.IsRegistered(name)) {
                first = name;
                break;
            }
    }
    if (first.empty()) return MakeError("this build has no screens to show");
    if (auto loaded = screens.LoadScreen(first); !loaded)
        return MakeError("screen \"" + first + "\": " + loaded.error());
    return {};
}

// The hooks capture this, so they must not be called after the Client is gone. Builds without the
// game leave autoplay unset.
ScriptHooks Client::Hooks() {
    ScriptHooks hooks;
    hooks.screenshot = [this](const std::filesystem::path& file) { return window_.Screenshot(file); };
    hooks.measureFrames = [this](int frames) { return MeasureFrames(frames); };
#if HAVE_LUDO_GAME
    hooks.autoplay = [this](bool on) -> Result<void> {
        autoplay_->SetOn(on);
        return {};
    };
#endif
    return hooks;
}

// Runs the given number of frames in place, blocking the caller, and returns one line of figures.
// Draw times are kept apart from whole-frame times, which also cover events and the update.
Result<std::string> Client::MeasureFrames(int frames) {
    Engine& engine = runtime_.engine;
    constexpr double kFrameSeconds = 1.0 / 60.0;
    std::vector<double> drawMs, frameMs, presentMs;
    int images = 0, texts = 0, fromLayer = 0;
    // The redraw counters keep running across frames, so their starting values are subtracted at
    // the end. Image and text counts are per frame and are summed instead.
    const int layerRedrawsBefore = window_.Stats().layerRedraws;
    const int layerPartRedrawsBefore = window_.Stats().layerPartRedraws;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        window_.PumpEvents();
        const int drawnBefore = window_.Stats().framesDrawn;
        // A virtual clock moves only when told to, so it gets a fixed 1/60 s step; otherwise the
        // engine runs a frame on its own clock.
        if (engine.IsVirtual())
            engine.Advance(kFrameSeconds);
        else
            engine.RunFrame();
        // Every frame counts as drawn, changed or not: the cost of a frame that must be drawn.
        if (window_.Stats().framesDrawn == drawnBefore) window_.DrawNow();
        const sdl::RenderStats s = window_.Stats();
        drawMs.push_back(s.lastDrawMs);
        presentMs.push_back(s.lastPresentMs);
        images += s.images;
        texts += s.texts;
        fromLayer += s.fromLayer;
        // Taken before the sleep, so the pause does not count as frame cost.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        frameMs.push_back(ms);
        // Holds real-time runs near 60 frames a second: a 5 ms frame sleeps about 11.7 ms. Virtual
        // runs go on at once.
        if (!engine.IsVirtual() && ms < kFrameSeconds * 1000.0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameSeconds * 1000.0 - ms));
    }
    const sdl::RenderStats s = window_.Stats();
    // The first frame may rasterise the screen's pictures (a one-time cost): reported apart.
    const double first = drawMs.front();
    // A single-frame run keeps its only value, so the mean and maximum still have data. The
    // present and frame times keep their first frame.
    if (drawMs.size() > 1) drawMs.erase(drawMs.begin());
    char line[640];
    // Counts per frame use whole-number division, so 100 images over 60 frames print as 1. Bytes
    // are divided by 1048576 to give megabytes. snprintf cuts off a line that would not fit the
    // buffer.
    std::snprintf(line, sizeof line,
                  "measure-frames: %d frames of \"%s\", %dx%d pixels (%s renderer): draw %.2f ms mean, %.2f ms p95, "
                  "%.2f ms max (first frame %.1f ms; present %.2f ms mean); frame with update %.2f ms mean; %d images and "
                  "%d texts a frame (%d of them from the steady layer, drawn anew %d times, %d of them in part); "
                  "resident %.1f MB (textures: pictures %.1f MB, text %.1f MB)",
                  frames, runtime_.screens.ActiveScreenName().c_str(), static_cast<int>(window_.PixelSize().x),
                  static_cast<int>(window_.PixelSize().y), s.renderer.c_str(), Mean(drawMs), Percentile(drawMs, 0.95),
                  Percentile(drawMs, 1.0), first, Mean(presentMs), Mean(frameMs), images / std::max(1, frames), texts / std::max(1, frames),
                  fromLayer / std::max(1, frames), s.layerRedraws - layerRedrawsBefore,
                  s.layerPartRedraws - layerPartRedrawsBefore,
                  static_cast<double>(sdl::ResidentMemoryBytes()) / 1048576.0,
                  static_cast<double>(s.pictureBytes) / 1048576.0, static_cast<double>(s.textBytes) / 1048576.0);
    return std::string(line);
}

}  // namespace ludo::client
