// LGameController: the computer opponent. A computer seat's dice is pressed 0.5 s after its turn
// starts; when it reports, the fixed rule chain of core/rules picks the pawn (capture, open on a
// six, win box, escape a threat, safe square, follow an opponent, most advanced), and the pawn
// moves through the same OnPawnClick as a person's tap.
#include <array>

#include "core/rules/ComputerRules.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/Pawn.h"

namespace ludo {

rules::BoardPawns LGameController::ComputerView(const LPlayerController& player) const {
    rules::BoardPawns view = rules::kEmptyBoard;
    const int color = SeatColor(player);
    if (!rules::IsValidColor(color)) return view;
    for (size_t i = 0; i < player.Pawns.size(); ++i)
        if (player.Pawns[i]) view[static_cast<size_t>(color)][i] = player.Pawns[i]->Position();
    // The opponents are the pawns in GameActivePawns; each seat's colour is read once.
    for (const LPlayerController* seat : GamePlayers) {
        if (seat == &player || !seat->IsPlayer) continue;
        const int other = SeatColor(*seat);
        if (!rules::IsValidColor(other) || other == color) continue;
        for (const Pawn* pawn : seat->Pawns)
            if (pawn && pawn->IsActiveOnBoard && rules::IsValidPawn(pawn->id))
                view[static_cast<size_t>(other)][static_cast<size_t>(pawn->id)] = pawn->Position();
    }
    return view;
}

void LGameController::PlayAIMove(LPlayerController* player, int DiceNumber) {
    if (!player || !board) return;
    IsPlayerGet6 = DiceNumber == 6;
    IsPlayerBite = false;
    const rules::ComputerChoice choice =
        rules::ChooseComputerPawn(board->topology, ComputerView(*player), SeatColor(*player), DiceNumber);
    if (choice.rule == rules::ComputerRule::None || !rules::IsValidPawn(choice.pawn)) {
        if (DiceNumber == 6) IsPlayerGet6 = false;
        ScheduleNextTurn(kNoMoveDelay);
        return;
    }
    Pawn* pawn = player->Pawns[static_cast<size_t>(choice.pawn)];
    if (!pawn) return;
    lastComputerRule_ = choice.rule;
    if (pawn->IsOnBoard()) pawn->SetDefaultScale(1, 0.1);
    OnPawnClick(pawn, DiceNumber);
}

}  // namespace ludo
