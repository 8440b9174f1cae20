// Every "_Game" screen the screen manager loads gets its panels, joined to its controller.
#include <gtest/gtest.h>

#include <memory>

#include "app/Constant.h"
#include "ingame_fixture.h"
#include "screens/game/GameMenuController.h"

namespace ludo {
namespace {

using testing::InGameTest;

// Loads a game screen through the screen manager and checks how the panels are joined to it. The
// controller's shell becomes the panels' own, which wraps the stored one: menu and countdown
// requests are answered by the panels, while a screen load passes on to the stored shell.
// Registering the screen and installing the panels both come before the load.
TEST_F(InGameTest, ALoadedGameScreenGetsItsPanelsAndItsMatchRequestsReachThem) {
    StoredMatchShell stored;
    stored.table = ComputerTable(2);
    stored.players = ComputerSeats(2, stored.profile.UserId, true);
    rt.screens.Register(std::string(Constant::SCENE_GAME),
                        [&](ui::Node& root) { BuildGameScreen(root, testing::InGameBoard(), stored); });
    InstallInGamePanels(rt.screens, std::string(LUDO_SOURCE_DIR) + "/assets");
    ASSERT_TRUE(rt.screens.LoadScreen(Constant::SCENE_GAME).ok());
    // Just past the 0.25 s in which the seats fill, so the countdown has been asked for.
    Advance(0.3);

    LGameController* controller = LGameController::Instance;
    ASSERT_NE(controller, nullptr);
    auto* attached = controller->GetNode()->GetBehaviour<InGamePanels>();
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(controller->shell, &attached->Shell());
    EXPECT_EQ(&attached->Shell().Inner(), &stored);
    EXPECT_EQ(controller->MenuDialog, attached->Menu->GetNode());
    EXPECT_NE(controller->GameWinDialog, nullptr);
    EXPECT_TRUE(IsShown("GameStartPanel")) << "the match's start reached the countdown";

    controller->shell->ShowGameMenu(GameType::COMPUTER);
    EXPECT_TRUE(IsShown("GameMenu"));
    ASSERT_TRUE(ui::Tap("BtnExit"));
    Advance(0);
    EXPECT_EQ(stored.loadedScreens, std::vector<std::string>{"_Lobby"}) << "other requests reach the screen's shell";
}

}  // namespace
}  // namespace ludo
