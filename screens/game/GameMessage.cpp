/*
 * Shows the match's short messages in two panels of one bar: passing toasts, which are handed to a
 * ToastController, and a waiting message run here with an optional countdown. countdown_ is the
 * state the waiting methods share; showing and hiding both stop it first, so at most one coroutine
 * writes the text. A toast takes the waiting panel down, but a waiting message leaves a toast
 * alone.
 */
#include "screens/game/GameMessage.h"

#include "app/ToastController.h"
#include "screens/game/InGameWidgets.h"

namespace ludo {

GameMessage* GameMessage::Build(ui::Node* bar) {
    ui::Image* panel = dialog_ui::AddImage(bar, "Toast", dialog_ui::kToastBackground, {980, 130});
    ui::Node* toast = panel->GetNode();
    panel->SetRaycastTarget(false);
    // Touches pass through the toast and its children to the board.
    toast->AddBehaviour<ui::CanvasGroup>()->SetBlocksRaycasts(false);
    ui::Text* text = dialog_ui::AddText(toast, "TxtToast", "", 40, {900, 100}, {}, dialog_ui::kTitleColour);
    text->SetBestFit(true, 24, 40);
    toast->SetActive(false);

    ui::Image* waiting = dialog_ui::AddImage(bar, "GameWaitingToastPanel", dialog_ui::kToastBackground, {980, 150});
    waiting->SetRaycastTarget(false);
    ui::Text* waitingText =
        dialog_ui::AddText(waiting->GetNode(), "TxtWaitingMessage", "", 42, {900, 120}, {}, ingame::kGold);
    waitingText->SetBestFit(true, 24, 42);
    waitingText->SetBold(true);
    waiting->GetNode()->SetActive(false);

    auto* toasts = bar->AddBehaviour<ToastController>(toast);
    auto* message = bar->AddBehaviour<GameMessage>(toasts);
    message->Toast = toast;
    message->GameWaitingToastPanel = waiting->GetNode();
    message->TxtWaitingMessage = waitingText;
    return message;
}

void GameMessage::ShowToast(std::string_view Message, bool IsAutoHide) {
    // Comes first, so with toasts disabled a waiting message also stays up.
    if (!IsEnableGameToast) return;
    if (IsWaitingShown()) HideGameWaitingToast();
    if (toast_) toast_->ShowToast(Message, IsAutoHide);
}

void GameMessage::ShowGameWaitingToast(std::string_view Message, int WaitSeconds) {
    if (countdown_) StopCoroutine(countdown_);
    countdown_ = {};
    if (GameWaitingToastPanel) {
        GameWaitingToastPanel->SetActive(true);
        // Drawn last, and so above a toast in the same bar.
        GameWaitingToastPanel->SetAsLastSibling();
    }
    if (TxtWaitingMessage) TxtWaitingMessage->SetText(std::string(Message));
    // With 0 or less the message stands without a number until it is hidden or replaced.
    if (WaitSeconds > 0) countdown_ = StartCoroutine(Countdown(std::string(Message), WaitSeconds));
}

// Takes its own string, since the coroutine outlives the caller's string_view.
Routine GameMessage::Countdown(std::string message, int seconds) {
    for (int left = seconds; left >= 0; --left) {
        ingame::PlaySound(AUDIO::CLOCK_TICK);
        if (TxtWaitingMessage) TxtWaitingMessage->SetText(message + " " + std::to_string(left));
        // No wait follows 0: for 3 seconds the text shows 3, 2, 1, 0 at 0, 1, 2 and 3 s, then the
        // routine ends.
        if (left > 0) co_await Wait(1);
    }
}

void GameMessage::HideGameWaitingToast() {
    if (countdown_) StopCoroutine(countdown_);
    countdown_ = {};
    if (GameWaitingToastPanel) GameWaitingToastPanel->SetActive(false);
}

bool GameMessage::IsWaitingShown() const { return GameWaitingToastPanel && GameWaitingToastPanel->ActiveSelf(); }

const std::vector<ui::NodeRef>& GameMessage::ToastObjectList() const {
    // Static, so the returned reference stays valid when there is no toast controller.
    static const std::vector<ui::NodeRef> none;
    return toast_ ? toast_->ToastObjectList() : none;
}

}  // namespace ludo
