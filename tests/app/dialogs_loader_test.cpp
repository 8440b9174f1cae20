// The loader and the data loader: message, dots every 0.3 s, logo on the start-up screen only,
// hide when hidden, blocking taps.
#include <gtest/gtest.h>

#include "DialogsFixture.h"
#include "app/LoaderDialogController.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {
namespace {

using testing::ShellFixture;
using LoaderTest = ShellFixture;

// The first dot is written by ShowLoader itself, so step 0 is checked before time moves. The steps
// then fall at 0, 0.3, 0.6, 0.9 and 1.2 s, and the fourth starts again at one dot.
TEST_F(LoaderTest, TheLoaderShowsItsMessageAndWritesOneTwoThreeOneDotsEveryPointThreeSeconds) {
    dialogs->ShowLoader("Connecting");
    LoaderDialogController* loader = dialogs->LoaderDialog();
    EXPECT_TRUE(IsShown("LoaderDialog"));
    EXPECT_EQ(loader->TxtLoading()->Content(), "Connecting");
    EXPECT_TRUE(IsShown("TxtLoadingDot"));
    EXPECT_TRUE(LoaderDialogController::IsStartLoadar);

    const char* expected[] = {".", "..", "...", ".", ".."};
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(loader->TxtLoadingDot()->Content(), expected[step]);
        Advance(LoaderDialogController::DotSeconds);
    }
}

TEST_F(LoaderTest, AnEmptyMessageShowsTheLoaderWithoutDots) {
    // A loader with a message runs first, so that the empty message has running dots to stop and
    // not just a fresh dialog to leave alone.
    dialogs->ShowLoader("Loading Data");
    dialogs->ShowLoader("");
    Advance(1);
    EXPECT_TRUE(IsShown("LoaderDialog"));
    EXPECT_EQ(dialogs->LoaderDialog()->TxtLoading()->Content(), "");
    EXPECT_FALSE(IsShown("TxtLoadingDot"));
    EXPECT_FALSE(LoaderDialogController::IsStartLoadar);
}

TEST_F(LoaderTest, ASecondShowLoaderReplacesTheMessageAndRestartsTheDots) {
    dialogs->ShowLoader("Connecting");
    // Dots are written at 0, 0.3 and 0.6 s, so 0.61 s is just past the third and clear of the
    // boundary.
    Advance(0.61);  // "..." now
    dialogs->ShowLoader("Synchronizing game data");
    LoaderDialogController* loader = dialogs->LoaderDialog();
    EXPECT_EQ(loader->TxtLoading()->Content(), "Synchronizing game data");
    EXPECT_EQ(loader->TxtLoadingDot()->Content(), ".");
    // A timer left from the first message would fire 0.29 s after the second call. Within these
    // 0.3 s it would add a dot of its own and the text would be "..." instead of "..".
    Advance(0.3);
    EXPECT_EQ(loader->TxtLoadingDot()->Content(), "..");
}

TEST_F(LoaderTest, HideLoaderStopsTheDotsAndASecondHideDoesNothing) {
    dialogs->ShowLoader("Loading");
    dialogs->HideLoader();
    EXPECT_FALSE(IsShown("LoaderDialog"));
    EXPECT_FALSE(LoaderDialogController::IsStartLoadar);
    // The text is kept from just after hiding and compared a second later, long enough for three
    // more dot steps had the timer gone on.
    const std::string dots = dialogs->LoaderDialog()->TxtLoadingDot()->Content();
    Advance(1);
    EXPECT_EQ(dialogs->LoaderDialog()->TxtLoadingDot()->Content(), dots);
    // The loader is already hidden here, so callers need not track whether it is shown.
    dialogs->HideLoader();
    EXPECT_FALSE(IsShown("LoaderDialog"));
}

TEST_F(LoaderTest, TheAppLogoShowsOnlyOnTheStartUpScreen) {
    // The logo is shown first on the start-up screen, so the second call has to hide it again and
    // not merely leave it off.
    GoTo(Constant::SCENE_SPLASH);
    dialogs->ShowLoader("Connecting");
    EXPECT_TRUE(IsShown("ImgAppLogo"));
    GoTo(Constant::SCENE_LOBBY);
    dialogs->ShowLoader("Configuring your Lobby");
    EXPECT_FALSE(IsShown("ImgAppLogo"));
}

TEST_F(LoaderTest, TheDataLoaderBlocksTapsAndHidingItWhenHiddenDoesNothing) {
    int taps = 0;
    ui::Node* button = rt.screens.ScreenRoot()->CreateChild("BtnScreen");
    // The size and the picture give the button an area on screen, which a tap by position has to
    // hit.
    button->SetSizeDelta({400, 400});
    button->AddBehaviour<ui::Image>();
    button->AddBehaviour<ui::Button>()->onClick.AddListener([&] { ++taps; });
    const ui::Vec2 centre = button->WorldPosition();

    dialogs->ShowDataLoader();
    EXPECT_TRUE(IsShown("DataLoaderDialog"));
    // The tap goes to a point and not to a named button, so whatever lies on top receives it. That
    // is what puts the blocking to the test.
    rt.tree.TapAt(centre);
    EXPECT_EQ(taps, 0);

    dialogs->HideDataLoader();
    dialogs->HideDataLoader();
    EXPECT_FALSE(IsShown("DataLoaderDialog"));
    // The same point reaches the button once the loader is gone, which proves that the first tap
    // was blocked and did not simply miss.
    rt.tree.TapAt(centre);
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace ludo
