// The start countdown: 3, 2, 1 at 0.9 s steps, the words, and the panel hiding itself; a local
// match shows it when the seats are filled.
#include <gtest/gtest.h>

#include <string>

#include "app/DialogBuilder.h"
#include "ingame_fixture.h"
#include "screens/game/GameStartController.h"

namespace ludo {
namespace {

using testing::InGameTest;

// Follows the start countdown on the virtual clock: three pictures of 0.9 s each, then the words
// moving to their end marks, fading and taking the panel with them. One case builds the panel
// alone and switches it on by hand; the other lets a match's start show it. Timeline entries are
// absolute times turned into steps, so they must stay in ascending order.
TEST_F(InGameTest, TheCountdownRunsThreeTwoOneThenTheWordsAndHidesItself) {
    ui::Node* panel = rt.tree.Root()->AddChild(dialog_ui::FullScreen("GameStartPanel"));
    // Kept off while it is built, so that time 0 is the moment it is switched on below.
    panel->SetActive(false);
    GameStartController* start = GameStartController::Build(panel);
    panel->SetActive(true);
    ui::Node* count = start->TimerCount->GetNode();
    ui::Node* game = start->Game->GetNode();

    struct Moment {
        double at;
        int count;
        const char* picture;  // "" = no check
        float alpha;          // count picture, -1 = no check
    };
    // The samples sit 0.01 s on either side of a change: 0.89 and 0.91 around 0.9, 2.69 and 2.71
    // around 2.7. A picture is still opaque at 0.39 and has faded to about 0.2 when the next
    // replaces it.
    const Moment timeline[] = {
        {0.0, 3, "count_3", 1.0f},  {0.39, 3, "count_3", 1.0f}, {0.89, 3, "count_3", 0.2f},
        {0.91, 2, "count_2", 1.0f}, {1.81, 1, "count_1", 1.0f}, {2.69, 1, "count_1", 0.2f},
        {2.71, 0, "", -1},          {2.95, 0, "", 0.0f},
    };
    double now = 0;
    for (const Moment& m : timeline) {
        Advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        EXPECT_EQ(start->CurrentCount(), m.count);
        if (*m.picture) EXPECT_EQ(start->TimerCount->Sprite(), std::string("GamePlay/Countdown/") + m.picture);
        if (m.alpha >= 0) EXPECT_NEAR(start->TimerCount->Alpha(), m.alpha, 0.02f);
    }
    EXPECT_NEAR(count->LocalScale().x, 0.7f, 0.01f);

    Advance(3.25 - now);  // the words have reached their end marks (0.5 s after 0)
    EXPECT_EQ(game->AnchoredPosition(), start->GamePositionEnd->AnchoredPosition());
    EXPECT_EQ(start->StartWord->GetNode()->AnchoredPosition(), start->StartPositionEnd->AnchoredPosition());
    EXPECT_FLOAT_EQ(start->Game->Alpha(), 1.0f);
    // The counts end at 3 x 0.9 = 2.7 s and the panel goes 2 s later, at 4.7. At 4.65 it is nearly
    // faded but still on; at 4.75 it is off.
    Advance(4.65 - 3.25);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_LT(start->Game->Alpha(), 0.2f);
    Advance(0.1);  // 2 s after 0
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(InGameTest, ALocalMatchShowsTheCountdownWhenItsSeatsAreFilled) {
    StartMatch(GameType::COMPUTER, 2);
    ASSERT_TRUE(IsShown("GameStartPanel"));
    EXPECT_EQ(panels->StartCountdown->CurrentCount(), 3);
    // Longer than the whole 4.7 s run, so the panel is gone even if it opened at the very end of
    // StartMatch.
    Advance(4.8);
    EXPECT_FALSE(IsShown("GameStartPanel"));
}

}  // namespace
}  // namespace ludo
