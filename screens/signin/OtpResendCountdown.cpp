/*
 * Moves a message text and a resend button between waiting, counting and ready, with one coroutine
 * run by the owning panel. Restart and Clear stop the previous routine first, so two countdowns
 * never write the same label. OfferResend does not stop a routine, so a caller has to test
 * IsRunning before using it.
 */
#include "screens/signin/OtpResendCountdown.h"

#include "app/DialogBuilder.h"
#include "app/DialogHelpers.h"

namespace ludo {

namespace {

// A colour string that cannot be parsed falls back to white.
ui::Color CountdownColour(const char* hex) { return ui::Color::FromHex(hex).value_or(ui::Color::White()); }

}  // namespace

OtpResendCountdown::OtpResendCountdown(ui::Text* txtErrorMsg, ui::Button* btnResendOtp)
    : message_(txtErrorMsg), button_(btnResendOtp) {}

std::string OtpResendCountdown::CountdownLabel(int seconds) { return "Resend " + std::to_string(seconds) + "s"; }

void OtpResendCountdown::Restart(ui::Behaviour& owner, int seconds) {
    Stop(owner);
    running_ = owner.StartCoroutine(Run(seconds));
}

void OtpResendCountdown::Clear(ui::Behaviour& owner) {
    Stop(owner);
    if (ui::Text* m = message_.Get()) m->SetText("");
    if (ui::Text* label = dialog_ui::ButtonCaption(button_.Get())) {
        label->SetColor(ui::Color::White());
        label->SetText(kResendLabel);
    }
    SetButtonReady(false);
}

void OtpResendCountdown::OfferResend() {
    const ui::Color ready = CountdownColour(kReadyColour);
    if (ui::Text* label = dialog_ui::ButtonCaption(button_.Get())) {
        label->SetColor(ready);
        label->SetText(kResendLabel);
    }
    SetButtonReady(true);
}

void OtpResendCountdown::Stop(ui::Behaviour& owner) {
    owner.StopCoroutine(running_);
    running_ = {};
}

void OtpResendCountdown::SetButtonReady(bool ready) {
    ui::Button* button = button_.Get();
    if (!button) return;
    button->SetInteractable(ready);
    // The pop animation follows the clickable state, so a locked button does not react as if it
    // could be pressed.
    if (auto* pop = button->GetNode()->GetBehaviour<ButtonPopController>()) pop->SetEnabled(ready);
}

// With seconds = 3 the label reads 3, 2, 1 with a one-second wait after each, then the ready state
// follows. Zero or a negative value skips the loop and makes the button ready at once.
Routine OtpResendCountdown::Run(int seconds) {
    ui::Text* label = dialog_ui::ButtonCaption(button_.Get());
    if (ui::Text* m = message_.Get()) {
        m->SetColor(CountdownColour(kSentColour));
        m->SetText(kSentMessage);
    }
    if (label) label->SetColor(ui::Color::White());
    SetButtonReady(false);
    for (int left = seconds; left > 0; --left) {
        if (label) label->SetText(CountdownLabel(left));
        co_await Wait(1);
    }
    const ui::Color ready = CountdownColour(kReadyColour);
    // The message is fetched again through its Ref, as it may have gone during the waits.
    if (ui::Text* m = message_.Get()) m->SetColor(ready);
    if (label) label->SetColor(ready);
    SetButtonReady(true);
    if (ui::Text* m = message_.Get()) m->SetText(kNotReceivedMessage);
    if (label) label->SetText(kResendLabel);
}

}  // namespace ludo
