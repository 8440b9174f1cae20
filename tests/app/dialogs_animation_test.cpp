// The shared open and close animations on the real loop with a virtual clock, and the small
// presentation helpers (press pop, two-state button, list heights).
#include <gtest/gtest.h>

#include "DialogsFixture.h"
#include "app/AnimationController.h"
#include "app/DialogHelpers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {
namespace {

using testing::ShellFixture;

// Gives each test an 800 by 600 panel with a picture on it, since the animations move and scale
// the panel but fade the picture.
struct AnimationTest : ShellFixture {
    ui::Node* panel = nullptr;
    ui::Image* picture = nullptr;
    void SetUp() override {
        ShellFixture::SetUp();
        panel = rt.screens.ScreenRoot()->CreateChild("MainPanel");
        panel->SetSizeDelta({800, 600});
        picture = panel->AddBehaviour<ui::Image>("UI/Dialog/dialog_frame");
    }
    // Slides are measured in canvas widths, so the expected positions hold for whatever canvas
    // size the fixture uses.
    float Width() const { return rt.tree.CanvasSize().x; }
};

TEST_F(AnimationTest, EveryOpenStyleRunsOnOpenAndEndsCentredAtFullSizeAfterTheBaseDuration) {
    struct Case {
        AnimationStyle style;
        float startX;  // in screen widths
        float startScale;
    };
    // Pop starts in place at half size; the slides start one full screen to the left (-1) or right
    // (+1) at full size.
    const Case cases[] = {{AnimationStyle::Pop, 0, 0.5f},
                          {AnimationStyle::LeftSlide, -1, 1},
                          {AnimationStyle::RightSlide, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        // Position, scale and alpha are set to wrong values on purpose, as an interrupted
        // animation might leave them. Opening has to set its own starting state and not continue
        // from these.
        panel->SetAnchoredPosition(123, 0);
        panel->SetLocalScale(0.3f);
        picture->SetAlpha(0.2f);
        int opened = 0;
        AnimationController::OpenAnimate(panel, c.style, [&] { ++opened; });
        // A frame of zero length shows the starting pose. The callback has already run by then, so
        // it marks the start of the opening and not its end.
        Advance(0);
        EXPECT_EQ(opened, 1);
        EXPECT_FLOAT_EQ(picture->Alpha(), 1);
        EXPECT_NEAR(panel->AnchoredPosition().x, c.startX * Width(), 1e-3);
        EXPECT_NEAR(panel->LocalScale().x, c.startScale, 1e-3);
        Advance(AnimationController::Speed);
        EXPECT_NEAR(panel->AnchoredPosition().x, 0, 1e-3);
        EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
        // The count is checked again to show that the callback does not run a second time when the
        // animation finishes.
        EXPECT_EQ(opened, 1);
    }
}

TEST_F(AnimationTest, ThePopCloseSwellsThenShrinksAndFadesItsPictureAndEndsAfterTheBaseDuration) {
    int closed = 0;
    AnimationController::CloseAnimate(panel, AnimationStyle::Pop, [&] { ++closed; });
    // The first half swells the panel from 1 to 1.05; the second half shrinks it to 0.5 and starts
    // the fade.
    Advance(AnimationController::Speed / 2);
    EXPECT_NEAR(panel->LocalScale().x, 1.05f, 1e-4);
    EXPECT_FLOAT_EQ(picture->Alpha(), 1) << "the fade starts with the shrink";
    // Stopping 0.01 s short of the end shows that the callback is not early; the next step then
    // lands on the end itself.
    Advance(AnimationController::Speed / 2 - 0.01);
    EXPECT_EQ(closed, 0);
    Advance(0.01);
    EXPECT_EQ(closed, 1);
    EXPECT_NEAR(panel->LocalScale().x, 0.5f, 1e-4);
    // The alpha is read a second after the callback, so this test does not require the fade to be
    // finished when the close reports its end.
    Advance(1);
    EXPECT_NEAR(picture->Alpha(), 0.2f, 1e-4);
}

TEST_F(AnimationTest, TheSlideClosesLeaveByOneScreenWidth) {
    const std::pair<AnimationStyle, float> cases[] = {{AnimationStyle::LeftSlide, -1}, {AnimationStyle::RightSlide, 1}};
    for (auto [style, side] : cases) {
        // The previous case left the panel off screen, so it is centred again before the next
        // slide.
        panel->SetAnchoredPosition(0, 0);
        int closed = 0;
        AnimationController::CloseAnimate(panel, style, [&] { ++closed; });
        Advance(AnimationController::Speed);
        EXPECT_EQ(closed, 1);
        // A panel leaves on the side it came from: LeftSlide ends at minus one canvas width,
        // RightSlide at plus one.
        EXPECT_NEAR(panel->AnchoredPosition().x, side * Width(), 1e-3);
    }
}

TEST_F(AnimationTest, OpeningDuringACloseCancelsTheClose) {
    int closed = 0;
    AnimationController::CloseAnimate(panel, AnimationStyle::Pop, [&] { ++closed; });
    // 0.1 s has to be shorter than the close, so that the opening meets it half way.
    Advance(0.1);
    AnimationController::OpenAnimate(panel, AnimationStyle::Pop, {});
    // A second is long enough for the close to have ended had it survived. Its callback would then
    // have run and the panel would be left small and faded.
    Advance(1);
    EXPECT_EQ(closed, 0);
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(picture->Alpha(), 1);
}

TEST_F(AnimationTest, APressShrinksAButtonAndTheReleaseRestoresIt) {
    auto* button = panel->AddBehaviour<ui::Button>();
    panel->AddBehaviour<ButtonPopController>();
    // The events are invoked directly, so the shrink and the return can be timed separately; a tap
    // would bring both together.
    button->onPress.Invoke();
    Advance(ButtonPopController::Seconds);
    EXPECT_NEAR(panel->LocalScale().x, ButtonPopController::PressedScale, 1e-4);
    button->onRelease.Invoke();
    Advance(ButtonPopController::Seconds);
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
}

TEST_F(AnimationTest, AnAttentionButtonShakesOnceEveryFiveSecondsAndComesBackToRest) {
    panel->AddBehaviour<ButtonAnimation>();
    // The second round shows that the pause is counted from the end of a shake. With an interval
    // of 5 s the next shake starts 5 s after the last one ended, not 5 s after it began.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Advance(ButtonAnimation::IntervalSeconds - 0.01);
        EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
        // This lands in the middle of the shake, where the button is clearly larger than at rest.
        Advance(0.01 + ButtonAnimation::ShakeSeconds / 2);
        EXPECT_GT(panel->LocalScale().x, 1.1f);
        Advance(ButtonAnimation::ShakeSeconds / 2);
        EXPECT_NEAR(panel->LocalScale().x, 1, 1e-4);
    }
    // Switching the panel off must leave the scale at exactly 1, so that the button does not come
    // back at a size left over from a shake.
    panel->SetActive(false);
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
}

TEST_F(AnimationTest, AFilterButtonFlipsItsStateAndPictureWithAClickOnEveryPress) {
    ui::Node* on = panel->CreateChild("ImgOn");
    ui::Node* off = panel->CreateChild("ImgOff");
    auto* button = panel->AddBehaviour<ui::Button>();
    auto* filter = panel->AddBehaviour<ButtonFilterToggle>(true, on, off);
    std::vector<bool> reported;
    filter->onValueChanged.AddListener([&](bool v) { reported.push_back(v); });
    // The pictures match the starting state as soon as the behaviour is added, before a frame has
    // run.
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());
    button->Tap();
    EXPECT_TRUE(ClickPlayed());
    EXPECT_FALSE(filter->isOn());
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    button->Tap();
    // Two presses give two reports, each with the new value: false, then true.
    EXPECT_EQ(reported, (std::vector<bool>{false, true}));
}

TEST_F(AnimationTest, ListHeightsFollowTheirChildren) {
    // The arguments are the number of columns and the height of a row. A part-filled row counts as
    // a whole one, so 7 cells give 3 rows and a height of 600.
    auto* grid = panel->AddBehaviour<GridHeightController>(3, 200.0f);
    for (int i = 0; i < 7; ++i) panel->CreateChild("Cell");
    Advance(0);
    EXPECT_FLOAT_EQ(panel->Size().y, 3 * 200) << "7 cells in 3 columns make 3 rows";
    grid->SetEnabled(false);

    ui::Node* list = rt.screens.ScreenRoot()->CreateChild("List");
    list->AddBehaviour<VerticalLayoutHeightController>();
    for (float h : {120.0f, 80.0f, 50.0f}) list->CreateChild("Row")->SetSizeDelta({100, h});
    Advance(0);
    // The height is the sum of the rows plus a fixed 100: 250 + 100 = 350.
    EXPECT_FLOAT_EQ(list->Size().y, 120 + 80 + 50 + 100);
    // A hidden row no longer counts, so the 80 drops out and 270 remains after the next frame.
    list->Child(1)->SetActive(false);
    Advance(0);
    EXPECT_FLOAT_EQ(list->Size().y, 120 + 50 + 100);
}

}  // namespace
}  // namespace ludo
