// LGameController, online match: the server's turns, the user's roll and pawn choice, rolls the
// server reports, the pawn-selection clock and the resynchronisation of the board. The server
// decides every value and move; the client animates them and arms the user's pawns.
#include <algorithm>

#include "game/Cell.h"
#include "game/DiceController.h"
#include "game/GameShell.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/MatchObserver.h"
#include "game/Pawn.h"
#include "game/SeatWidgets.h"
#include "net/LEventController.h"
#include "platform/time/Log.h"

namespace ludo {

// Two kinds of report arrive here. Without SetTimer only a dice value changes and the running turn
// goes on. With it, the old turn is torn down first, the report is stored as CurrentTurn, and the
// seat's clock is started last, so the observer and the widgets already see the new turn.
void LGameController::SetOnlinePlayerTurn(const LTurnModel& data) {
    if (BtnMenu) BtnMenu->GetNode()->SetActive(true);
    if (shell->IsSearchingPanelShown()) shell->HideSearchingPanel();
    LPlayerController* seat = GetPlayer(data.UserId, data.Pos);
    if (!data.SetTimer) {
        // Only the value the seat's dice will show changes (an even-odd choice, for one).
        if (seat && seat->diceController) seat->diceController->SetDiceNumber(data.DiceNumber);
        // The stored turn takes the new value only if it belongs to the same user, so a report
        // about another seat's dice cannot alter it.
        if (HasCurrentTurn && SameId(CurrentTurn.UserId, data.UserId)) CurrentTurn.DiceNumber = data.DiceNumber;
        return;
    }
    // This and the dice reset below run before the seat is checked, so a report whose seat is not
    // found still goes through them but stores no new turn.
    ResetActiveTurn();
    for (LPlayerController* other : GamePlayers)
        if (other != seat && other->IsPlayer && other->state == PlayerState::ACTIVE && other->diceController)
            other->diceController->Reset(false);
    if (!seat) return;
    CurrentTurn = data;
    HasCurrentTurn = true;
    CurrentTurnPos = data.Pos;
    // Cleared for each new turn so that OnDiceRollResponse accepts a reported roll for the user's
    // seat; the first roll handled sets it again.
    ownRollHandled_ = false;
    if (HomePanel* quadrant = GetHomePanel(seat->HomePosition)) quadrant->SetBlink(true);
    if (observer_) observer_->OnTurnStart(*this, data);
    SetActiveEvenOddPabel(true);
    if (seat->IsMine) {
        shell->Vibrate();
        shell->PlaySound(AUDIO::TURN);
        if (YourTurn) YourTurn->SetActive(true);
    } else {
        // CountSix makes the same call when a run of sixes ends. Leaving it out on the user's own
        // turn lets Player6Count carry over into the extra turn a six brings.
        ResetTurnProperties();
    }
    // The report carries the turn's value as the dice shows it (a later preset may have changed it).
    seat->SetTurn(data.DiceNumber, data.TableActionTime, data.ActionTime, nullptr,
                  [this](const DiceRollData& roll) {
                      // The roll is handled locally before its number is sent; with no channel the
                      // local part still happens.
                      OnPlayerDiceRolled(roll);
                      if (LEventController* channel = LEventController::Instance()) channel->OnDiceRoll(roll.DiceNumber);
                  },
                  true);
    // With automatic rolling the server rolls: the user's dice is not tappable and the roll
    // arrives as ON_DICE_ROLL_RESPONSE.
    if (seat->IsMine && toggleAutoDiceRoll && toggleAutoDiceRoll->IsOn() && seat->diceController)
        if (auto* button = seat->diceController->GetNode()->GetBehaviour<ui::Button>()) button->SetInteractable(false);
}

// Returns false when this roll completes the run of sixes, and the callers then arm no pawn. With
// a limit of 3, two sixes count 1 and 2 and return true; the next makes 3, drops the run and
// returns false. Any other number ends the run and returns true.
bool LGameController::CountSix(int DiceNumber) {
    if (DiceNumber == 6) {
        ++Player6Count;
    } else {
        ResetTurnProperties();
    }
    if (Player6Count >= Player6MaxLimit) {
        ResetTurnProperties();  // the server passes the turn after a third six
        return false;
    }
    return true;
}

// Another seat's roll is only animated, with an empty callback, because the server reports that
// seat's move. For the user's seat no animation is started here; the value goes straight to the
// six count and to arming.
void LGameController::OnOnlineDiceRolled(LPlayerController& seat, const DiceRollData& data) {
    if (!seat.IsMine) {
        for (LPlayerController* s : GamePlayers)
            if (s->diceController) s->diceController->StopRoll();
        if (seat.diceController) seat.diceController->Roll(data.DiceNumber, [](int) {});
        return;
    }
    SetActiveEvenOddPabel(false);
    // Set before the count, so the server's echo is dropped even when a final six arms nothing.
    // Otherwise the echo would count the same six twice.
    ownRollHandled_ = true;
    if (CountSix(data.DiceNumber)) FindMoveablePawn(&seat, data.DiceNumber);
}

void LGameController::OnDiceRollResponse(const DiceRollData& data) {
    if (YourTurn) YourTurn->SetActive(false);
    LPlayerController* seat = GetPlayer(data.UserId, data.Pos);
    if (!seat) return;
    // The user's own tapped roll was already played and armed; an echo of it changes nothing.
    if (seat->IsMine && ownRollHandled_) return;
    for (LPlayerController* s : GamePlayers)
        if (s->diceController) s->diceController->StopRoll();
    if (!seat->diceController) return;
    if (seat->handIcon) seat->handIcon->SetActive(false);
    // The value comes back after the animation, so the seat is held through a Ref and fetched
    // again in the callback; if it is gone by then, the value is dropped.
    const ui::Ref<LPlayerController> ref(seat);
    seat->diceController->Roll(data.DiceNumber, [this, ref](int value) {
        LPlayerController* s = ref.Get();
        if (!s || !s->IsMine) return;
        SetActiveEvenOddPabel(false);
        ownRollHandled_ = true;
        if (CountSix(value)) FindMoveablePawn(s, value);
    });
}

void LGameController::SendPawnClick(const Pawn& pawn, int DiceNumber) {
    if (LEventController* channel = LEventController::Instance()) channel->OnPawnClick(pawn.id, DiceNumber);
}

void LGameController::SetPlayerDiceTimer(const PawnSelectenTimeDataModel& data) {
    LPlayerController* seat = GetPlayer(data.UserId, data.Pos);
    if (!seat) return;
    if (seat->IsMine) SetActiveEvenOddPabel(false);
    if (HomePanel* quadrant = GetHomePanel(seat->HomePosition)) quadrant->SetBlink(true);
    const ui::Ref<LPlayerController> ref(seat);
    // When the selection clock calls back, the seat's armed pawns are disarmed, so a late tap
    // sends nothing.
    seat->SetDiceTimer(data.DiceNumber, data.IsJoiner, data.TableActionTime, data.ActionTime, [this, ref] {
        if (LPlayerController* s = ref.Get()) ResetEnabledPawn(s);
    });
    // No roll handler runs on this path, so the pawns are armed directly from the reported value,
    // and the count of sixes stays as it was.
    if (data.IsJoiner && seat->IsMine) FindMoveablePawn(seat, data.DiceNumber);
}

void LGameController::SyncGameData(const std::vector<SyncGameDataModel>& list) {
    LogLine("match: resynchronised " + std::to_string(list.size()) + " seats");
    if (SyncLoader) SyncLoader->SetActive(true);
    // Every panel is reset before the first pawn is placed, not seat by seat, so that no reset
    // follows a pin already added. An empty list leaves the paths alone.
    if (!list.empty())
        for (HomePanel* panel : homePanels) panel->ResetPath();
    bool placed = false;
    for (const SyncGameDataModel& record : list) {
        LPlayerController* seat = GetPlayer(record.UserId);
        if (seat) {
            HomePanel* quadrant = GetHomePanel(seat->HomePosition);
            std::vector<LPawnDataModel> pawns = record.PawnData;
            // Sorts a copy, as the record is const. Positions 12, -1, 5 are handled as -1, 5, 12,
            // and equal positions keep the record's order.
            std::stable_sort(pawns.begin(), pawns.end(),
                             [](const auto& a, const auto& b) { return a.Position < b.Position; });
            for (const LPawnDataModel& p : pawns) {
                if (p.Index < 0 || p.Index > 3 || !quadrant) continue;
                Pawn* pawn = seat->Pawns[static_cast<size_t>(p.Index)];
                if (!pawn) continue;
                // An arrival still scheduled would fire after the sync and overwrite the square
                // set below.
                pawn->StopMoving();
                pawn->UserId = seat->UserId;
                pawn->Owner = seat;
                pawn->GetNode()->SetActive(true);
                const std::vector<Cell*>& path = quadrant->GetPath();
                // A position of -1, one past the end of the path or a missing square puts the pawn
                // back on its yard spot.
                if (p.Position < 0 || p.Position >= static_cast<int>(path.size()) || !path[static_cast<size_t>(p.Position)]) {
                    pawn->PlaceAt(quadrant->YardSpotPosition(p.Index));
                    pawn->SetAsDefault(false);
                    continue;
                }
                Cell* cell = path[static_cast<size_t>(p.Position)];
                // Reset disarms the pawn, which SetAsDefault alone does not do fully. SetAsDefault
                // then stops the scaling Reset may have started and sets position -1, so the real
                // position and square have to be written after both.
                pawn->Reset();
                pawn->SetAsDefault(false);
                pawn->PlaceAt(cell->DesignPosition());
                pawn->SetPosition(p.Position);
                pawn->IsWin = p.Position == TotalPosition;
                pawn->CellId = cell->Id();
                pawn->SortIndexOnBoard = cell->SortIndex();
                pawn->IsSafe = cell->IsSafe();
                cell->AddPinToTile(pawn);
                placed = true;
            }
        }
        if (placed) {
            // The drawing order is sorted a moment later, which also takes the sync loader down.
            Invoke("SortPawns", 0.5, [this] { SortAllPawnOnBoard(); });
        } else if (SyncLoader) {
            SyncLoader->SetActive(false);
        }
    }
}

}  // namespace ludo
