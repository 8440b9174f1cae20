#pragma once
// The "_Lobby" screen's node tree: background, the profile bar, the play cards, the social and
// feature buttons, the offline panel and the two local set-up dialogs, with LobbyController on
// the screen's root node. Main thread only.
namespace ludo {

namespace ui {
class Node;
}
class LobbyController;

LobbyController* BuildLobbyScreen(ui::Node& root);

}  // namespace ludo
