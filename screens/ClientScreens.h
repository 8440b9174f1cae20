#pragma once
// The client's screens in one call: "_Splash", "_Login" and "_Lobby" (and "_Game" through the
// game's registration when one is given). The first screen also makes the long-lived objects
// that are still missing (app manager, scale manager, audio, texts, dialogs, server manager and
// RPC controller), under the persistent root, so they survive every screen change.
//
//   ClientScreenOptions options;
//   options.assetsDir = LUDO_ASSETS_DIR;
//   options.audio = sdlAudio;                       // null: silent
//   options.registerGameScreen = RegisterGameScreen;
//   RegisterClientScreens(runtime.screens, options);
//   runtime.screens.LoadScreen("_Splash");
//
// The AES key of the connection (Encrypt::SetKey) and the preference store
// (PreferenceManager::Open) are the executable's to set before the first screen.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "core/Result.h"
#include "net/ClientSettings.h"

namespace ludo {

class AudioOutput;
class ScreenManager;
namespace ui {
class Node;
}

struct ClientScreenOptions {
    // The assets folder (pictures, sounds, texts, board); default: the source tree's.
    std::string assetsDir;
    // Where the back end is.
    ClientSettings settings;
    // The sound output of the audio manager; null plays nothing.
    std::shared_ptr<AudioOutput> audio;
    // The game's "_Game" registration (RegisterGameScreen); empty registers no "_Game" here.
    std::function<Result<void>(ScreenManager& screens, const std::string& assetsDir)> registerGameScreen;
    // False leaves the server manager and the RPC controller out (a client without a back end).
    bool withConnection = true;
};

// The source tree's assets folder, the default of ClientScreenOptions::assetsDir.
std::string DefaultAssetsDir();

// Registers the screens; an error when the game's registration fails (the others stay).
Result<void> RegisterClientScreens(ScreenManager& screens, ClientScreenOptions options);
Result<void> RegisterClientScreens(ScreenManager& screens);

// Makes the long-lived objects that do not exist yet (see the top); the first screen calls it.
void EnsureLongLivedObjects(const ClientScreenOptions& options);

// The screens' trees, for tests and tools that build them directly.
void BuildSplashScreen(ui::Node& root);

}  // namespace ludo
