// The chat dialog (blank texts are not sent, a sent text empties the field and closes it, quick
// phrases send their caption) and the chat bubble's real-time life.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame_fixture.h"
#include "screens/game/ChatDialogController.h"
#include "platform/ui/InputField.h"

namespace ludo {
namespace {

using testing::InGameTest;

// Builds the chat dialog under the root and records in sent what it passes to its callback, so the
// tests press widgets and then look at that list, the field and the dialog's visibility. SetUp
// lets half a second pass and makes sure the dialog is shown before a test taps it. A text is sent
// at once on the tap, while closing is checked after more time has run.
class InGameChatTest : public InGameTest {
protected:
    void SetUp() override {
        InGameTest::SetUp();
        chat = ChatDialogController::Build(rt.tree.Root());
        chat->InitDialog([this](const std::string& text) { sent.push_back(text); });
        Advance(0.5);
        ASSERT_TRUE(IsShown("ChatDialog"));
    }
    ChatDialogController* chat = nullptr;
    std::vector<std::string> sent;
};

TEST_F(InGameChatTest, AnEmptyOrBlankTextIsNotSentAndTheDialogStaysOpen) {
    for (const char* text : {"", "   ", " \t "}) {
        SCOPED_TRACE(std::string("text '") + text + "'");
        chat->inputChat->SetTextWithoutNotify(text);
        // Drops earlier sounds, so the count of 1 covers this press alone.
        audio->ClearJournal();
        ASSERT_TRUE(ui::Tap("BtnSend"));
        Advance(0.5);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(IsShown("ChatDialog"));
        EXPECT_EQ(Plays("sounds/ButtonClick.wav"), 1) << "the press still clicks";
    }
}

TEST_F(InGameChatTest, ATypedTextIsSentAsTypedEmptiesTheFieldAndClosesTheDialog) {
    ASSERT_TRUE(ui::TypeInto("inputChat", " well played "));
    ASSERT_TRUE(ui::Tap("BtnSend"));
    EXPECT_EQ(sent, std::vector<std::string>{" well played "});
    EXPECT_EQ(chat->inputChat->GetText(), "");
    Advance(0.5);
    EXPECT_FALSE(IsShown("ChatDialog"));
}

TEST_F(InGameChatTest, AQuickPhraseSendsItsCaption) {
    ASSERT_TRUE(ui::Tap("ChatItem_1"));
    EXPECT_EQ(sent, std::vector<std::string>{ChatDialogController::QuickPhrases()[1]});
    Advance(0.5);
    EXPECT_FALSE(IsShown("ChatDialog"));
}

TEST_F(InGameTest, AChatBubbleGoesAfterFourSecondsOfRealTimeEvenWhileTheGameIsPaused) {
    ChatPanelItem* bubble = ChatPanelItem::Create(rt.tree.Root(), true);
    // Turns false once the bubble's node is destroyed, which the plain pointer could not tell.
    const ui::NodeRef node(bubble->GetNode());
    bubble->ShowMessage("Nice move!");
    EXPECT_EQ(bubble->TxtMessage->Content(), "Nice move!");
    rt.engine.SetTimeScale(0);
    // 3.9 seconds is just inside the limit and 3.9 + 0.2 = 4.1 just past it; with the time scale
    // at 0, a timer on game time would never run out.
    Advance(3.9);
    EXPECT_TRUE(node);
    Advance(0.2);
    EXPECT_FALSE(node);
}

}  // namespace
}  // namespace ludo
