// LGameController: the local turn cycle: turn order, weighted dice values, turn start and the
// roll report.
#include <algorithm>

#include "game/DiceController.h"
#include "game/DiceValues.h"
#include "game/GameShell.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/MatchObserver.h"
#include "game/Pawn.h"
#include "game/SeatWidgets.h"

namespace ludo {

void LGameController::ScheduleNextTurn(double delay) {
    // Straight to the engine: the call belongs to this behaviour all the same, and the hot path
    // skips one layer of by-value name and function moves.
    GetEngine().Invoke(this, kNextTurnCall, delay, [this] { GetPlayerTurn(); });
}

bool LGameController::IsFinished(const Pawn& pawn) { return pawn.IsWin || pawn.Position() == 56; }

bool LGameController::HasPawnInPlay(const LPlayerController* seat) const {
    if (!seat) return false;
    for (const Pawn* pawn : seat->Pawns)
        if (pawn && pawn->Position() >= 0 && !IsFinished(*pawn)) return true;
    return false;
}

void LGameController::GetPlayerTurn() {
    if (matchOver_) return;
    for (LPlayerController* seat : GamePlayers)
        if (seat->IsPlayer && seat->state == PlayerState::ACTIVE) seat->HideTurn();
    // One seat left ends the match; so does none (a table seated with a single player), which
    // would otherwise look for a next turn forever.
    if (ActivePlayerCount() <= 1) {
        EndLocalMatch();
        return;
    }
    const bool extraTurn = HasCurrentTurn && (IsPlayerGet6 || IsPlayerBite || IsPlayerPawnInWinBox) &&
                           !CurrentTurn.IsWin && Player6Count < Player6MaxLimit;
    if (extraTurn) {
        IsPlayerPawnInWinBox = false;
        IsPlayerBite = false;
    } else {
        std::optional<LTurnModel> next = ManageTurnList(HasCurrentTurn ? &CurrentTurn : nullptr);
        if (!next) {
            EndLocalMatch();
            return;
        }
        CurrentTurn = std::move(*next);
        HasCurrentTurn = true;
        Player6Count = 0;
        IsPlayerGet6 = false;
        IsPlayerBite = false;
        IsPlayerPawnInWinBox = false;
        CurrentTurnPos = CurrentTurn.Pos;
    }
    CurrentTurn.DiceNumber = GetDiceValue(CurrentTurn.UserId);
    SetPlayerTurn(CurrentTurn);
}

std::vector<LTurnModel> LGameController::GetDefaultTurnList() const {
    std::vector<LTurnModel> list;
    for (LPlayerController* seat : GetPlayers()) {
        LTurnModel entry;
        entry.UserId = seat->UserId;
        entry.Pos = seat->Position;
        list.push_back(std::move(entry));
    }
    return list;
}

std::optional<LTurnModel> LGameController::ManageTurnList(const LTurnModel* lastTurn) {
    if (!lastTurn) {
        turnPlayerList = GetDefaultTurnList();
        if (turnPlayerList.empty()) return std::nullopt;
        return turnPlayerList.front();
    }
    const LTurnModel& last = *lastTurn;
    const bool lastIsWin = last.IsWin;  // read before the list moves (`last` may be one of its entries)
    const int lastDice = last.DiceNumber;
    auto it = std::find_if(turnPlayerList.begin(), turnPlayerList.end(),
                           [&](const LTurnModel& t) { return SameId(t.UserId, last.UserId); });
    if (it != turnPlayerList.end()) {
        // To the end of the order, by moves (a rotation by swaps costs three times as much).
        LTurnModel moved = std::move(*it);
        for (auto next = it + 1; next != turnPlayerList.end(); ++it, ++next) *it = std::move(*next);
        moved.IsWin = lastIsWin;  // the fields a turn changes on its entry
        moved.DiceNumber = lastDice;
        turnPlayerList.back() = std::move(moved);
    } else {
        turnPlayerList.push_back(last);
    }
    for (const LTurnModel& entry : turnPlayerList) {
        if (entry.IsWin) continue;
        // A player whose seat was emptied during the match is skipped like a finished one.
        const LPlayerController* seat = GetPlayer(entry.UserId);
        if (!seat || !seat->IsPlayer || seat->state != PlayerState::ACTIVE) continue;
        return entry;
    }
    return std::nullopt;
}

int LGameController::GetDiceValue(const std::string& UserId) {
    auto it = std::find_if(TurnSixCountList.begin(), TurnSixCountList.end(),
                           [&](const DiceInfoData& d) { return SameId(d.UserId, UserId); });
    const bool inPlay = HasPawnInPlay(GetPlayer(UserId));
    if (it != TurnSixCountList.end()) return DrawDiceValue(*it, inPlay, *random_);
    // A player's first value: the new history joins the list after the draw.
    DiceInfoData info;
    info.UserId = UserId;
    const int value = DrawDiceValue(info, inPlay, *random_);
    TurnSixCountList.push_back(std::move(info));
    return value;
}

void LGameController::ResetActiveTurn() {
    for (LPlayerController* seat : GamePlayers) {
        if (!seat->IsPlayer) continue;
        seat->HideTurn();
        seat->ResetPawn();
    }
    for (HomePanel* panel : homePanels) panel->SetBlink(false);
}

void LGameController::ResetTurnProperties() {
    Player6Count = 0;
    IsPlayerGet6 = false;
    IsPlayerBite = false;
    IsPlayerPawnInWinBox = false;
}

void LGameController::SetPlayerTurn(const LTurnModel& data) {
    if (IsOnlineGame()) {
        SetOnlinePlayerTurn(data);
        return;
    }
    if (BtnMenu) BtnMenu->GetNode()->SetActive(true);
    if (SearchingPanel && SearchingPanel->ActiveSelf()) SearchingPanel->SetActive(false);
    ResetActiveTurn();
    LPlayerController* seat = GetPlayer(data.UserId, data.Pos);
    for (LPlayerController* other : GamePlayers)
        if (other != seat && other->IsPlayer && other->state == PlayerState::ACTIVE && other->diceController)
            other->diceController->Reset(false);
    if (!seat) return;
    if (HomePanel* quadrant = GetHomePanel(seat->HomePosition)) quadrant->SetBlink(true);
    if (observer_) observer_->OnTurnStart(*this, data);
    shell->PlaySound(AUDIO::TURN);
    seat->SetTurn(data.DiceNumber, [this](const DiceRollData& roll) { OnPlayerDiceRolled(roll); });
}

void LGameController::OnPlayerDiceRolled(const DiceRollData& data) {
    if (YourTurn) YourTurn->SetActive(false);
    LPlayerController* seat = GetPlayer(data.UserId, data.Pos);
    if (!seat) return;
    if (observer_) observer_->OnDiceRolled(*this, data);
    if (IsOnlineGame()) {
        OnOnlineDiceRolled(*seat, data);
        return;
    }
    if (data.DiceNumber == 6) {
        ++Player6Count;
    } else {
        Player6Count = 0;
        IsPlayerGet6 = false;
        IsPlayerBite = false;
        IsPlayerPawnInWinBox = false;
    }
    if (Player6Count >= Player6MaxLimit) {
        // The third six in a row is not played; the extra-turn test then passes the turn.
        ScheduleNextTurn(kNoMoveDelay);
        return;
    }
    if (seat->IsBot)
        PlayAIMove(seat, data.DiceNumber);
    else
        FindMoveablePawn(seat, data.DiceNumber);
}

}  // namespace ludo
