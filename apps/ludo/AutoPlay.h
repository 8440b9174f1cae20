#pragma once
// AutoPlay: plays the user's own seat of the match on screen the way the computer plays its
// seats, for scripts ("autoplay on"). Each frame it looks at the shown match
// (LGameController::Instance): when the user's dice has waited kRollDelay for a tap it presses
// it (LPlayerController::AutoDiceRoll, the computer's own press); when the user's pawns wait
// for a choice it lets the computer's rule chain pick and move one (LGameController::PlayAIMove).
// It works from outside through the controller's public operations, so the match code carries no
// special case for it. A frame system of the engine; main thread only.
#include "platform/time/Engine.h"

namespace ludo {

class LPlayerController;

class AutoPlay final : public FrameSystem {
public:
    static constexpr double kRollDelay = 0.5;    // as the computer's seats
    static constexpr double kChoiceDelay = 0.3;  // lets the armed pawns show first

    explicit AutoPlay(Engine& engine);
    ~AutoPlay() override;

    void SetOn(bool on);
    bool IsOn() const { return on_; }
    int Rolls() const { return rolls_; }
    int Moves() const { return moves_; }

    int Order() const override { return 50; }
    void Update() override;
    bool WantsFrames() const override;

private:
    // The user's seat: the signed-in user's, else the seat marked as the device's, else the first
    // person's seat.
    static LPlayerController* OwnSeat();

    Engine& engine_;
    bool on_ = false;
    double diceReadySince_ = -1;
    double pawnsReadySince_ = -1;
    int rolls_ = 0;
    int moves_ = 0;
};

}  // namespace ludo
