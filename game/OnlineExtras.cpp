// LGameController, online match: chat, emoji, the even-odd power-up and the automatic dice roll.
// The server owns every effect (coins, dice values); the client shows the controls, keeps the
// counter of uses left and sends the user's choices.
#include "core/json/Json.h"
#include "core/text/Format.h"
#include "game/DiceController.h"
#include "game/GameShell.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/PlayerHudDialogController.h"
#include "game/SeatWidgets.h"
#include "net/LEventController.h"
#include "platform/tween/Tween.h"

namespace ludo {

namespace {
constexpr const char* kChatTitle = "Chat Setting";
constexpr const char* kChatQuestion =
    "When chat is enable, other player may be able to see your messages. Do you want to enable chat option?";
constexpr const char* kNoEmojiCoins = "insufficient coin to send emoji";
constexpr const char* kOutOfEvenOdd = "Out of Even-Odd Powerups!";
constexpr const char* kNoEvenOddCoins = "Insufficient coin to subscribe Even-Odd powerups!";
constexpr const char* kSubscribed = "Successfully subscribed!";
constexpr double kChatLookSeconds = 0.1;
// Opacity of the chat button while chat is switched off; it stays visible so the user can tap it
// to switch chat on.
constexpr float kChatOffAlpha = 0.4f;
}  // namespace

// Wires the toggles and buttons of the in-game panels to their handlers. It may run again for a
// new join: old listeners are taken off first, as otherwise one tap would play the sound and send
// the choice twice.
void LGameController::ConnectOnlineControls() {
    for (auto& [toggle, id] : toggleListeners_) toggle->onValueChanged.RemoveListener(id);
    toggleListeners_.clear();
    if (BtnEvenOdd && evenOddListener_) BtnEvenOdd->onClick.RemoveListener(evenOddListener_);
    evenOddListener_ = 0;
    // The toggle's new value is dropped, because the handlers read the toggles themselves. Each
    // listener id is kept with its toggle so that it can be removed later; a toggle that doesn't
    // exist is skipped.
    auto bind = [this](ui::Toggle* toggle, std::function<void()> fn) {
        if (!toggle) return;
        toggleListeners_.emplace_back(toggle, toggle->onValueChanged.AddListener([this, fn](bool) {
            shell->PlaySound(AUDIO::BUTTON_CLICK);
            fn();
        }));
    };
    bind(toggleEven, [this] { SetEvenOdd(); });
    bind(toggleOdd, [this] { SetEvenOdd(); });
    bind(toggleAutoDiceRoll, [this] { SetAutoDiceRoll(); });
    // Every join starts with automatic rolling off. The quiet setter is needed because the
    // listener is already attached and would send this reset to the server as if the user had
    // chosen it.
    if (toggleAutoDiceRoll) toggleAutoDiceRoll->SetIsOnWithoutNotify(false);
    if (ui::Button* ready = ReadyButton ? ReadyButton->GetNode()->GetBehaviour<ui::Button>() : nullptr) {
        if (readyListener_) ready->onClick.RemoveListener(readyListener_);
        readyListener_ = ready->onClick.AddListener([this] {
            shell->PlaySound(AUDIO::BUTTON_CLICK);
            // Asks for the opposite of the state now shown. The button itself is not changed here;
            // SetIsReady is called on it when the server's answer arrives in SetReadyStatus.
            if (LEventController* channel = LEventController::Instance()) channel->OnClickReadyButton(!ReadyButton->IsReady);
        });
    }
    if (BtnEvenOdd)
        evenOddListener_ = BtnEvenOdd->onClick.AddListener([this] {
            shell->PlaySound(AUDIO::BUTTON_CLICK);
            EnableEvenOddOption();
        });
}

// ---- chat --------------------------------------------------------------------------------------

void LGameController::OnClickChat() {
    // With chat on, the tap opens the input dialog. With chat off, it asks first, and "Yes" only
    // switches chat on and updates the button, so writing a message takes another tap.
    if (shell->GetChatStatus()) {
        const ui::Ref<LGameController> self(this);
        shell->ShowChatDialog([self](const std::string& text) {
            // The dialog can outlive the match screen, so both the match and the channel are
            // looked up when the text is sent.
            LGameController* match = self.Get();
            LEventController* channel = LEventController::Instance();
            if (match && channel) channel->SendMessage(ChatModel{match->UserProfile.UserId, text});
        });
        return;
    }
    const ui::Ref<LGameController> self(this);
    shell->ShowConfirmation(kChatTitle, kChatQuestion, "Yes", "No", [self] {
        LGameController* match = self.Get();
        if (!match) return;
        match->shell->SetChatStatus(true);
        match->SetChatButtonLook();
    });
}

void LGameController::SetChatButtonLook() {
    // The dedicated look node is preferred; without one, the button's own node is faded.
    ui::Node* look = ChatButtonLook ? ChatButtonLook : (BtnChat ? BtnChat->GetNode() : nullptr);
    if (!look) return;
    Tween::Fade(look, shell->GetChatStatus() ? 1.0f : kChatOffAlpha, kChatLookSeconds);
}

void LGameController::ShowChatMessage(const std::string& chatJson) {
    // Text that doesn't parse as a chat message is dropped without any notice.
    auto chat = json::FromJsonText<ChatModel>(chatJson);
    if (chat) ShowChatMessage(*chat);
}

// ---- emoji -------------------------------------------------------------------------------------

void LGameController::ShowEmojiDialog(LPlayerController& target) {
    // The dialog can stay open while the target's seat goes away; the choice is then ignored.
    const ui::Ref<LPlayerController> ref(&target);
    PlayerHudDialog->InitDialog(target, [this, ref](Emoji emoji, int cost) {
        LPlayerController* to = ref.Get();
        LEventController* channel = LEventController::Instance();
        if (!to || !channel) return;
        // Having exactly the cost is enough: 50 coins pay for an emoji costing 50, while 49 only
        // bring up the toast. No coins are taken off here.
        if (UserProfile.Coins < cost) {
            shell->ShowToast(kNoEmojiCoins);
            return;
        }
        channel->SendEmoji(EmojiDataModel{UserProfile.UserId, to->UserId, to->Position, emoji});
    });
}

void LGameController::SendEmoji(const std::string& emojiJson) {
    auto emoji = json::FromJsonText<EmojiDataModel>(emojiJson);
    if (emoji) SendEmoji(*emoji);
}

// Shows an emoji that has been sent, flying from the sender's panel to the receiver's; nothing
// goes to the server. The sender is found by user id, the receiver by table position with an empty
// id. If either seat or panel is missing, nothing is shown.
void LGameController::SendEmoji(const EmojiDataModel& data) {
    LPlayerController* from = GetPlayer(data.FromUserId);
    LPlayerController* to = GetPlayer("", data.ToUserPosition);
    if (!from || !to || !from->EmojiPanel || !to->EmojiPanel || !emojiItem) return;
    shell->FlyEmoji(data.emojiType, from->EmojiPanel, to->EmojiPanel);
}

// ---- even-odd power-up -------------------------------------------------------------------------

void LGameController::SetEvenOddStatus(int count) {
    // Stored before the call below, because SetActiveEvenOddPabel reads the count itself. A count
    // of 3 shows "3 Left".
    EvenOddCount = count;
    if (txtEvenOddStatus) txtEvenOddStatus->SetText(Format("{0} Left", count).value_or(""));
    SetActiveEvenOddPabel(count > 0);
}

void LGameController::SetActiveEvenOddPabel(bool value) {
    if (EvenOddCount <= 0) return;
    for (ui::Toggle* toggle : {toggleEven, toggleOdd}) {
        if (!toggle) continue;
        toggle->SetInteractable(value);
        // Not tappable any more, so switching off sends nothing (SetEvenOdd looks first).
        if (!value) toggle->SetIsOn(false);
    }
}

// Both toggles call this on a change, so it reads their states anew and sends the resulting
// choice. With neither on, the choice is ALL, which is how the user withdraws an earlier one.
// Checking only the even toggle for being tappable is enough, as SetActiveEvenOddPabel sets both
// alike.
void LGameController::SetEvenOdd() {
    if (!toggleEven || !toggleEven->Interactable()) return;
    NumberChoice choice = NumberChoice::ALL;
    if (toggleEven->IsOn())
        choice = NumberChoice::EVEN;
    else if (toggleOdd && toggleOdd->IsOn())
        choice = NumberChoice::ODD;
    if (LEventController* channel = LEventController::Instance()) channel->SetEvenOdd(choice);
}

void LGameController::EnableEvenOddOption() {
    LPlayerController* me = GetMePlayer();
    // Buying is offered only to a seated user whose counter is exactly 0; with uses left, the tap
    // does nothing beyond its sound.
    if (!me || EvenOddCount != 0) return;
    if (!me->IsCanBuyEvenOdd) {
        shell->ShowToast(kOutOfEvenOdd);
        return;
    }
    if (shell->GetUserProfile().Coins < tableInfo.EvenOddCost) {
        shell->ShowToast(kNoEvenOddCoins);
        return;
    }
    // Copied into a local so that the purchase sends the same cost the user saw in the question,
    // even if the table info changes while the dialog is open.
    const int cost = tableInfo.EvenOddCost;
    const std::string message = Format(
        "Even-Odd powerups subscription cost is {0}Coins.\nYou will get {1} chance to play!\n Do you want to subscribe?",
        cost, tableInfo.EvenOddCount).value_or("");
    shell->ShowConfirmation("Shop", message, "Subscribe", "Cancel", [cost] {
        // Only the request is sent. Coins and counter change when the server's reply reaches
        // UpdateEvenOdd.
        if (LEventController* channel = LEventController::Instance()) channel->PurchasesEvenOdd(cost);
    });
}

void LGameController::UpdateEvenOdd(const EvenOddDataModel& data, bool IsPurchases) {
    LPlayerController* seat = GetPlayer(data.UserId);
    if (!seat) return;
    // A purchase also carries the new coin total, which replaces the shown and stored amounts; the
    // cost is never subtracted locally. Other updates change only the counter.
    if (IsPurchases) {
        seat->SetIsCanBuyEvenOdd(data.IsCanBuyEO);
        seat->SetCoins(data.Coins);
        shell->SetStoredCoins(data.Coins);
        shell->ShowToast(kSubscribed);
    }
    SetEvenOddStatus(data.EOCount);
}

// ---- automatic dice roll -----------------------------------------------------------------------

void LGameController::SetAutoDiceRoll() {
    if (!toggleAutoDiceRoll) return;
    // Sends the state the toggle has now, since the listener passes no value on.
    if (LEventController* channel = LEventController::Instance()) channel->SetAutoDiceRoll(toggleAutoDiceRoll->IsOn());
}

// Shows or hides the control and its toggle. It doesn't touch whether automatic rolling is on.
void LGameController::SetActiveAutoDiceRoll(bool value) {
    if (AutoDiceRollToggle) AutoDiceRollToggle->SetActive(value);
    if (toggleAutoDiceRoll) toggleAutoDiceRoll->GetNode()->SetActive(value);
}

}  // namespace ludo
