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
    for (LPlayerController* seat : GetPlayers()) {
        LWinningDataModel line;
        line.UserId = seat->UserId;
        line.Name = seat->Name;
        line.PicUrl = seat->profilePicUrl;
        line.Pos = seat->Position;
        line.Rank = seat->rank != 0 ? seat->rank : tableInfo.MaxPlayer;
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
    if (!shell->GetInternetStatus()) {
        shell->ShowToast("Please check internet connection!");
        return;
    }
    shell->OpenBrowser(shell->GetGameRuleUrl(), "Game Rules");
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
    // A local match must not wait on a seat that is gone: its turn passes at once.
    if (IsLocalGame() && HasCurrentTurn && CurrentTurn.UserId == userId && !matchOver_) {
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
