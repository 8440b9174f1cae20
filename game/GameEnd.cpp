// LGameController: ranks, the end of a local match, the result, leaving, emptying a seat, and
// the seat and message operations that only online matches use.
#include <algorithm>

#include "game/Cell.h"
#include "game/DiceController.h"
#include "game/GameShell.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/MatchObserver.h"
#include "game/Pawn.h"
#include "game/PlayerHudDialogController.h"

namespace ludo {

void LGameController::SetWinRank(const std::string& UserId, int Rank) {
    if (Rank == 0) return;
    LPlayerController* seat = GetPlayer(UserId);
    if (!seat) return;
    seat->SetState(PlayerState::WIN);
    seat->SetRank(Rank);
    if (HomePanel* quadrant = GetHomePanel(seat->HomePosition)) quadrant->SetRank(Rank);
    if (observer_) observer_->OnRank(*this, UserId, Rank);
}

void LGameController::EndLocalMatch() {
    if (matchOver_) return;
    matchOver_ = true;
    std::vector<LWinningDataModel> list;
    // Players still on the board take the ranks after the last one given, in seat order. With
    // every seat still taken the last one left is ranked MaxPlayer; a removed player's seat is
    // empty and takes no rank, so the ranks stay 1, 2, ... with none missing.
    int nextRank = GameWinRank;
    for (LPlayerController* seat : GetPlayers()) {
        LWinningDataModel line;
        line.UserId = seat->UserId;
        line.Name = seat->Name;
        line.PicUrl = seat->profilePicUrl;
        line.Pos = seat->Position;
        line.Rank = seat->rank != 0 ? seat->rank : ++nextRank;
        line.WinAmt = 0;
        list.push_back(std::move(line));
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Rank < b.Rank; });
    SetWinner(list);
}

void LGameController::SetWinner(const std::vector<LWinningDataModel>& WinningDataList) {
    matchOver_ = true;
    result_ = WinningDataList;
    ResetActiveTurn();
    shell->PlaySound(AUDIO::WIN_PLAYER);
    if (observer_) observer_->OnMatchEnd(*this, result_);
    shell->ShowResultDialog(result_, [this] { LeavePlayerResponse(); }, IsLocalGame());
}

void LGameController::LeavePlayerResponse() {
    if (IsOnlineGame()) {
        LeaveOnlineRoom();
        return;
    }
    shell->CollectGarbage();
    shell->LoadScreen("_Lobby");
}

void LGameController::GameRules() {
    // The rules ship with the app, so a match without a network shows them too (the server's
    // text replaces them when it is connected); there is no in-app browser page to depend on.
    shell->ShowGameRules();
}

void LGameController::EmptySeat(LPlayerController* seat) {
    if (!seat) return;
    const std::string userId = seat->UserId;
    if (HomePanel* quadrant = GetHomePanel(seat->HomePosition)) {
        if (seat->state != PlayerState::ACTIVE)
            quadrant->SetName("");
        else
            quadrant->SetAsExitPlayer();
    }
    const std::vector<Cell*>* path = GetPath(seat->HomePosition);
    seat->CancelInvoke();
    if (seat->diceController) seat->diceController->StopRoll();
    seat->SetAsDefault();
    for (Pawn* pawn : seat->Pawns) {
        if (!pawn) continue;
        pawn->StopMoving();
        pawn->CancelInvoke();
        if (pawn->IsOnBoard() && path) {
            for (Cell* cell : *path)
                if (cell && cell->Id() == pawn->CellId) cell->RemovePinToTile(pawn);
        }
        ManageActivePawns(pawn, true);
        pawn->SetAsDefault(false);
        pawn->Reset();
        pawn->GetNode()->SetActive(false);
    }
    if (!IsLocalGame() || matchOver_) return;
    // A local match with one player left is over at once; it must not wait for the next roll.
    if (ActivePlayerCount() <= 1) {
        CancelInvoke(kNextTurnCall);
        EndLocalMatch();
        return;
    }
    // A local match must not wait on a seat that is gone: its turn passes at once.
    if (HasCurrentTurn && CurrentTurn.UserId == userId) {
        CancelInvoke(kNextTurnCall);
        ResetTurnProperties();
        GetPlayerTurn();
    }
}

void LGameController::StandUpPlayerResponse(const PlayerInfoModel& data) {
    LPlayerController* seat = GetPlayer("", data.Pos);
    if (!seat) return;
    if (IsOnlineGame()) FreeSearchSlot(seat->UserId);
    EmptySeat(seat);
}

void LGameController::RemovePlayer(const std::string& UserId) {
    if (UserId.empty()) return;
    EmptySeat(GetPlayer(UserId));
}

void LGameController::OnClickPlayer(LPlayerController* player) {
    if (!player || !IsOnlineGame() || !PlayerHudDialog) return;
    ShowEmojiDialog(*player);
}

void LGameController::ShowChatMessage(const ChatModel& data) {
    if (!shell->GetChatStatus()) return;  // chat switched off: nothing from others either
    LPlayerController* seat = GetPlayer(data.UserId);
    if (!seat) return;
    if (HomePanel* quadrant = GetHomePanel(seat->HomePosition)) quadrant->SetChatMessage(data.Message);
}

}  // namespace ludo
