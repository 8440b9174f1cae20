// The seat and quadrant panels: texts, marks, rank badges, the ready button, the statistics
// dialog and remove-player row, and the timer ring's warning on the engine's fixed step.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/ActionTimeController.h"
#include "game/PlayerHudDialogController.h"
#include "game/SeatWidgets.h"

namespace ludo::testing {
namespace {

// Checks the seat and quadrant widgets on a four-seat computer table that is seated before each
// test, so most tests just read or poke panels that the match has already filled. The fixture
// plants names, a mobile number and a skip limit in the stored shell, and the tests look for what
// the widgets make of them. The timer ring tests reuse the same table but run the engine forward
// in virtual time and note when the callbacks fire. The rounding and remove-player row tests need
// no match and stand alone.
class SeatTest : public GameTest {
protected:
    void SetUp() override {
        auto shell = std::make_unique<StoredMatchShell>();
        shell->table = ComputerTable(4);
        shell->table.MaxTurnSkip = 3;
        shell->players = ComputerSeats(4, shell->profile.UserId, true);
        // Twelve letters exceed both limits, so the name is cut to "Abcdef..." on the seat and
        // "Abcdefghij..." on the quadrant. The padded "Ravi" below covers trimming instead.
        shell->players[1].Name = "Abcdefghijkl";
        shell->players[2].Name = "  Ravi  ";
        shell->players[3].Name = "Sunita";
        shell->players[3].MobNo = "9876543210";
        // The shell is handed over here, so the table and players have to be complete before this
        // call.
        BuildWith(std::move(shell));
        StartAndSeat();
    }
};

TEST_F(SeatTest, NamesAreShortenedToSixOnTheSeatAndTenOnTheQuadrant) {
    EXPECT_EQ(Seat(1)->txtName->Content(), "Abcdef...");
    EXPECT_EQ(Seat(2)->txtName->Content(), "Ravi");
    EXPECT_EQ(game().GetHomePanel(Seat(1)->HomePosition)->Name(), "Abcdefghij...");
    EXPECT_EQ(game().GetHomePanel(Seat(2)->HomePosition)->Name(), "Ravi");
    // With a mobile number the quadrant shows two lines: the first six digits with the last four
    // starred, then the name.
    EXPECT_EQ(game().GetHomePanel(Seat(3)->HomePosition)->Name(), "987654****\nSunita");
}

TEST_F(SeatTest, SkipMarksShowAtMostFive) {
    // The local start hides the marks panel, but the table's count is set on every seat.
    EXPECT_EQ(Seat(0)->VisibleSkipMarks(), 3);
    Seat(0)->SetMaxSkipTurn(8);
    EXPECT_EQ(Seat(0)->VisibleSkipMarks(), 5);
    Seat(0)->SetSkipTurn(1);
    EXPECT_TRUE(Seat(0)->IsSkipTicked(1));
    Seat(0)->ResetSkipTurnOption();
    EXPECT_FALSE(Seat(0)->IsSkipTicked(1));
}

TEST_F(SeatTest, RankBadgesShowTheCrownOnlyForTheWinner) {
    HomePanel* q = game().GetHomePanel(0);
    q->SetRank(1);
    EXPECT_TRUE(q->WinnerPanel->ActiveSelf());
    EXPECT_EQ(q->ImgRank->Sprite(), "GamePlay/Rank/1");
    EXPECT_TRUE(q->Crown->ActiveSelf());
    // Rank 4 has to follow rank 1 directly: the crown is still showing, so the check can tell
    // "left alone" from "hidden". Rank 2 then hides it.
    q->SetRank(4);
    EXPECT_EQ(q->ImgRank->Sprite(), "GamePlay/Rank/4");
    EXPECT_TRUE(q->Crown->ActiveSelf()) << "rank 4 leaves the crown as it was";
    q->SetRank(2);
    EXPECT_FALSE(q->Crown->ActiveSelf());
}

TEST_F(SeatTest, ProfilePicturesNameBuiltInPicturesWhenShort) {
    EXPECT_EQ(LPlayerBaseController::ProfilePicturePath("3"), "default/User/3");
    // The extension is dropped before the short name gets the default/User/ prefix, while a name
    // that is already a path passes through unchanged.
    EXPECT_EQ(LPlayerBaseController::ProfilePicturePath("3.png"), "default/User/3");
    EXPECT_EQ(LPlayerBaseController::ProfilePicturePath("default/User/comp_1"), "default/User/comp_1");
    EXPECT_EQ(Seat(1)->ProfilePic(), "default/User/comp_1");
}

TEST_F(SeatTest, TheStatisticsDialogShowsTheSeatAndItsFigures) {
    LPlayerController* seat = Seat(1);
    seat->hudData = R"({"Earnings":"120","GWon":"4","WinR":"40","TwoPWin":"3","FourPWin":"1","PvtTblWin":"0"})";
    PlayerHudDialogController* dialog = game().PlayerHudDialog;
    std::vector<Emoji> sent;
    dialog->emojiCost = 5;
    dialog->InitDialog(*seat, [&](Emoji e, int cost) {
        sent.push_back(e);
        EXPECT_EQ(cost, 5);
    });
    EXPECT_EQ(dialog->txtName->Content(), "Abcdefghijkl (" + seat->UserId + ")");
    EXPECT_EQ(dialog->txtWinRateValue->Content(), "40%");
    EXPECT_EQ(dialog->txtTotalEarningValue->Content(), "120");
    ASSERT_TRUE(dialog->emojiItems[2]->Tap());
    EXPECT_EQ(sent, std::vector<Emoji>{Emoji::Angry});
    EXPECT_FALSE(dialog->GetNode()->ActiveSelf()) << "choosing an emoji closes the dialog";

    // The dialog is reused, so opening it without figures must also wipe the "40%" left by the
    // first opening.
    seat->hudData.clear();
    dialog->InitDialog(*seat, nullptr);
    EXPECT_EQ(dialog->txtWinRateValue->Content(), "");
}

TEST_F(SeatTest, TheReadyButtonSwitchesItsCaption) {
    ButtonReady* ready = game().ReadyButton;
    ready->SetActive(true);
    EXPECT_EQ(ready->caption->Content(), "Press To Play Game!");
    ready->SetIsReady(true);
    EXPECT_EQ(ready->caption->Content(), "Cancel To Play");
    EXPECT_EQ(ready->image->Sprite(), "GamePlay/btn_cancel");
}

TEST(RoundHalfEven, HalvesGoToTheEvenSecond) {
    EXPECT_EQ(ActionTimeController::RoundHalfEven(7.5), 8);
    // Halves are where this differs from ordinary rounding: 10.5 goes down to the even 10, where
    // std::round would give 11.
    EXPECT_EQ(ActionTimeController::RoundHalfEven(10.5), 10);
    EXPECT_EQ(ActionTimeController::RoundHalfEven(11.25), 11);
    EXPECT_EQ(ActionTimeController::RoundHalfEven(2.5), 2);
    EXPECT_EQ(ActionTimeController::RoundHalfEven(10.52), 11);
}

// When remaining is less than total, the ring starts part way round, and both expected times count
// from that start rather than from the beginning of the turn.
struct RingCase {
    const char* name;
    double total;
    double remaining;
    double warnAfter;  // seconds after the start, to within one fixed step
    double timeoutAfter;
};

class TimerRingTest : public SeatTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(TimerRingTest, WarnsAtThreeQuartersRoundedAndTimesOutAtTheTotal) {
    const RingCase& c = GetParam();
    game().StopAllMatchWork();  // no turn of the match may hide the ring meanwhile
    LPlayerController* seat = Seat(0);
    // Minus one means the callback never ran. It is far outside the tolerance of each expected
    // time, so a missing call fails the checks below.
    double warnedAt = -1;
    double timedOutAt = -1;
    seat->SetActionTimeLayerIsActive(true);
    const double start = Now();
    seat->ActionTimeLayer->OnStartActionTime([&] { warnedAt = Now() - start; }, [&] { timedOutAt = Now() - start; },
                                             c.total, c.remaining);
    // The extra second lets the time-out, due at the end of the remaining time, fall inside this
    // run even when it comes a step late.
    runtime.engine.Advance(c.remaining + 1);
    // Fixed steps come every 0.02 s on the engine's grid, so each mark is at most two steps late.
    EXPECT_NEAR(warnedAt, c.warnAfter, 0.041);
    EXPECT_NEAR(timedOutAt, c.timeoutAfter, 0.041);
    EXPECT_FALSE(seat->ActionTimeLayer->IsActiveTimer);
    EXPECT_GE(seat->ActionTimeLayer->Fill(), 1.0f);
}

// Three quarters of 15 is 11.25, which rounds to 11. An elapsed 10.5 still rounds to 10, so the
// first 0.02 s step past it warns, at 10.52. With 6 s left, 9 have gone and 1.52 remain until
// then; with 3 left the mark is already past, so the first step warns. For a total of 10 the mark
// 7.5 rounds to 8, and an elapsed 7.5 rounds to 8 as well.
INSTANTIATE_TEST_SUITE_P(Cases, TimerRingTest,
                         ::testing::Values(RingCase{"a_full_15_second_turn", 15, 15, 10.52, 15},
                                           RingCase{"15_seconds_with_6_left", 15, 6, 1.52, 6},
                                           RingCase{"15_seconds_with_3_left", 15, 3, 0.02, 3},
                                           RingCase{"10_seconds_warn_from_7_5", 10, 10, 7.5, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeatTest, AnIdleRingAsksTheEngineForNoFixedSteps) {
    EXPECT_FALSE(runtime.tree.WantsFixedSteps());
    Seat(0)->SetActionTimeLayerIsActive(true);
    Seat(0)->ActionTimeLayer->OnStartActionTime(nullptr, nullptr, 2, 2);
    EXPECT_TRUE(runtime.tree.WantsFixedSteps());
    // The ring is hidden before its 2 seconds are up, so hiding alone must end the demand for
    // fixed steps, without waiting for the time-out.
    Seat(0)->SetActionTimeLayerIsActive(false);
    EXPECT_FALSE(runtime.tree.WantsFixedSteps());
}

TEST(ItemPlayerTest, ADisabledRowHidesTheNameAndTakesNoTap) {
    Runtime runtime;
    ui::Node* row = runtime.tree.Root()->CreateChild("ItemPlayer");
    auto* item = row->AddBehaviour<ItemPlayer>();
    item->TxtName = row->CreateChild("TxtName")->AddBehaviour<ui::Text>();
    ui::Node* btn = row->CreateChild("BtnRemove");
    btn->AddBehaviour<ui::Image>();
    item->BtnRemove = btn->AddBehaviour<ui::Button>();
    int removed = 0;
    item->SetData("Ravi", false, [&] { ++removed; });
    EXPECT_EQ(item->TxtName->Content(), "");
    // The refused tap must not reach the callback either: both callbacks raise the same counter,
    // and it ends at 1.
    EXPECT_FALSE(item->BtnRemove->Tap());
    item->SetData("Ravi", true, [&] { ++removed; });
    EXPECT_EQ(item->TxtName->Content(), "Ravi");
    EXPECT_TRUE(item->BtnRemove->Tap());
    EXPECT_EQ(removed, 1);
}

}  // namespace
}  // namespace ludo::testing
