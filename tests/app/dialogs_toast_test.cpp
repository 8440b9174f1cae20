// Toasts on the real loop with a virtual clock: one at a time, grow / hold / fade timings, the
// app manager's ShowToast reaching the dialog layer.
#include <gtest/gtest.h>

#include "DialogsFixture.h"
#include "app/ApplicationManager.h"
#include "app/ToastController.h"
#include "platform/ui/Graphic.h"

namespace ludo {
namespace {

using testing::ShellFixture;
using ToastTest = ShellFixture;

// Gives an empty string for a missing toast or one without a text, so a comparison fails instead
// of the test crashing.
std::string TextOf(ui::Node* toast) {
    auto* t = toast ? toast->GetBehaviourInChildren<ui::Text>() : nullptr;
    return t ? t->Content() : "";
}

// The toast must not be null and must carry a canvas group, as neither is checked here.
float AlphaOf(ui::Node* toast) { return toast->GetBehaviour<ui::CanvasGroup>()->Alpha(); }

TEST_F(ToastTest, TheAppManagersToastIsDrawnByTheDialogLayer) {
    ApplicationManager app;  // not in the tree: ShowToast needs nothing of it
    app.ShowToast("Invalid Mobile No.!", true);
    Advance(0);
    ui::Node* toast = dialogs->Toast()->CurrentToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(TextOf(toast), "Invalid Mobile No.!");
    EXPECT_TRUE(rt.tree.IsShown(toast));
}

TEST_F(ToastTest, ASecondToastReplacesTheFirstAtOnceAndRunsItsFullThreeSeconds) {
    dialogs->ShowToast("first");
    // One second falls in the first toast's hold, so its timer for hiding is still pending when
    // the second arrives.
    Advance(1);
    // The reference turns false when the toast is destroyed, which lets the test ask about it
    // after the frame.
    ui::NodeRef first = dialogs->Toast()->CurrentToast();
    dialogs->ShowToast("second");
    EXPECT_FALSE(rt.tree.IsShown(first.Get())) << "the old toast goes at once";
    Advance(0);
    EXPECT_FALSE(first) << "destroyed at the end of that frame";
    ASSERT_EQ(dialogs->Toast()->ToastObjectList().size(), 1u);

    ui::NodeRef second = dialogs->Toast()->CurrentToast();
    EXPECT_EQ(TextOf(second.Get()), "second");
    // With 0.35 s to grow and 3 s to hold, this is 3.34 s after the second call. The first toast's
    // hold would have ended 2.35 s after that call, so a timer left over from it would have dimmed
    // the second by now.
    Advance(ToastController::GrowSeconds + ToastController::ShowSeconds - 0.01);
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(AlphaOf(second.Get()), 1) << "the first toast's timers must not cut the second short";
    Advance(0.01 + ToastController::FadeSeconds);
    EXPECT_FALSE(second);
    // The list must drop the toast together with its node, so that it does not keep an entry for
    // something destroyed.
    EXPECT_TRUE(dialogs->Toast()->ToastObjectList().empty());
}

TEST_F(ToastTest, AToastGrowsWithABounceHoldsThreeSecondsThenFadesLinearly) {
    dialogs->ShowToast("Please check internet connection!");
    ui::Node* toast = dialogs->Toast()->CurrentToast();
    ASSERT_NE(toast, nullptr);
    // The starting scale is set by ShowToast itself, before a frame runs, so the toast does not
    // flash up at full size.
    EXPECT_FLOAT_EQ(toast->LocalScale().x, ToastController::StartScale);
    EXPECT_FLOAT_EQ(AlphaOf(toast), 1);

    struct Moment {
        double at;  // seconds after ShowToast
        float scale;
        float alpha;
    };
    // The fade runs from 3.35 to 3.7 s, so alpha is the time left divided by 0.35: at 3.525 s it
    // is 0.175 / 0.35 = 0.5, and at 3.69 s it is 0.01 / 0.35 = 0.0286.
    const Moment moments[] = {
        {0.35, 1, 1},       // grown
        {3.35, 1, 1},       // held for 3 s
        {3.525, 1, 0.5f},   // half way through the linear fade
        {3.69, 1, 0.0286f},
    };
    double now = 0;
    for (const Moment& m : moments) {
        // Advance takes a step and not a point in time, so the table's times are turned into
        // differences.
        Advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        EXPECT_NEAR(toast->LocalScale().x, m.scale, 1e-4);
        EXPECT_NEAR(AlphaOf(toast), m.alpha, 1e-3);
    }
    ui::NodeRef ref = toast;
    // The steps add up with small rounding errors. The extra microsecond makes sure that the clock
    // passes 3.7 s and does not stop just short of it.
    Advance(3.7 - now + 1e-6);
    EXPECT_FALSE(ref) << "destroyed after the fade";
}

TEST_F(ToastTest, AToastWithoutAutoHideStaysUntilTheNextToast) {
    dialogs->ShowToast("stays", false);
    // 30 s is far beyond the 3.7 s of a toast that hides itself.
    Advance(30);
    ui::Node* toast = dialogs->Toast()->CurrentToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(rt.tree.IsShown(toast));
    EXPECT_FLOAT_EQ(toast->LocalScale().x, 1);

    dialogs->ShowToast("next");
    Advance(0);
    EXPECT_EQ(TextOf(dialogs->Toast()->CurrentToast()), "next");
    // FindAll counts hidden nodes too, so the template is included. A third one would mean that
    // the replaced toast had stayed in the tree.
    EXPECT_EQ(rt.tree.FindAll("goToast").size(), 2u) << "the template and one toast";
}

}  // namespace
}  // namespace ludo
