// The "_Game" screen loaded by name reads the table and the seat list stored by a set-up
// screen, and plays the match they describe.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "app/PreferenceManager.h"
#include "game/AppGameShell.h"

namespace ludo::testing {
namespace {

TEST(GameScreen, LoadedByNameItPlaysTheStoredLocalMatch) {
    PreferenceManager::Close();  // an in-memory store: nothing of the machine is touched
    TableInfoModel table = ComputerTable(2, PinColor::yellow);
    PreferenceManager::SetTableInfo(table);
    std::vector<LPlayerData> seats = ComputerSeats(2, "1", /*allBots=*/true);
    seats[1].Name = "Computer";
    PreferenceManager::SetPlayersGameData(seats);

    Runtime runtime;
    ASSERT_TRUE(RegisterGameScreen(runtime.screens, std::string(LUDO_SOURCE_DIR) + "/assets").ok());
    std::vector<LWinningDataModel> result;
    GameScreenShell().showResultDialog = [&](const std::vector<LWinningDataModel>& r, std::function<void()>, bool local) {
        result = r;
        EXPECT_TRUE(local);
    };
    ASSERT_TRUE(runtime.screens.LoadScreen("_Game").ok());
    runtime.engine.Advance(0.5);
    LGameController* game = LGameController::Instance;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->tableInfo.pinColor, PinColor::yellow);
    EXPECT_EQ(game->BoardAngle(), -90.0f);
    EXPECT_EQ(game->GetPlayer("", 2)->Name, "Computer");
    EXPECT_EQ(game->GetPlayer("", 0)->PlayerColor(), 2) << "the user plays the stored colour";
    EXPECT_EQ(game->GetPlayers().size(), 2u);
    ASSERT_TRUE(runtime.engine.AdvanceUntil([&] { return !result.empty(); }, 20000));
    EXPECT_EQ(result.size(), 2u);
    GameScreenShell().showResultDialog = nullptr;
}

TEST(GameScreen, AnUnreadableBoardIsAnErrorAndRegistersNothing) {
    Runtime runtime;
    EXPECT_FALSE(RegisterGameScreen(runtime.screens, "/nonexistent").ok());
    EXPECT_FALSE(runtime.screens.IsRegistered("_Game"));
}

}  // namespace
}  // namespace ludo::testing
