#pragma once
// The "_Game" screen: its node tree (background, the turned board with its squares, quadrants
// and pawns, the four seats with their panels, dice and hands, the buttons, banners, message bar
// and dialogs) and the registration of its factory with the screen manager. Positions come from
// the board asset (display units, converted to design units); the tree is drawable by any
// renderer backend and runs headless. Main thread only.
#include <memory>
#include <string>

#include "core/Result.h"
#include "core/rules/BoardAsset.h"

namespace ludo {

class GameShell;
class LGameController;
class ScreenManager;

namespace ui {
class Node;
}

// Builds the whole game screen under `root` and returns its controller (which starts the match
// when the tree is attached). `board` and `shell` must outlive the screen.
LGameController* BuildGameScreen(ui::Node& root, const rules::BoardAsset& board, GameShell& shell);

// The board asset, read once from `<assetsDir>/board/board.json` and kept for the process.
Result<std::shared_ptr<const rules::BoardAsset>> LoadGameBoard(const std::string& assetsDir);

// Registers "_Game": the factory reads the board asset once and builds the screen with the
// application's shell, which reads "pk_game_data" and "pk_players_game_data" through
// PreferenceManager when the screen is shown. An unreadable board asset is an error value.
Result<void> RegisterGameScreen(ScreenManager& screens, const std::string& assetsDir);

}  // namespace ludo
