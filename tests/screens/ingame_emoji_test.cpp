// The emoji animation: frames one every 0.02 s after 0.05 s, three times over, then the report.
#include <gtest/gtest.h>

#include <string>

#include "app/DialogBuilder.h"
#include "ingame_fixture.h"
#include "screens/game/EmojiItem.h"

namespace ludo {
namespace {

using testing::InGameTest;

class InGameEmojiTest : public InGameTest {
protected:
    void SetUp() override {
        InGameTest::SetUp();
        ui::Image* image = dialog_ui::AddImage(rt.tree.Root(), "Emoji", "", {128, 128});
        emoji = image->GetNode()->AddBehaviour<EmojiItem>();
        emoji->ImgIcon = image;
    }
    std::string Frame() const { return emoji->ImgIcon->Sprite(); }
    EmojiItem* emoji = nullptr;
    int completed = 0;
};

TEST_F(InGameEmojiTest, PlaysTwelveFramesThreeTimesOneEvery20MsAfter50MsThenReports) {
    emoji->Play(Emoji::Tea, [this] { ++completed; });
    EXPECT_EQ(Frame(), "Emoji/tea_emoji/00");
    // (seconds after Play, frame on screen): frame k of the 36 shows at 0.05 + 0.02 k.
    const std::pair<double, const char*> timeline[] = {
        {0.04, "00"}, {0.16, "05"}, {0.28, "11"}, {0.30, "00"}, {0.32, "01"}, {0.56, "01"}, {0.76, "11"}};
    double now = 0;
    for (const auto& [at, frame] : timeline) {
        Advance(at - now);
        now = at;
        EXPECT_EQ(Frame(), std::string("Emoji/tea_emoji/") + frame) << "at " << at << " s";
        EXPECT_EQ(completed, 0) << "at " << at << " s";
    }
    Advance(0.78 - now);  // the last frame's 0.02 s ends at 0.77
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(emoji->IsPlaying());
}

TEST_F(InGameEmojiTest, ATypeAbove9KeepsTheFramesLoadedAndWithoutFramesNothingPlays) {
    const auto unknown = static_cast<Emoji>(12);
    emoji->Play(unknown, [this] { ++completed; });
    EXPECT_FALSE(emoji->IsPlaying());
    Advance(1);
    EXPECT_EQ(completed, 0);

    emoji->SetEmojiSprites(Emoji::Like);
    emoji->Play(unknown, [this] { ++completed; });
    EXPECT_EQ(Frame(), "Emoji/like_emoji/00");
    Advance(1);
    EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace ludo
