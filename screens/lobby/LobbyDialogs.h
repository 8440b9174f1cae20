#pragma once
// The lobby's account dialogs: settings, notice, banners, profile (with its win history and the
// editing and country dialogs), leaderboard and the in-app browser. BuildLobbyDialogs adds them
// (hidden) to a lobby being built; InstallLobbyDialogs connects the lobby's buttons to them
// (LobbyHooks) and the browser's close to a profile refresh. Main thread only.
namespace ludo {

namespace ui {
class Node;
}

void BuildLobbyDialogs(ui::Node* root);
// Call once at start.
void InstallLobbyDialogs();

}  // namespace ludo
