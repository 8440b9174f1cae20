// The "_Game" screen on the SDL renderer: every picture it names is found, and with autoplay the
// user's own seat plays a whole match against the computer (which otherwise waits for a tap).
#ifdef LUDO_TEST_WITH_GAME

#include "SdlTestSupport.h"
#include "apps/ludo/AutoPlay.h"
#include "game/GameScreen.h"
#include "game/HeadlessMatch.h"
#include "game/LGameController.h"

namespace ludo::testing {
namespace {

struct GameOnScreen : WindowFixture {
    std::shared_ptr<const rules::BoardAsset> board;
    std::unique_ptr<HeadlessMatch> match;

    void SetUp() override {
        width = 450;
        height = 800;
        Open();
        rt.tree.SetScaler(ui::CanvasScaler{});  // the 1080 x 1920 design fits the window
        auto loaded = LoadGameBoard(AssetsFolder().string());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        board = *loaded;
        auto shell = std::make_unique<StoredMatchShell>();
        shell->table = ComputerTable(4);
        shell->players = ComputerSeats(4, "me", /*allBots=*/false);
        shell->profile.UserId = "me";
        match = std::make_unique<HeadlessMatch>(rt, *board, std::move(shell));
    }
    void TearDown() override {
        match.reset();
        WindowFixture::TearDown();
    }
};

TEST_F(GameOnScreen, EveryPictureOfTheMatchIsFound) {
    match->Start(7);
    for (int i = 0; i < 40; ++i) {
        rt.engine.Advance(0.25);
        window->DrawNow();
    }
    const sdl::RenderStats s = window->Stats();
    EXPECT_EQ(s.picturesMissing, 0);
    EXPECT_GT(s.images, 50);
    EXPECT_GT(s.texts, 4);
}

TEST_F(GameOnScreen, AutoplayPlaysTheUsersSeatThroughAWholeMatch) {
    AutoPlay autoplay(rt.engine);
    match->Start(11);
    EXPECT_FALSE(match->RunToEnd(120)) << "without autoplay the user's turn waits for a tap";
    autoplay.SetOn(true);
    EXPECT_TRUE(match->RunToEnd(36000));
    EXPECT_GT(autoplay.Rolls(), 10);
    EXPECT_TRUE(match->Controller().IsMatchOver());
}

}  // namespace
}  // namespace ludo::testing

#endif  // LUDO_TEST_WITH_GAME
