// The remove-player dialog over a local match: a row per seated player at its seat position,
// and removing a player empties the seat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST_F(InGameTest, TheUsersOwnRowCannotBeRemoved) {
    StartMatch(GameType::COMPUTER, 4);
    ASSERT_TRUE(ui::Tap("BtnRemovePlayer"));
    Advance(0.5);
    EXPECT_EQ(Row(panels, 0)->TxtName->Content(), "You");
    EXPECT_FALSE(Row(panels, 0)->BtnRemove->IsInteractable());
    EXPECT_TRUE(game().GetPlayer("", 0)->IsPlayer);
}

TEST_F(InGameTest, RemovingThePlayerClosesTheDialog) {
    StartMatch(GameType::COMPUTER, 4);
    ASSERT_TRUE(ui::Tap("BtnRemovePlayer"));
    Advance(0.5);
    ASSERT_TRUE(ui::Tap("ItemPlayer_1/BtnRemove"));
    Advance(1);
    EXPECT_FALSE(IsShown("RemovePlayerDialog"));
}

// Removing opponents until one player is left ends the match at once: the result opens without
// another roll, and its ranks are 1, 2, ... with no gap (a removed player takes no rank).
TEST_F(InGameTest, RemovingTheLastOpponentEndsTheMatchAtOnceWithConsistentRanks) {
    struct Case {
        int players;
        std::vector<int> removed;  // seat positions, in order
    };
    for (const Case& c : {Case{2, {2}}, Case{4, {1, 2, 3}}, Case{4, {3, 1, 2}}}) {
        SCOPED_TRACE(::testing::Message() << c.players << " players");
        TearDown();
        SetUp();
        StartMatch(GameType::COMPUTER, c.players);
        Advance(4);  // the first turns run
        const std::string you = game().GetPlayer("", 0)->UserId;
        for (int pos : c.removed) {
            ASSERT_TRUE(ui::Tap("BtnRemovePlayer"));
            Advance(0.5);
            ASSERT_TRUE(ui::Tap("ItemPlayer_" + std::to_string(pos) + "/BtnRemove"));
            Advance(0.5);
        }
        ASSERT_EQ(game().Result().size(), 1u) << "only the player left is ranked";
        EXPECT_EQ(game().Result()[0].UserId, you);
        EXPECT_EQ(game().Result()[0].Rank, 1);
        EXPECT_TRUE(IsShown("BtnBackToLobby")) << "the result is shown at once";
        EXPECT_FALSE(IsShown("RemovePlayerDialog"));
    }
}

}  // namespace
}  // namespace ludo
