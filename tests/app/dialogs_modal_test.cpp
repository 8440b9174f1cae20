// The info, confirmation and exit dialogs: what their buttons run, the click sound first,
// handlers bound only while shown, the back key outside and inside a match.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "app/AnimationController.h"
#include "app/DialogBuilder.h"
#include "app/DialogControllers.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {
namespace {

using testing::ShellFixture;
using ModalTest = ShellFixture;

// Gives an empty string when the button is not shown or has no caption, so a missing one fails the
// comparison instead of crashing the test.
std::string Caption(std::string_view button, const ui::Tree& tree) {
    ui::Node* n = tree.FindShown(button);
    auto* text = n ? dialog_ui::ButtonCaption(n->GetBehaviour<ui::Button>()) : nullptr;
    return text ? text->Content() : "";
}

// --- info -------------------------------------------------------------------------------------

TEST_F(ModalTest, TheInfoDialogPopsOpenAndItsButtonRunsItsActionAtOnce) {
    int runs = 0;
    bool clickFirst = false;
    dialogs->ShowInfoDialog("Tips", "Please check internet connection!", "Reconnect",
                            [&] {
                                ++runs;
                                // The flag is taken inside the action, since a check after the tap
                                // could not tell whether the click sound came before the action or
                                // after it.
                                clickFirst = ClickPlayed();
                            },
                            dialog_ui::kNetworkIcon);
    Advance(0);
    ASSERT_TRUE(IsShown("InfoDialog"));
    InfoDialogController* info = dialogs->InfoDialog();
    EXPECT_EQ(info->TxtTitle()->Content(), "Tips");
    EXPECT_EQ(info->TxtMessage()->Content(), "Please check internet connection!");
    EXPECT_EQ(Caption("InfoDialog/MainPanel/BtnAction", rt.tree), "Reconnect");
    ASSERT_TRUE(IsShown("InfoDialog/MainPanel/ImgIcon"));
    EXPECT_EQ(info->ImgIcon()->Sprite(), dialog_ui::kNetworkIcon);
    // The opening runs its full time here, so the tap below meets a dialog at rest.
    Advance(AnimationController::Speed);
    EXPECT_FLOAT_EQ(info->MainPanel()->LocalScale().x, 1);

    ASSERT_TRUE(ui::Tap("InfoDialog/MainPanel/BtnAction"));
    EXPECT_EQ(runs, 1) << "the action runs without waiting for the close animation";
    EXPECT_TRUE(clickFirst);
    // The action has already run while the dialog is still closing; it disappears only after the
    // full animation time.
    EXPECT_TRUE(IsShown("InfoDialog"));
    Advance(AnimationController::Speed);
    EXPECT_FALSE(IsShown("InfoDialog"));
    // The count is read again after the close to show that the end of the animation does not run
    // the action a second time.
    EXPECT_EQ(runs, 1);
}

TEST_F(ModalTest, AnInfoDialogWithoutAnIconHidesTheIconArea) {
    // The first call shows an icon, so the second, which passes none, has to hide it. Without this
    // step the icon might never have been visible.
    dialogs->ShowInfoDialog("Tips", "first", "OK", {}, dialog_ui::kAlertIcon);
    Advance(1);
    dialogs->ShowInfoDialog("Alert", "second", "OK");
    Advance(0);
    EXPECT_TRUE(IsShown("InfoDialog"));
    EXPECT_FALSE(IsShown("InfoDialog/MainPanel/ImgIcon"));
}

TEST_F(ModalTest, AnInfoActionThatShowsTheDialogAgainKeepsItOpen) {
    int shows = 0;
    // The function captures itself by reference in order to pass itself on as the next action, so
    // it has to stay alive as long as the dialog can be tapped.
    std::function<void()> maintenance = [&] {
        ++shows;
        dialogs->ShowInfoDialog("Maintenance", "Back soon", "OK", maintenance);
    };
    maintenance();
    Advance(1);
    ASSERT_TRUE(ui::Tap("BtnAction"));
    // Two seconds outlast the close that the tap started. If reopening did not cancel it, the
    // dialog would be hidden by now.
    Advance(2);
    EXPECT_EQ(shows, 2);
    EXPECT_TRUE(IsShown("InfoDialog")) << "the close in flight must not hide the reopened dialog";
    EXPECT_FLOAT_EQ(dialogs->InfoDialog()->MainPanel()->LocalScale().x, 1);
}

// --- confirmation -----------------------------------------------------------------------------

TEST_F(ModalTest, EachConfirmationButtonHidesTheDialogAtOnceAndRunsOnlyItsOwnAction) {
    struct Case {
        const char* button;
        int confirms;
        int cancels;
    };
    // Only BtnConfirm and BtnCancel have an action. BtnClose and BtnOff dismiss the dialog without
    // running either, so leaving is not taken as a "No".
    const Case cases[] = {
        {"ConfirmationDialog/MainPanel/BtnConfirm", 1, 0},
        {"ConfirmationDialog/MainPanel/BtnCancel", 0, 1},
        {"ConfirmationDialog/MainPanel/BtnClose", 0, 0},
        {"ConfirmationDialog/BtnOff", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        int confirms = 0, cancels = 0;
        bool clickFirst = false;
        dialogs->ShowConfirmationDialog(
            "Alert", "You are a Guest User, If you want to Play Online please login!", "Yes", "No",
            [&] { ++confirms, clickFirst = ClickPlayed(); }, [&] { ++cancels, clickFirst = ClickPlayed(); });
        ASSERT_TRUE(IsShown("ConfirmationDialog")) << "shown at once, without animation";
        EXPECT_EQ(Caption("BtnConfirm", rt.tree), "Yes");
        EXPECT_EQ(Caption("BtnCancel", rt.tree), "No");
        // The journal is emptied after the dialog is shown, so the comparison below covers the tap
        // alone and demands exactly one click sound, with no second one.
        audio->ClearJournal();
        ASSERT_TRUE(ui::Tap(c.button));
        EXPECT_FALSE(IsShown("ConfirmationDialog"));
        EXPECT_EQ(confirms, c.confirms);
        EXPECT_EQ(cancels, c.cancels);
        // The other two buttons run no action, so the flag stays false for them and says nothing.
        if (c.confirms + c.cancels) EXPECT_TRUE(clickFirst);
        EXPECT_EQ(audio->Journal(), std::vector<std::string>{"play sounds/ButtonClick.wav"});
        Advance(1);
    }
}

TEST_F(ModalTest, TheConfirmationMessageIsCentredWhateverAlignmentIsPassed) {
    // UpperLeft is passed on purpose: it differs from the expected result, so the test would fail
    // if the argument were used.
    dialogs->ShowConfirmationDialog("No Internet", "Please proceed to play offline game!", "Yes", "No", {}, {},
                                    ui::TextAnchor::UpperLeft);
    EXPECT_EQ(dialogs->ConfirmationDialog()->TxtMessage()->Alignment(), ui::TextAnchor::MiddleCenter);
}

TEST_F(ModalTest, ConfirmationHandlersAreAttachedOnlyWhileTheDialogIsShown) {
    // FindAll also returns hidden nodes, which FindShown does not, so the button can be examined
    // before the dialog has been opened.
    auto* confirm = rt.tree.FindAll("ConfirmationDialog/MainPanel/BtnConfirm").front()->GetBehaviour<ui::Button>();
    EXPECT_EQ(confirm->onClick.ListenerCount(), 0);
    // The second round catches handlers that pile up. If hiding left one behind, the next show
    // would make the count 2 and a single tap would run two actions.
    for (int round = 0; round < 2; ++round) {
        dialogs->ShowConfirmationDialog("Exit to Lobby", "Are you sure you want to leave the game?", "Yes", "No",
                                        {}, {});
        EXPECT_EQ(confirm->onClick.ListenerCount(), 1);
        dialogs->HideConfirmationDialog();
        EXPECT_EQ(confirm->onClick.ListenerCount(), 0);
    }
}

TEST_F(ModalTest, EveryPictureOfTheDialogLayerIsAShippedAsset) {
    // The two icons are added by hand because they are passed in when an info dialog is shown and
    // need not be on a picture in the layer beforehand.
    std::vector<std::string> sprites{std::string(dialog_ui::kNetworkIcon), std::string(dialog_ui::kAlertIcon)};
    // The argument true takes in inactive nodes; the dialogs are hidden at this point and would
    // otherwise be passed over.
    for (auto* image : dialogs->GetNode()->GetBehavioursInChildren<ui::Image>(true))
        if (!image->Sprite().empty()) sprites.push_back(image->Sprite());
    // Guards the loop below against passing on a nearly empty list if the search found no
    // pictures.
    EXPECT_GE(sprites.size(), 10u);
    // Sprite names hold a path without an extension, so the loop adds .svg below this folder.
    const auto pictures = std::filesystem::path(LUDO_SOURCE_DIR) / "assets" / "pictures";
    for (const auto& sprite : sprites)
        EXPECT_TRUE(std::filesystem::is_regular_file(pictures / (sprite + ".svg"))) << sprite;
}

// --- exit and the back key --------------------------------------------------------------------

TEST_F(ModalTest, TheBackKeyOpensTheExitDialogOnEveryScreenButTheGame) {
    struct Case {
        std::string_view screen;
        bool opens;
    };
    const Case cases[] = {{Constant::SCENE_SPLASH, true},
                          {Constant::SCENE_LOGIN, true},
                          {Constant::SCENE_LOBBY, true},
                          {Constant::SCENE_GAME, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen));
        // Each case starts with the exit dialog hidden, so a result of true must come from this
        // key press and not from the case before.
        dialogs->HideExitGameDialog();
        GoTo(c.screen);
        rt.tree.KeyDown(ui::Key::Back);
        // The full animation time passes before the check, so a dialog that opens is completely
        // open by then.
        Advance(AnimationController::Speed);
        EXPECT_EQ(IsShown("ExitGameDialog"), c.opens);
    }
}

TEST_F(ModalTest, ExitConfirmQuitsTheAppAndCancelClosesTheDialog) {
    rt.tree.KeyDown(ui::Key::Back);
    Advance(AnimationController::Speed);
    ASSERT_TRUE(ui::Tap("ExitGameDialog/MainPanel/BtnCancel"));
    EXPECT_TRUE(ClickPlayed());
    // Unlike the confirmation dialog, this one stays visible during its closing animation and is
    // gone only after the full time.
    EXPECT_TRUE(IsShown("ExitGameDialog")) << "closes through the pop animation";
    Advance(AnimationController::Speed);
    EXPECT_FALSE(IsShown("ExitGameDialog"));
    // Cancel must leave no quit request behind; the same flag is expected to be set after Confirm
    // below.
    EXPECT_FALSE(rt.screens.QuitRequested());

    rt.tree.KeyDown(ui::Key::Back);
    Advance(AnimationController::Speed);
    // The Cancel tap has already left a click in the journal. Without clearing it, the check below
    // would pass even if Confirm were silent.
    audio->ClearJournal();
    ASSERT_TRUE(ui::Tap("ExitGameDialog/MainPanel/BtnConfirm"));
    EXPECT_TRUE(ClickPlayed());
    // Quitting is a request that the test can read, so the process carries on here.
    EXPECT_TRUE(rt.screens.QuitRequested());
}

// --- screen changes -------------------------------------------------------------------------

// A screen that asks a question as it comes up (as the sign-in asks to play offline).
struct AsksOnEnable final : ui::Behaviour {
    // This runs while the new screen is coming up, so the question appears in the middle of the
    // screen change. It stands or falls with the order in which old dialogs are hidden and new
    // ones shown.
    void OnEnable() override {
        ApplicationDialogManager::Instance->ShowConfirmationDialog("No Internet", "Please proceed to play offline game!",
                                                                   "Yes", "No", {}, {});
    }
};

TEST_F(ModalTest, AScreenChangeHidesTheConfirmationAndExitDialogsOfThePreviousScreenButKeepsLoaderAndInfo) {
    int confirmed = 0;
    // The action counts its runs, because hiding the dialog on a screen change must not be taken
    // for a confirmation.
    dialogs->ShowConfirmationDialog("Alert", "You are a Guest User, If you want to Play Online please login!", "Yes",
                                    "No", [&] { ++confirmed; }, {});
    dialogs->ShowLoader("Loading");
    dialogs->ShowInfoDialog("Tips", "Please check internet connection!", "Reconnect");
    // The back key opens the exit dialog even though three other dialogs are already showing.
    rt.tree.KeyDown(ui::Key::Back);
    Advance(AnimationController::Speed);
    ASSERT_TRUE(IsShown("ConfirmationDialog"));
    ASSERT_TRUE(IsShown("ExitGameDialog"));

    GoTo(Constant::SCENE_GAME);
    // A further second passes so that anything still in flight from the old screen could make
    // itself seen before the checks.
    Advance(1);
    EXPECT_FALSE(IsShown("ConfirmationDialog")) << "its action belongs to the screen that is gone";
    EXPECT_FALSE(IsShown("ExitGameDialog"));
    EXPECT_TRUE(IsShown("LoaderDialog")) << "the loader is handed to the next screen";
    EXPECT_TRUE(IsShown("InfoDialog"));
    EXPECT_EQ(confirmed, 0);
}

TEST_F(ModalTest, AConfirmationThatTheNewScreenOpensWhileItComesUpStaysOpen) {
    // The name stands for a screen made just for this test; its root gets the behaviour that asks
    // as soon as it is enabled.
    rt.screens.Register("_Asks", [](ui::Node& root) { root.AddBehaviour<AsksOnEnable>(); });
    // This one belongs to the old screen and has to go, while the one opened during the change has
    // to stay. Both use the same dialog, so hiding it too late would remove the new question.
    dialogs->ShowConfirmationDialog("Alert", "left over", "Yes", "No", {}, {});
    GoTo("_Asks");
    Advance(1);
    ASSERT_TRUE(IsShown("ConfirmationDialog"));
    // The title tells the two apart: "Alert" would mean that the old question was still there.
    EXPECT_EQ(dialogs->ConfirmationDialog()->TxtTitle()->Content(), "No Internet");

    // The question that survived its own screen's arrival is not exempt for good; the next change
    // hides it like the others.
    GoTo(Constant::SCENE_LOBBY);
    EXPECT_FALSE(IsShown("ConfirmationDialog")) << "and goes with that screen";
}

}  // namespace
}  // namespace ludo
