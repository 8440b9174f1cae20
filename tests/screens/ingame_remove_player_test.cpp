// The remove-player dialog over a local match: a row per seated player at its seat position,
// and removing a player empties the seat.
#include <gtest/gtest.h>

#include <string>

#include "game/HomePanel.h"
#include "game/Pawn.h"
#include "game/PlayerHudDialogController.h"
#include "ingame_fixture.h"
#include "screens/game/RemovePlayerDialogController.h"

namespace ludo {
namespace {

using testing::InGameTest;

ItemPlayer* Row(InGamePanels* panels, int position) {
    return panels->RemovePlayerDialog->itemPlayers[static_cast<size_t>(position)];
}

TEST_F(InGameTest, EachSeatedPlayerHasARowAtItsSeatAndEmptySeatsHaveNone) {
    StartMatch(GameType::COMPUTER, 2);
    ASSERT_TRUE(ui::Tap("BtnRemovePlayer"));
    Advance(0.5);
    ASSERT_TRUE(IsShown("RemovePlayerDialog"));
    EXPECT_TRUE(Row(panels, 0)->GetNode()->ActiveSelf());
    EXPECT_EQ(Row(panels, 0)->TxtName->Content(), "You");
    EXPECT_TRUE(Row(panels, 2)->GetNode()->ActiveSelf());
    EXPECT_EQ(Row(panels, 2)->TxtName->Content(), "Computer");
    EXPECT_TRUE(Row(panels, 2)->BtnRemove->IsInteractable());
    EXPECT_FALSE(Row(panels, 1)->GetNode()->ActiveSelf());
    EXPECT_FALSE(Row(panels, 3)->GetNode()->ActiveSelf());
}

TEST_F(InGameTest, RemovingAPlayerEmptiesItsSeatAndDisablesItsRow) {
    StartMatch(GameType::COMPUTER, 4);
    LPlayerController* seat = game().GetPlayer("", 2);
    ASSERT_NE(seat, nullptr);
    const std::string userId = seat->UserId;
    ASSERT_TRUE(ui::Tap("BtnRemovePlayer"));
    Advance(0.5);

    ASSERT_TRUE(ui::Tap("ItemPlayer_2/BtnRemove"));
    EXPECT_EQ(game().GetPlayer(userId), nullptr);
    EXPECT_FALSE(seat->IsPlayer);
    for (Pawn* pawn : seat->Pawns) EXPECT_FALSE(pawn->GetNode()->ActiveSelf());
    EXPECT_EQ(game().GetPlayers().size(), 3u);
    EXPECT_EQ(Row(panels, 2)->TxtName->Content(), "");
    EXPECT_FALSE(Row(panels, 2)->BtnRemove->IsInteractable());
    EXPECT_TRUE(Row(panels, 1)->BtnRemove->IsInteractable()) << "the other rows stay";

    Advance(60);  // the match goes on with the three players left
    EXPECT_FALSE(seat->IsPlayer);
}

}  // namespace
}  // namespace ludo
