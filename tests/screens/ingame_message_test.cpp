// The match's message bar: a waiting message counting down with clock ticks, and a toast that
// takes the waiting message away.
#include <gtest/gtest.h>

#include <string>

#include "ingame_fixture.h"
#include "screens/game/GameMessage.h"

namespace ludo {
namespace {

using testing::InGameTest;

TEST_F(InGameTest, AWaitingMessageCountsDownToZeroWithATickEachSecondAndStays) {
    StartMatch(GameType::COMPUTER, 2);
    GameMessage* bar = panels->Messages;
    audio->ClearJournal();
    panels->Shell().ShowGameWaitingToast("Game starts in", 3);
    EXPECT_EQ(bar->TxtWaitingMessage->Content(), "Game starts in 3");
    Advance(1);
    EXPECT_EQ(bar->TxtWaitingMessage->Content(), "Game starts in 2");
    Advance(2);
    EXPECT_EQ(bar->TxtWaitingMessage->Content(), "Game starts in 0");
    Advance(5);
    EXPECT_EQ(bar->TxtWaitingMessage->Content(), "Game starts in 0");
    EXPECT_EQ(Plays("sounds/ClockTick.wav"), 4);
    EXPECT_TRUE(bar->IsWaitingShown());

    panels->Shell().ShowGameToast("Player left");
    EXPECT_FALSE(bar->IsWaitingShown());
    ASSERT_EQ(bar->ToastObjectList().size(), 1u);
    Advance(3.8);  // 0.35 s in, 3 s shown, 0.35 s out
    EXPECT_FALSE(bar->ToastObjectList().front()) << "the toast hides itself";
}

}  // namespace
}  // namespace ludo
