#pragma once
// LPlayerController: the seat panel the match uses. Adds to the base panel the turn marks of a
// local and an online turn, the pawn-selection timer, the computer seat's automatic dice press,
// the move of the seat's parts to a screen corner, and the return walk of a captured pawn.
// Main thread only.
#include <functional>
#include <vector>

#include "core/rules/BoardAsset.h"
#include "game/LPlayerBaseController.h"

namespace ludo {

class Cell;

class LPlayerController : public LPlayerBaseController {
public:
    static constexpr double kAutoRollDelay = 0.5;
    static constexpr double kYardDelay = 0.1;     // after the step onto the start square begins
    static constexpr double kYardSeconds = 0.35;  // the last leg into the yard

    void SetAsActive() override;
    void ResetComponent() override;
    void SetData(const LPlayerData& data) override;
    void SetTurn(int DiceNumber, int ActionTime, int RemainingTime, std::function<void()> OnTimeOut,
                 RollAction OnRollDice, bool IsAllowToRoll) override;
    void SetTurn(int DiceNumber, RollAction OnRollDice) override;
    void HideTurn() override;

    void SetAsReady(bool value) { SetIsReady(value); }
    // A pawn of the seat was armed or scaled away from its rest: the next ResetPawn has work.
    void MarkPawnsTouched() { pawnsTouched_ = true; }
    // Disarms all four pawns.
    void ResetPawn();
    // The pawn-selection clock of an online turn.
    void SetDiceTimer(int DiceNumber, bool IsNewJoiner, int ActionTime, int RemainingTime,
                      std::function<void()> OnTimeOut);
    // Sends a captured pawn home: off its square, backwards along `path` in `biteDelay` seconds,
    // then into its yard spot `yardSpot` (design units of the pawn layer).
    void BitePawn(Pawn* pawn, const std::vector<Cell*>& path, ui::Vec2 yardSpot, double biteDelay);
    // Seconds from the capture until a pawn captured at path index `position` is in its yard.
    static double BiteReturnSeconds(int position, double biteDelay);
    void SetLocalTurnAnim();
    bool IsLocalTurnShown() const;
    // The seat whose turn it is stands out: its dice panel full and a little larger; every other
    // seat's dice panel is dimmed (kIdleDiceAlpha).
    void SetDiceOnTurn(bool onTurn);
    static constexpr float kIdleDiceAlpha = 0.45f;
    static constexpr float kTurnDiceScale = 1.15f;
    // Presses the dice as a tap would (computer seats, 0.5 s after their turn starts).
    void AutoDiceRoll();
    // Moves the seat's parts to a screen corner (instant, or over 0.1 s) and takes its alignment.
    void PlaceAt(const rules::SeatAnchorData& anchor, bool instant);

private:
    void ReportRoll(int value);
    RollAction rollReport_;
    bool pawnsTouched_ = true;  // a pawn was armed or rescaled since the last ResetPawn

    void ReturnWalkStep(Pawn* pawn, std::vector<ui::Vec2> squares, size_t next, double stepSeconds, ui::Vec2 yardSpot);
};

}  // namespace ludo
