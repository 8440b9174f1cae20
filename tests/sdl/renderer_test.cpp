// The SDL renderer draws the node tree: pictures, text, tint, opacity, rotation, clipping and
// fills land on the expected pixels; screenshots are PNG files of the frame; SVG textures are
// rasterised once per size bucket and reused.
#include <stb/stb_image.h>

#include <fstream>
#include <tuple>

#include "SdlTestSupport.h"

namespace ludo::sdl {
void PrintTo(WindowRenderer r, std::ostream* os) { *os << (r == WindowRenderer::Gpu ? "gpu" : "software"); }
}  // namespace ludo::sdl

namespace ludo::testing {
namespace {

using ui::Color;

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

struct DrawnTree : WindowFixture {
    void SetUp() override {
        Open();
        BuildScene();
    }
    void BuildScene() {
        ui::Node* root = rt.tree.Root();
        Fill(root, "Background", 0, 0, 200, 200, kBlack);
        Fill(root, "Red", 10, 10, 40, 40, kRed);
        // A canvas group at half opacity over black.
        ui::Node* faded = Box(root, "Faded", 60, 10, 40, 40);
        faded->AddBehaviour<ui::CanvasGroup>()->SetAlpha(0.5f);
        Fill(faded, "White", 0, 0, 40, 40, kWhite);
        // A mask 40 wide around a child 80 wide.
        ui::Node* mask = Box(root, "Mask", 110, 10, 40, 40);
        mask->AddBehaviour<ui::Mask>();
        Fill(mask, "Wide", 0, 0, 80, 40, kGreen);
        // A 60 x 10 bar centred at (30, 100), turned a quarter.
        ui::Image* bar = Fill(root, "Bar", 0, 95, 60, 10, kBlue);
        bar->GetNode()->SetPivot({0.5f, 0.5f});
        bar->GetNode()->SetAnchoredPosition(30, -100);
        bar->GetNode()->SetRotation(90);
        // A quarter of a radial fill from the top, clockwise: the top-right quadrant.
        ui::Image* ring = Fill(root, "Radial", 110, 60, 40, 40, kWhite);
        ring->SetFillMethod(ui::FillMethod::Radial360);
        ring->SetFillOrigin(ui::FillOrigin::Top);
        ring->SetFillAmount(0.25f);
        // Half of a horizontal fill from the left.
        ui::Image* half = Fill(root, "Horizontal", 10, 120, 40, 20, kWhite);
        half->SetFillMethod(ui::FillMethod::Horizontal);
        half->SetFillOrigin(ui::FillOrigin::Left);
        half->SetFillAmount(0.5f);
        // Pictures: the coin as drawn, and the white yard spot tinted red.
        Fill(root, "Coin", 60, 60, 40, 40, kWhite, "UI/coin");
        Fill(root, "Spot", 160, 60, 30, 30, kRed, "GamePlay/yard_spot");
        // Text: full blocks, one left- and one right-aligned in 80-wide boxes.
        for (auto [name, top, anchor] : {std::tuple{"Left", 150.0f, ui::TextAnchor::MiddleLeft},
                                         std::tuple{"Right", 175.0f, ui::TextAnchor::MiddleRight}}) {
            auto* t = Box(root, name, 110, top, 80, 20)->AddBehaviour<ui::Text>("\u2588\u2588");
            t->SetFontSize(18);
            t->SetAlignment(anchor);
            t->SetColor(kWhite);
        }
    }
};

TEST_F(DrawnTree, DrawsEachKindOfNodeOnItsPixels) {
    auto frame = window->ReadFrame();
    ASSERT_TRUE(frame.ok()) << frame.error();
    struct Case {
        const char* what;
        int x, y;
        Color expected;
    };
    const Case cases[] = {
        {"plain rectangle in its colour", 30, 30, kRed},
        {"canvas group at half opacity", 80, 30, kGrey},
        {"masked child inside the mask", 130, 30, kGreen},
        {"masked child cut off outside the mask", 170, 30, kBlack},
        {"turned bar above its pivot", 30, 75, kBlue},
        {"turned bar no longer beside its pivot", 55, 100, kBlack},
        {"radial fill in its quadrant", 140, 70, kWhite},
        {"radial fill not past its amount", 120, 90, kBlack},
        {"horizontal fill kept part", 15, 130, kWhite},
        {"horizontal fill cut part", 45, 130, kBlack},
        {"left-aligned text inks the left", 113, 160, kWhite},
        {"left-aligned text leaves the right", 185, 160, kBlack},
        {"right-aligned text inks the right", 186, 185, kWhite},
        {"right-aligned text leaves the left", 113, 185, kBlack},
        {"background elsewhere", 5, 195, kBlack},
    };
    for (const Case& c : cases) {
        const Color got = frame->At(c.x, c.y);
        EXPECT_TRUE(Near(got, c.expected, 0.08f)) << c.what << " at " << c.x << "," << c.y << ": " << Describe(got);
    }
    const Color coin = frame->At(68, 80);
    EXPECT_TRUE(coin.r > 0.7f && coin.g > 0.4f && coin.b < 0.4f) << "the coin is gold: " << Describe(coin);
    const Color spot = frame->At(175, 75);
    EXPECT_TRUE(spot.r > 0.6f && spot.g < 0.15f && spot.b < 0.15f) << "the white spot tinted red: " << Describe(spot);
}

TEST_F(DrawnTree, AScreenshotIsAPngOfTheFrame) {
    TempFolder temp;
    const auto file = temp.path / "shots" / "frame.png";
    ASSERT_TRUE(window->Screenshot(file).ok());
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << "not a PNG";
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    const unsigned char* red = pixels + (30 * w + 30) * 4;
    EXPECT_GT(red[0], 240);
    EXPECT_LT(red[1], 15);
    EXPECT_EQ(red[3], 255);
    stbi_image_free(pixels);
}

TEST_F(DrawnTree, AnUnwritableScreenshotIsAnError) {
    TempFolder temp;
    const auto blocker = temp.path / "file";
    { std::ofstream(blocker) << "x"; }
    auto r = window->Screenshot(blocker / "frame.png");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("frame.png"), std::string::npos) << r.error();
}

// A window keeps the steady draws in one layer texture and draws only what changed over it, on
// SDL's own renderer and on the GL one: every frame must show the same pixels as drawing the whole tree in order (a new
// window's first frame, where nothing is steady yet). The scene has a box moving under a
// half-transparent box drawn after it (which must stay over it), steady boxes before it, text,
// a turned picture, a clipped child and a radial fill.
// Whether a GL driver is mapped into this process.
bool GlDriverLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libGL") != std::string::npos || line.find("libEGL") != std::string::npos ||
            line.find("_dri.so") != std::string::npos)
            return true;
    return false;
}

struct LayeredDrawing : DrawnTree, ::testing::WithParamInterface<sdl::WindowRenderer> {
    ui::Image* moving = nullptr;
    ui::Image* changing = nullptr;
    const char* rendererName = GetParam() == sdl::WindowRenderer::Gpu ? "opengl" : "software";
    bool glBefore = false;  // a GL driver was loaded before this test's window opened

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", rendererName, 1);
        ui::CanvasScaler scaler;
        scaler.mode = ui::CanvasScaler::Mode::ConstantPixelSize;
        scaler.scaleFactor = 1;
        rt.tree.SetScaler(scaler);
        glBefore = GlDriverLoaded();
        OpenWindow();
        if (!window || window->Stats().renderer != rendererName) GTEST_SKIP() << "no " << rendererName << " renderer here";
        BuildScene();
        ui::Node* root = rt.tree.Root();
        moving = Fill(root, "Moving", 20, 20, 30, 30, kRed);
        changing = Fill(root, "Changing", 150, 150, 20, 20, kBlue);
        Fill(root, "Over", 30, 30, 60, 20, Color{1, 1, 1, 0.5f});
        ui::Image* pawn = Fill(root, "Pawn", 120, 100, 36, 48, kWhite, "GamePlay/pawn_red");
        pawn->GetNode()->SetPivot({0.5f, 0.5f});
        pawn->GetNode()->SetRotation(30);
    }
    void TearDown() override {
        window.reset();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    void OpenWindow() {
        sdl::WindowOptions o;
        o.headless = false;
        o.width = width;
        o.height = height;
        o.assetsFolder = AssetsFolder();
        o.renderer = GetParam();
        auto w = sdl::Window::Open(rt, o);
        if (w.ok()) window = std::move(*w);
    }
};

TEST_P(LayeredDrawing, ShowsTheSamePixelsAsDrawingEverythingInOrder) {
    // The moving box moves, rests long enough to join the layer (which then holds it in its new
    // place), and moves on (the layer gives its old place back).
    for (int f = 0; f < 14; ++f) {
        const float step = static_cast<float>(f < 4 ? f : f < 10 ? 3 : f - 6);
        moving->GetNode()->SetAnchoredPosition(20.0f + 6.0f * step, -20.0f - 3.0f * step);
        if (f == 3) changing->SetColor(Color{0, 1, 0, 0.5f});  // changes once, then is steady again
        window->DrawNow();
    }
    auto layered = window->ReadFrame();
    ASSERT_TRUE(layered.ok()) << layered.error();
    const sdl::RenderStats stats = window->Stats();
    EXPECT_GT(stats.fromLayer, 5) << "the steady draws came from the layer";
    EXPECT_LT(stats.fromLayer, stats.images + stats.texts) << "what moved and what lies over it were drawn live";
    EXPECT_LE(stats.layerRedraws, 6) << "the layer is drawn anew only when the steady set changes";
    EXPECT_GE(stats.layerPartRedraws, 1) << "a changed box is drawn anew in its area only";

    window.reset();
    OpenWindow();
    ASSERT_TRUE(window);
    auto inOrder = window->ReadFrame();
    ASSERT_TRUE(inOrder.ok()) << inOrder.error();
    EXPECT_EQ(window->Stats().fromLayer, 0) << "a first frame has nothing steady yet";
    ASSERT_EQ(layered->rgba.size(), inOrder->rgba.size());
    int differing = 0;
    for (size_t i = 0; i < layered->rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int{layered->rgba[i + c]} - int{inOrder->rgba[i + c]}) > 1) {
                ++differing;
                break;
            }
    EXPECT_EQ(differing, 0) << "pixels that differ from drawing in order";
    EXPECT_TRUE(Near(layered->At(80, 45), Color{1, 0.5f, 0.5f, 1}, 0.08f))
        << "the half-transparent box lies over the moved box: " << Describe(layered->At(80, 45));
}

// A window on SDL's own renderer shows its picture without a GL driver (which alone would hold
// several times the client's own memory); the GPU renderer is the GL one.
TEST_P(LayeredDrawing, OnlyTheGpuRendererLoadsAGlDriver) {
    window->DrawNow();
    window->DrawNow();
    if (GetParam() == sdl::WindowRenderer::Gpu) {
        EXPECT_TRUE(GlDriverLoaded());
        return;
    }
    if (glBefore) GTEST_SKIP() << "an earlier test in this process loaded a GL driver";
    EXPECT_FALSE(GlDriverLoaded());
}

INSTANTIATE_TEST_SUITE_P(Renderers, LayeredDrawing,
                         ::testing::Values(sdl::WindowRenderer::Software, sdl::WindowRenderer::Gpu),
                         [](const auto& info) { return info.param == sdl::WindowRenderer::Gpu ? "Gpu" : "Software"; });

struct PictureCacheUse : WindowFixture {
    ui::Image* picture = nullptr;
    void SetUp() override {
        Open();
        picture = Fill(rt.tree.Root(), "Pawn", 20, 20, 72, 96, kWhite, "GamePlay/pawn_red");
    }
    void DrawAtScale(float scale) {
        picture->GetNode()->SetLocalScale(scale);
        window->DrawNow();
    }
};

TEST_F(PictureCacheUse, ASteadySizeIsRasterisedOnceAndAnAnimationSharesBucketSizes) {
    DrawAtScale(1);
    DrawAtScale(1);
    EXPECT_EQ(window->Stats().svgRasterised, 1) << "drawn twice at one size";
    for (float scale : {1.10f, 1.12f, 1.14f, 1.16f, 1.18f}) DrawAtScale(scale);  // a scale animation
    EXPECT_EQ(window->Stats().svgRasterised, 2) << "one bucket texture for the whole animation";
    for (int i = 0; i < 3; ++i) DrawAtScale(1.18f);  // the animation's end, held
    EXPECT_EQ(window->Stats().svgRasterised, 3) << "the held size gets its own texture";
    DrawAtScale(1);
    DrawAtScale(1.18f);
    EXPECT_EQ(window->Stats().svgRasterised, 3) << "both sizes are reused";
    EXPECT_GE(window->Stats().pictureHits, 8);
}

TEST_F(PictureCacheUse, PathsFindTheirFileWithoutRegardToTheFirstSegmentsCase) {
    picture->SetSprite("Default/User/1");
    window->DrawNow();
    EXPECT_EQ(window->Stats().picturesMissing, 0);
    EXPECT_EQ(window->Stats().images, 1);
}

TEST_F(PictureCacheUse, AMissingPictureDrawsNothingAndIsReportedOnce) {
    picture->SetSprite("GamePlay/no_such_picture");
    window->DrawNow();
    window->DrawNow();
    EXPECT_EQ(window->Stats().picturesMissing, 1);
    EXPECT_EQ(window->Stats().images, 0);
    auto frame = window->ReadFrame();
    ASSERT_TRUE(frame.ok());
    EXPECT_TRUE(Near(frame->At(50, 60), kBlack));
}

}  // namespace
}  // namespace ludo::testing
