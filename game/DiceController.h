#pragma once
// DiceController: the dice of one seat. Armed with a preset value (0 = none) and a report
// action; a tap or the computer's automatic press rolls it: the rolling pictures play in turn,
// one every 0.01 s, while the scale swells past 1.5 and back (1/13 a picture), then the face of
// the value shows and the value is reported. One pass through the eight pictures (80 ms) is too
// short to see as a roll, so the pictures cycle for kRollSteps (two swells; 0.28 s, and about
// 0.45 s on a 60 Hz screen, where each picture lasts a frame). The roll's
// end is a scheduled call, so its length is exact in virtual time. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class GameRandom;
class GameShell;

class DiceController : public ui::Behaviour {
public:
    using ReportAction = std::function<void(int)>;

    int diceNumber = 0;  // preset value, 0 = none
    std::array<int, 6> Numbers = {1, 2, 3, 4, 5, 6};
    bool IsAllowToRoll = true;
    std::vector<std::string> normalSprites;   // index = value, 0 = blank
    std::vector<std::string> rollingSprites;
    ReportAction OnClickDice;
    ui::Image* image = nullptr;
    GameShell* shell = nullptr;    // sounds (non-owning; may be null)
    GameRandom* random = nullptr;  // draws for a dice without a preset value (non-owning)

    static constexpr double kFrameSeconds = 0.01;
    static constexpr float kScaleStep = 1.0f / 13.0f;
    static constexpr int kRollSteps = 28;

    void Init(int diceNumber, ReportAction OnClickDice, bool IsBotPlayer, bool IsAllowToRoll);
    // What a tap does (also the computer seat's automatic press).
    void Press();
    // A press made RollSeconds() ago whose roll nobody saw: the value is reported now. Used for a
    // computer seat when no renderer draws, so the press and the report are one scheduled call
    // and the report keeps its exact time.
    void PressRolled();
    // The roll animation to `DiceNumber`, then `OnDiceRolled(DiceNumber)`.
    void Roll(int DiceNumber, ReportAction OnDiceRolled);
    // Value 0, not tappable; with IsDefaultImage the blank face.
    void Reset(bool IsDefaultImage);
    void SetDiceSprite(int n);
    void SetDiceNumber(int n) { diceNumber = n; }
    // Stops a roll in progress (its report does not come).
    void StopRoll();
    bool IsRolling() const { return rolling_; }
    bool IsTappable() const;
    // Seconds from a press to the report.
    double RollSeconds() const;
    // The face value shown (0 = blank or rolling).
    int Face() const { return face_; }

protected:
    void Awake() override;

private:
    void ShowFace(int value);
    void RollStep(int frame);
    void SetTappable(bool on);

    ui::Button* button_ = nullptr;
    ReportAction pendingReport_;
    int rollValue_ = 0;
    int face_ = 0;
    float rollScale_ = 1;
    float rollDirection_ = 1;
    bool rolling_ = false;
};

}  // namespace ludo
