// The scale table, the scale manager on a canvas, and the PixelPerfect factor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/ApplicationManager.h"
#include "app/PixelPerfect.h"
#include "app/UIScaleManager.h"
#include "platform/device/Device.h"
#include "platform/screens/Runtime.h"

namespace ludo {
namespace {

// Width and height are swapped for the landscape orientations, so 2400x1080 LandscapeLeft gives
// the same 0.68 as 1080x2400 Portrait. The stated orientation decides, not the longer side:
// 2048x1536 marked as Portrait is used as it stands and gives 0.65.
TEST(UIScaleTable, TheFactorFollowsTheResolutionWithTheSidesTakenFromThePortraitForm) {
    using O = ScreenOrientation;
    struct Case {
        int width, height;
        O orientation;
        float factor;
    } cases[] = {
        {1080, 2400, O::Portrait, 0.68f},          {1080, 2340, O::Portrait, 0.7f},
        {1234, 2000, O::Portrait, 0.8f},           {2400, 1080, O::LandscapeLeft, 0.68f},
        {2340, 1080, O::LandscapeRight, 0.7f},     {480, 854, O::PortraitUpsideDown, 0.31f},
        {480, 800, O::Portrait, 0.29f},            {1440, 2960, O::Portrait, 0.9f},
        {1440, 2560, O::Portrait, 0.9f},           {1440, 3200, O::Portrait, 0.78f},
        {2048, 2732, O::Portrait, 1.0f},           {2732, 2048, O::LandscapeLeft, 1.0f},
        {2048, 1536, O::Portrait, 0.65f},          {320, 480, O::Portrait, 0.14f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        EXPECT_FLOAT_EQ(UIScaleManager::GetScaleFactor(c.width, c.height, c.orientation), c.factor);
    }
}

struct ScaleManagerFixture : ::testing::Test {
    Runtime rt;
    // The device is static and shared by all tests. The screen must be set before a scale manager
    // is created, as the manager reads it when added.
    void SetUp() override {
        Device::Reset();
        Device::SetScreen(1080, 2400, ScreenOrientation::Portrait);
    }
    void TearDown() override { Device::Reset(); }
};

TEST_F(ScaleManagerFixture, TheCanvasTakesTheTableFactorThenEveryAnnouncedRatioWhileShown) {
    auto* node = rt.tree.Root()->CreateChild("UIScaleManager");
    // Adding the behaviour to an active node applies the table factor straight away, 0.68 for the
    // 1080x2400 screen set above.
    node->AddBehaviour<UIScaleManager>();
    EXPECT_EQ(rt.tree.Scaler().mode, ui::CanvasScaler::Mode::ConstantPixelSize);
    EXPECT_FLOAT_EQ(rt.tree.Scaler().scaleFactor, 0.68f);

    ApplicationManager::OnSceneChanged.Invoke(0.5f);
    EXPECT_FLOAT_EQ(rt.tree.Scaler().scaleFactor, 0.5f);

    // The event is static and outlives the node. A hidden manager must ignore it, so the 0.9 that
    // follows leaves the factor at 0.5.
    node->SetActive(false);
    ApplicationManager::OnSceneChanged.Invoke(0.9f);
    EXPECT_FLOAT_EQ(rt.tree.Scaler().scaleFactor, 0.5f);
}

TEST_F(ScaleManagerFixture, AFactorThatIsNotPositiveIsNotApplied) {
    ui::Tree* canvases[] = {&rt.tree};
    // A good factor goes in first, so a bad one that got through would be visible. NaN needs its
    // own row because every ordered comparison with it is false, so a check such as "factor <= 0"
    // would let it pass.
    UIScaleManager::UpdateUIScale(canvases, 0.75f);
    for (float bad : {0.0f, -1.0f, std::nanf("")}) UIScaleManager::UpdateUIScale(canvases, bad);
    EXPECT_FLOAT_EQ(rt.tree.Scaler().scaleFactor, 0.75f);
}

TEST(PixelPerfectScale, EachMatchModeCombinesTheWidthAndHeightRatios) {
    using M = PixelPerfect::ScreenMatchMode;
    const ui::Vec2 reference{1000, 2000};
    const ui::Vec2 size{500, 4000};  // width ratio 0.5, height ratio 2
    // The blend in the middle is geometric: at match 0.5 the ratios 0.5 and 2 give 1, where a
    // plain average would give 1.25. Expand takes the smaller ratio and Shrink the larger, and the
    // match value of 0.3 has no effect on either.
    struct Case {
        M mode;
        float match, factor;
    } cases[] = {{M::MatchWidthOrHeight, 0, 0.5f}, {M::MatchWidthOrHeight, 1, 2.0f},
                 {M::MatchWidthOrHeight, 0.5f, 1.0f}, {M::Expand, 0.3f, 0.5f}, {M::Shrink, 0.3f, 2.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(PixelPerfect::ScaleFactor(size, reference, c.mode, c.match), c.factor);
    // An empty size gives the neutral factor 1 instead of a scale of 0.
    EXPECT_FLOAT_EQ(PixelPerfect::ScaleFactor({0, 100}, reference, M::Expand, 0), 1.0f);
}

TEST(PixelPerfectScale, TheReferenceSizeIsTheCameraTheScreenOrAnExistingTargetDisplay) {
    const ui::Vec2 screen{1080, 1920}, camera{540, 960};
    // Index 0 means no special target, so the camera is used if there is one and the screen
    // otherwise. Index 1 exists and wins over the camera; index 5 is past the end and falls back
    // to the camera.
    const std::vector<ui::Vec2> displays{{1080, 1920}, {3840, 2160}};
    EXPECT_EQ(PixelPerfect::ReferenceSize(std::nullopt, screen, 0, displays), screen);
    EXPECT_EQ(PixelPerfect::ReferenceSize(camera, screen, 0, displays), camera);
    EXPECT_EQ(PixelPerfect::ReferenceSize(camera, screen, 1, displays), displays[1]);
    EXPECT_EQ(PixelPerfect::ReferenceSize(camera, screen, 5, displays), camera);
}

}  // namespace
}  // namespace ludo
