// The result dialog: the row texts and banner per kind of game and rank, the automatic return
// after 30 or 40 s, an early return by button, and a whole local match ending in the lobby.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame_fixture.h"
#include "screens/game/GameWinDialogController.h"
#include "screens/game/InGameWidgets.h"
#include "platform/ui/Graphic.h"

namespace ludo {
namespace {

using testing::InGameTest;

// Gives result lists to the result dialog and steps the virtual clock through its banner,
// celebration and return to the lobby. The table cases and the button case build the dialog alone,
// with a counter as the lobby callback; the last suite plays a whole match and reads the return
// from the stored shell. The lone dialogs have user "1", so the id passed to Line decides which
// row is the user's. The countdown starts with InitDialog, and every later wait is measured from
// there.
LWinningDataModel Line(std::string userId, std::string name, int rank, double winAmt) {
    LWinningDataModel line;
    line.UserId = std::move(userId);
    line.Name = std::move(name);
    line.Rank = rank;
    line.WinAmt = winAmt;
    line.PicUrl = "2";
    return line;
}

struct ResultCase {
    const char* what;
    bool local;
    std::vector<LWinningDataModel> list;  // the user is "1"
    // Read with the row index of `list`, so it needs one entry per line.
    std::vector<std::string> amounts;     // txtWinAmount per row
    // Read for online cases only, which is why a local case may leave it empty.
    std::vector<bool> red;                // amount drawn in red
    const char* banner;
    bool celebrates;
    int returnSeconds;
};

// gtest finds this by its name and prints the sentence on a failure instead of the struct's bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.what; }

class InGameResultDialogTest : public InGameTest, public ::testing::WithParamInterface<ResultCase> {
protected:
    void SetUp() override {
        InGameTest::SetUp();
        dialog = GameWinDialogController::Build(rt.tree.Root());
        dialog->UserId = "1";
        Advance(0);
    }
    // Empty references are skipped, so a missing row shows up as a wrong count and not as a null
    // access.
    std::vector<WinnerItem*> Rows() const {
        std::vector<WinnerItem*> rows;
        for (const ui::NodeRef& ref : dialog->items)
            if (ref) rows.push_back(ref->GetBehaviour<WinnerItem>());
        return rows;
    }
    GameWinDialogController* dialog = nullptr;
    int backToLobby = 0;
};

TEST_P(InGameResultDialogTest, ShowsEachRowsTextsTheBannerAndReturnsToTheLobbyOnItsOwn) {
    const ResultCase& c = GetParam();
    SCOPED_TRACE(c.what);
    dialog->InitDialog(c.list, [this] { ++backToLobby; }, c.local);
    Advance(0.6);  // the banner's way in

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), c.list.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->txtRank->Content(), std::to_string(c.list[i].Rank));
        EXPECT_EQ(rows[i]->txtName->Content(), c.list[i].Name);
        EXPECT_EQ(rows[i]->txtWinAmount->Content(), c.amounts[i]);
        // Compared both ways: a gain such as +18 must not be red, while 0 and -10 must be.
        if (!c.local) EXPECT_EQ(rows[i]->txtWinAmount->GetColor() == ingame::kLossRed, c.red[i]);
        // The picture id "2" set by Line selects the built-in picture of that number.
        EXPECT_EQ(rows[i]->ImgProfilePic->Sprite(), "default/User/2");
    }
    ui::Node* banner = dialog->WinLosePanel->Shown();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->Name(), c.banner);
    EXPECT_NEAR(banner->LocalScale().x, 1.0f, 1e-4);
    EXPECT_EQ(dialog->LeftEffect->IsPlaying(), c.celebrates);
    EXPECT_EQ(dialog->RightEffect->IsPlaying(), c.celebrates);

    EXPECT_EQ(dialog->AutoReturnSeconds(), c.returnSeconds);
    // With the 0.6 s already run this stops 0.1 s short of the return: for 30 s, 0.6 + 29.3 =
    // 29.9. The 0.2 s that follow cross it, at 30.1.
    Advance(c.returnSeconds - 0.6 - 0.1);
    EXPECT_EQ(backToLobby, 0);
    Advance(0.2);
    EXPECT_EQ(backToLobby, 1);
    // Longer than either return time, so a countdown that started again would be caught calling
    // twice.
    Advance(60);
    EXPECT_EQ(backToLobby, 1) << "the lobby is asked for once";
}

// The first prize separates the return times online: 18 and 12.5 give 30 s, 0 gives 40 s. In the
// last case the user is first with nothing won and still gets the win banner and the celebration,
// so those follow the rank, not the amount. The sentences become test names through SentenceName
// and must stay distinct once spaces and punctuation are dropped.
INSTANTIATE_TEST_SUITE_P(
    InGameResults, InGameResultDialogTest,
    ::testing::Values(
        ResultCase{"a local game leaves the amounts empty and shows the victory banner whatever the rank", true,
                   {Line("12", "Computer", 1, 0), Line("1", "You", 2, 0)}, {"", ""}, {}, "VictoryPanel", false, 40},
        ResultCase{"an online winner sees the win banner and the celebration, and returns after 30 s", false,
                   {Line("1", "You", 1, 18), Line("7", "Asha", 2, 0)}, {"+18", "0"}, {false, true}, "YouWinPanel",
                   true, 30},
        ResultCase{"an online loser sees the lose banner", false,
                   {Line("7", "Asha", 1, 12.5), Line("1", "You", 2, 0)}, {"+12.5", "0"}, {false, true},
                   "YouLosePanel", false, 30},
        ResultCase{"a result whose first prize is 0 returns after 40 s", false,
                   {Line("1", "You", 1, 0), Line("7", "Asha", 2, -10)}, {"0", "-10"}, {true, true}, "YouWinPanel",
                   true, 40}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return testing::SentenceName(info.param.what); });

TEST_F(InGameTest, TheBackToLobbyButtonReturnsAtOnceStopsTheCelebrationAndOnlyOnce) {
    auto* dialog = GameWinDialogController::Build(rt.tree.Root());
    dialog->UserId = "1";
    int backToLobby = 0;
    dialog->InitDialog({Line("1", "You", 1, 18), Line("7", "Asha", 2, 0)}, [&] { ++backToLobby; }, false);
    Advance(1);
    ASSERT_TRUE(dialog->LeftEffect->IsPlaying());
    audio->ClearJournal();
    ASSERT_TRUE(ui::Tap("BtnBackToLobby"));
    EXPECT_EQ(backToLobby, 1);
    EXPECT_EQ(Plays("sounds/ButtonClick.wav"), 1);
    EXPECT_FALSE(dialog->LeftEffect->IsPlaying());
    EXPECT_FALSE(dialog->RightEffect->IsPlaying());
    // A first prize of 18 means a 30 s return, of which 1 s has run. These 45 s go past the moment
    // it would have fired, so the button must have stopped it.
    Advance(45);
    EXPECT_EQ(backToLobby, 1);
}

// Against the computer the banner follows the user's rank (as online); pass-and-play, where
// everyone at the device played, shows the victory banner. Both count the return down.
class InGameLocalResultTest : public InGameTest, public ::testing::WithParamInterface<GameType> {};

TEST_P(InGameLocalResultTest, AFinishedLocalMatchShowsItsResultAndLoadsTheLobby40SecondsLater) {
    StartMatch(GetParam(), 2);
    ASSERT_TRUE(match->RunToEnd());
    ASSERT_TRUE(IsShown("GameWinDialog"));
    GameWinDialogController* dialog = panels->Result;
    ASSERT_EQ(dialog->items.size(), 2u);
    for (const ui::NodeRef& row : dialog->items) EXPECT_EQ(row->GetBehaviour<WinnerItem>()->txtWinAmount->Content(), "");
    // No time has passed since the result opened, so the full 40 is still on show; one second
    // later it reads 39.
    EXPECT_EQ(dialog->TxtAutoReturn->Content(), GameWinDialogController::AutoReturnText(40));
    Advance(1);
    ASSERT_NE(dialog->WinLosePanel->Shown(), nullptr);
    // The winner is not fixed in advance, so against the computer the expected banner is worked
    // out from the rank the dialog reports.
    const std::string expected = GetParam() == GameType::LOCAL ? "VictoryPanel"
                                 : dialog->UserRank() == 1     ? "YouWinPanel"
                                                               : "YouLosePanel";
    EXPECT_EQ(dialog->WinLosePanel->Shown()->Name(), expected) << "the user's rank " << dialog->UserRank();
    EXPECT_EQ(dialog->TxtAutoReturn->Content(), GameWinDialogController::AutoReturnText(39));
    // 1 + 38.5 = 39.5 s, still before the return; the next second takes it to 40.5, just after.
    Advance(38.5);
    EXPECT_TRUE(shell().loadedScreens.empty());
    Advance(1);
    EXPECT_EQ(shell().loadedScreens, std::vector<std::string>{"_Lobby"});
}

INSTANTIATE_TEST_SUITE_P(InGameLocalResults, InGameLocalResultTest, ::testing::Values(GameType::COMPUTER, GameType::LOCAL),
                         [](const ::testing::TestParamInfo<GameType>& info) {
                             return info.param == GameType::COMPUTER ? "AgainstTheComputer" : "PassAndPlay";
                         });

}  // namespace
}  // namespace ludo
