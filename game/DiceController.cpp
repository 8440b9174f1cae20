/*
 * Turns a press into one reported value, either at once or after a timed roll. Init arms the dice,
 * Press or PressRolled settles the value, and a roll ends in the last branch of RollStep, which
 * shows the face and calls the report. The value and the report wait in members while a roll runs,
 * and each delayed step uses the same call name, so StopRoll can drop the whole roll.
 */
#include "game/DiceController.h"

#include "game/GameRandom.h"
#include "game/GameShell.h"
#include "game/Motion.h"

namespace ludo {

namespace {
constexpr const char* kRollCall = "DiceRoll";
}

void DiceController::Awake() {
    button_ = GetNode()->GetBehaviour<ui::Button>();
    if (!image) image = GetNode()->GetBehaviour<ui::Image>();
    if (button_) {
        button_->SetInteractable(false);
        button_->onClick.AddListener([this] { Press(); });
    }
}

void DiceController::SetTappable(bool on) {
    if (button_) button_->SetInteractable(on);
}

bool DiceController::IsTappable() const { return button_ && button_->Interactable(); }

// A computer seat's dice takes no taps, yet Press still works on it, because Press checks only
// rolling_ and IsAllowToRoll.
void DiceController::Init(int number, ReportAction report, bool IsBotPlayer, bool allow) {
    diceNumber = number;
    OnClickDice = std::move(report);
    IsAllowToRoll = allow;
    SetTappable(!IsBotPlayer);
}

void DiceController::Press() {
    if (rolling_) return;
    if (!IsAllowToRoll) {
        SetTappable(false);
        if (OnClickDice) {
            // A copy is called because the report may arm the dice again through Init, which would
            // replace OnClickDice while it is still running.
            ReportAction report = OnClickDice;
            report(diceNumber);
        }
        return;
    }
    int value = diceNumber;
    // Without a preset value one of the six Numbers is drawn; with no random source the index is
    // 0, the first entry.
    if (value == 0) value = Numbers[static_cast<size_t>(random ? random->Range(0, 6) : 0)];
    Roll(value, OnClickDice);
}

void DiceController::PressRolled() {
    if (rolling_) return;
    if (!IsAllowToRoll) {
        Press();
        return;
    }
    int value = diceNumber;
    if (value == 0) value = Numbers[static_cast<size_t>(random ? random->Range(0, 6) : 0)];
    if (shell) shell->PlaySound(AUDIO::DICE_ROLL);
    SetTappable(false);
    rolling_ = true;
    rollValue_ = value;
    pendingReport_ = OnClickDice;
    // Starting at kRollSteps goes straight to the end branch, so the report is called before this
    // method returns.
    RollStep(kRollSteps);
}

double DiceController::RollSeconds() const { return static_cast<double>(kRollSteps) * kFrameSeconds; }

void DiceController::Roll(int DiceNumber, ReportAction OnDiceRolled) {
    if (shell) shell->PlaySound(AUDIO::DICE_ROLL);
    SetTappable(false);
    if (rolling_) StopRoll();  // a new roll replaces one in progress
    rolling_ = true;
    rollValue_ = DiceNumber;
    pendingReport_ = std::move(OnDiceRolled);
    rollScale_ = 1;
    rollDirection_ = 1;
    face_ = 0;
    if (Motion::Animated()) {
        RollStep(0);
        return;
    }
    // Nobody sees the rolling faces: keep the roll's length, skip its pictures.
    GetEngine().Invoke(this, kRollCall, RollSeconds(), [this] { RollStep(kRollSteps); });
}

void DiceController::RollStep(int frame) {
    if (frame < kRollSteps) {
        if (image && !rollingSprites.empty())
            image->SetSprite(rollingSprites[static_cast<size_t>(frame) % rollingSprites.size()]);
        rollScale_ += kScaleStep * rollDirection_;
        if (rollScale_ > 1.5f) rollDirection_ = -1;
        if (rollScale_ <= 1.0f) rollDirection_ = 1;
        Motion::ScaleTo(GetNode(), rollScale_, kFrameSeconds);
        Invoke(kRollCall, kFrameSeconds, [this, frame] { RollStep(frame + 1); });
        return;
    }
    rolling_ = false;
    GetNode()->SetLocalScale(1);
    ShowFace(rollValue_);
    // The roll is closed and the report moved out before the call, so a report that starts a new
    // roll does not lose that roll's pending action.
    ReportAction report = std::move(pendingReport_);
    pendingReport_ = nullptr;
    if (report) report(rollValue_);
}

void DiceController::Reset(bool IsDefaultImage) {
    // An idle dice without a value has nothing to clear, so it keeps the face it shows.
    if (!IsDefaultImage && diceNumber == 0 && !IsTappable()) return;
    diceNumber = 0;
    SetTappable(false);
    if (IsDefaultImage) ShowFace(0);
}

void DiceController::SetDiceSprite(int n) {
    Reset(true);
    ShowFace(n);
}

void DiceController::StopRoll() {
    CancelInvoke(kRollCall);
    rolling_ = false;
    pendingReport_ = nullptr;
    GetNode()->SetLocalScale(1);
}

void DiceController::ShowFace(int value) {
    face_ = value;
    if (image && value >= 0 && value < static_cast<int>(normalSprites.size()))
        image->SetSprite(normalSprites[static_cast<size_t>(value)]);
}

}  // namespace ludo
