/*
 * Plays the user's turn through two separate waits, one for the dice and one for the pawns. Update
 * finds the seat through OwnSeat, starts a wait when its condition first holds, acts once the
 * delay has passed and drops the wait when the condition fails. The constructor attaches the
 * object to the engine and the destructor detaches it, so the engine must outlive it.
 */
#include "apps/ludo/AutoPlay.h"

#if HAVE_LUDO_GAME

#include "game/DiceController.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/Pawn.h"

namespace ludo {

AutoPlay::AutoPlay(Engine& engine) : engine_(engine) { engine_.AttachSystem(this); }
AutoPlay::~AutoPlay() { engine_.DetachSystem(this); }

void AutoPlay::SetOn(bool on) {
    on_ = on;
    // -1 means no wait is running, so switching on again starts both delays afresh.
    diceReadySince_ = pawnsReadySince_ = -1;
}

bool AutoPlay::WantsFrames() const { return on_ && LGameController::Instance != nullptr; }

LPlayerController* AutoPlay::OwnSeat() {
    LGameController* game = LGameController::Instance;
    if (!game) return nullptr;
    if (LPlayerController* me = game->GetMePlayer()) return me;
    for (LPlayerController* seat : game->GetAllPlayers())
        if (seat && seat->IsPlayer && seat->IsMine) return seat;
    for (LPlayerController* seat : game->GetAllPlayers())
        if (seat && seat->IsPlayer && !seat->IsBot) return seat;
    return nullptr;
}

void AutoPlay::Update() {
    LGameController* game = LGameController::Instance;
    if (!on_ || !game || game->IsMatchOver()) return;
    LPlayerController* me = OwnSeat();
    if (!me || me->state != PlayerState::ACTIVE) return;
    const double now = engine_.Time().time;

    DiceController* dice = me->diceController;
    if (dice && dice->IsTappable() && !dice->IsRolling()) {
        if (diceReadySince_ < 0) diceReadySince_ = now;
        // A dice first seen ready at 10.0 is pressed on the first frame at or after 10.5.
        if (now - diceReadySince_ >= kRollDelay) {
            diceReadySince_ = -1;
            ++rolls_;
            me->AutoDiceRoll();
        }
    } else {
        diceReadySince_ = -1;
    }

    bool choosing = false;
    for (const Pawn* pawn : me->Pawns) choosing = choosing || (pawn && pawn->IsEnable);
    if (choosing && dice && dice->Face() > 0) {
        if (pawnsReadySince_ < 0) pawnsReadySince_ = now;
        if (now - pawnsReadySince_ >= kChoiceDelay) {
            pawnsReadySince_ = -1;
            ++moves_;
            game->PlayAIMove(me, dice->Face());
        }
    } else {
        pawnsReadySince_ = -1;
    }
}

}  // namespace ludo

#endif  // HAVE_LUDO_GAME
