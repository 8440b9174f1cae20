// LGameController: which pawns may move, arming them, the square-by-square walk, arrival,
// win box, finishing and captures.
#include <algorithm>

#include "core/rules/PawnRules.h"
#include "game/BoardColor.h"
#include "game/Cell.h"
#include "game/GameShell.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/MatchObserver.h"
#include "game/Pawn.h"

namespace ludo {

namespace {
// A missing pawn keeps the yard value, so the rules see four entries whatever the seat holds.
rules::PawnPositions SeatPositions(const LPlayerController& seat) {
    rules::PawnPositions out = rules::kPawnsInYard;
    for (size_t i = 0; i < seat.Pawns.size(); ++i)
        if (seat.Pawns[i]) out[i] = seat.Pawns[i]->Position();
    return out;
}
}  // namespace

// Turns a roll into a choice: no movable pawn, a single choice, or several pawns armed for a tap.
// A local match moves on by itself in the first two cases; online, an empty result changes nothing
// here and the next step comes from the server.
void LGameController::FindMoveablePawn(LPlayerController* player, int DiceNumber) {
    if (!player) return;
    // Both flags describe this roll alone, so they are set before any branch; a capture in
    // OnMoveDone raises IsPlayerBite later.
    IsPlayerGet6 = DiceNumber == 6;
    IsPlayerBite = false;
    const rules::PawnPositions positions = SeatPositions(*player);
    const rules::MovablePawns movable = rules::FindMoveablePawns(positions, DiceNumber);
    if (movable.empty()) {
        if (IsLocalGame()) {
            if (DiceNumber == 6) IsPlayerGet6 = false;  // a six that cannot be used gives no extra turn
            ScheduleNextTurn(kNoMoveDelay);
        }
        return;
    }
    // A local match plays the single choice at once, without a tap. Online, only a pawn in the
    // yard is armed, and for one on the board nothing is sent from here.
    if (rules::IsSingleChoice(positions, movable)) {
        Pawn* pawn = player->Pawns[static_cast<size_t>(movable.First())];
        if (IsLocalGame()) {
            if (pawn->IsOnBoard()) pawn->SetDefaultScale(1, 0.1);
            OnPawnClick(pawn, DiceNumber);
        } else if (pawn->IsInYard()) {
            pawn->SetAsEnable([this, DiceNumber](Pawn* p) { OnPawnClick(p, DiceNumber); });
        }
        return;
    }
    for (int id : movable) {
        Pawn* pawn = player->Pawns[static_cast<size_t>(id)];
        if (pawn->IsOnBoard()) pawn->GetNode()->SetLocalScale(1);
        pawn->SetAsEnable([this, DiceNumber](Pawn* p) { OnPawnClick(p, DiceNumber); });
    }
}

void LGameController::OnPawnClick(Pawn* pawn, int DiceNumber) {
    if (!pawn) return;
    LPlayerController* seat = GetPlayer(pawn->UserId);
    if (!seat) return;
    // The whole seat is disarmed before the move is sent or played, so a second tap cannot use the
    // same roll again.
    ResetEnabledPawn(seat);
    if (IsOnlineGame()) {
        SendPawnClick(*pawn, DiceNumber);
        return;
    }
    // ToPos is left unset because a local move works out its target from the dice value.
    PawnClickData data;
    data.UserId = pawn->UserId;
    data.Index = pawn->id;
    data.DiceNumber = DiceNumber;
    SetMovePawnData(data);
}

void LGameController::SetMovePawnData(const PawnClickData& data) {
    LPlayerController* seat = GetPlayer(data.UserId);
    if (!seat || data.Index < 0 || data.Index > 3) return;
    Pawn* pawn = seat->Pawns[static_cast<size_t>(data.Index)];
    const std::vector<Cell*>* path = GetPath(seat->HomePosition);
    if (!pawn || !path) return;
    const int from = pawn->Position();
    // Online the server names the target; locally it is counted: 10 with a roll of 4 gives 14.
    // From the yard a 6 would give -1 + 6 = 5, but MovePawn opens the pawn on square 0 whatever
    // the target, which is why the observer is told 0.
    const int to = IsOnlineGame() ? data.ToPos : from + data.DiceNumber;
    if (observer_) observer_->OnMoveStart(*this, seat->UserId, pawn->id, from, from == -1 ? 0 : to);
    // The pawn leaves its square's list before walking and joins the list of the square it ends on
    // in OnMoveDone. Squares passed on the way never list it.
    if (from != -1 && from < static_cast<int>(path->size()) && (*path)[static_cast<size_t>(from)])
        (*path)[static_cast<size_t>(from)]->RemovePinToTile(pawn);
    // The seat's other pawns may still show an enlarged scale from arming; they ease back while
    // this one walks.
    for (Pawn* other : seat->Pawns)
        if (other && other != pawn && other->IsOnBoard() && other->IsScaleDisplaced())
            other->SetDefaultScale(other->Scale, 0.1);
    MovePawn(seat, pawn, from + 1, to, path);
}

// Walks one square per call, and each arrival calls it again through OnWalkStep. From 10 to 14 it
// is called with source 11, 12, 13 and 14; the fifth call has source 15, past the target, and ends
// the move on square 14.
void LGameController::MovePawn(LPlayerController* player, Pawn* pawn, int sourcePosition, int targetPosition,
                               const std::vector<Cell*>* path) {
    auto cellAt = [path](int index) -> Cell* {
        return index >= 0 && index < static_cast<int>(path->size()) ? (*path)[static_cast<size_t>(index)] : nullptr;
    };
    if (pawn->IsInYard()) {
        Cell* start = cellAt(0);
        if (!start) return;
        shell->PlaySound(AUDIO::OPEN_PAWN);
        // The walk state sits on the pawn so that the callback captures only two pointers.
        pawn->walk = {player, path, start, 0, 0};
        pawn->Move(start, moveDelay, false, [this, pawn] {
            const Pawn::Walk w = pawn->walk;
            pawn->SetPosition(0);
            w.square->Blink(BoardColor::Of(w.player->PlayerColor()));
            pawn->IsSafe = w.square->IsSafe();
            SortPawnOnBoard(pawn);
            OnMoveDone(w.player, pawn, w.square);
        });
        return;
    }
    if (targetPosition < sourcePosition) {
        OnMoveDone(player, pawn, cellAt(targetPosition));
        return;
    }
    Cell* next = cellAt(sourcePosition);
    if (!next) return;  // board data error: the walk stops without arrival
    pawn->walk = {player, path, next, sourcePosition, targetPosition};
    pawn->Move(next, moveDelay, true, [this, pawn] { OnWalkStep(pawn); });
}

void LGameController::OnWalkStep(Pawn* pawn) {
    // Copied because the MovePawn call below overwrites pawn->walk for the next square.
    const Pawn::Walk w = pawn->walk;
    shell->PlaySound(AUDIO::MOVE_PAWN);
    // The source is the square just reached, not the one left, so the stored position is right
    // after every step, even if the walk is stopped midway.
    pawn->SetPosition(w.source);
    w.square->Blink(BoardColor::Of(w.player->PlayerColor()));
    pawn->IsSafe = w.square->IsSafe();
    SortPawnOnBoard(pawn);
    MovePawn(w.player, pawn, w.source + 1, w.target, w.path);
}

// Settles a finished move: the pawn joins the square, win and finish are checked, captures are
// sent home, and only then does a local match schedule the next turn. Online, the finish ranking
// and the next turn are not handled here.
void LGameController::OnMoveDone(LPlayerController* player, Pawn* pawn, Cell* cell) {
    if (!player || !pawn || !cell) return;
    cell->AddPinToTile(pawn);
    if (IsLocalGame()) ManageActivePawns(pawn, false);
    SortAllPawnOnBoard();
    if (cell->Type() == CellType::WinBox) {
        shell->PlaySound(AUDIO::PAWN_AT_WIN_BOX);
        IsPlayerPawnInWinBox = true;
        pawn->IsWin = true;
        if (HomePanel* quadrant = GetHomePanel(player->HomePosition); quadrant && quadrant->WinEffect)
            quadrant->WinEffect->SetActive(true);
    } else if (cell->Type() == CellType::Star) {
        shell->PlaySound(AUDIO::SAFE_PLACE);
    }
    if (IsLocalGame()) {
        // A missing pawn counts as unfinished, so a seat needs all four pawns to be ranked. The
        // counter goes up before use: after two ranked seats the next gets 3.
        bool allFinished = true;
        for (const Pawn* p : player->Pawns)
            if (!p || !IsFinished(*p)) allFinished = false;
        if (allFinished) {
            CurrentTurn.IsWin = true;
            GameWinRank += 1;
            SetWinRank(player->UserId, GameWinRank);
            player->HideTurn();
        }
    }
    // The list is fixed before any victim is sent back, and whether it is empty also picks the
    // delay before the next turn.
    const std::vector<Pawn*> captured = cell->FindInsecurePawns(player->UserId);
    for (Pawn* victim : captured) {
        if (IsLocalGame()) ManageActivePawns(victim, true);
        IsPlayerBite = true;
        LPlayerController* owner = victim->Owner ? victim->Owner : GetPlayer(victim->UserId);
        // Reported before BitePawn starts the return, while Position() still gives the index where
        // the pawn was caught.
        if (observer_) observer_->OnCapture(*this, player->UserId, victim->UserId, victim->id, victim->Position());
        if (!owner) continue;
        // A capture must not pass unseen: a burst in the victim's colour and a buzz, on top of
        // the bite sound of the return walk; the timings stay those of the walk.
        cell->Burst(BoardColor::Of(owner->PlayerColor()));
        shell->Vibrate();
        HomePanel* home = GetHomePanel(owner->HomePosition);
        if (!home) continue;
        owner->BitePawn(victim, home->GetPath(), home->YardSpotPosition(victim->id), biteDelay);
    }
    if (IsLocalGame()) ScheduleNextTurn(captured.empty() ? kAfterMoveDelay : biteDelay);
}

// Only armed pawns are reset; an unarmed one with a leftover scale is passed over.
void LGameController::ResetEnabledPawn(LPlayerController* player) {
    if (!player) return;
    for (Pawn* pawn : player->Pawns)
        if (pawn && pawn->IsEnable) pawn->Reset();
}

void LGameController::ManageActivePawns(Pawn* pawn, bool IsRemove) {
    if (!pawn) return;
    // Every seat's pawn is one object, so the entry of the same owner and id is this pointer.
    auto it = std::find(GameActivePawns.begin(), GameActivePawns.end(), pawn);
    // The old entry is erased first, so a pawn is never listed twice and adding it again moves it
    // to the end: A, B, C with A added becomes B, C, A.
    if (it != GameActivePawns.end()) GameActivePawns.erase(it);
    if (!IsRemove) GameActivePawns.push_back(pawn);
    pawn->IsActiveOnBoard = !IsRemove;
}

namespace {
// The square's rank decides first, the rank within the square breaks ties: (3,1) comes before
// (3,2), and both before (5,0).
bool DrawsBefore(const Pawn* a, const Pawn* b) {
    if (a->SortIndexOnBoard != b->SortIndexOnBoard) return a->SortIndexOnBoard < b->SortIndexOnBoard;
    return a->SortIndexOnCell < b->SortIndexOnCell;
}
}  // namespace

void LGameController::SortAllPawnOnBoard() {
    if (SyncLoader) SyncLoader->SetActive(false);
    QueuePawnDrawingOrder();
}

// The pawn is only tested for null; the order of all pawns is queued.
void LGameController::SortPawnOnBoard(Pawn* pawn) {
    if (pawn) QueuePawnDrawingOrder();
}

void LGameController::QueuePawnDrawingOrder() {
    // Drawing order matters only to a renderer: it is applied once, before the frame is drawn.
    drawingOrderDirty_ = true;
    // Requests made while one is queued merge into it, so several steps within a frame cost one
    // sort. Without a draw hook only the dirty flag is kept.
    if (drawingOrderQueued_ || !GetEngine().HasDrawHook()) return;
    drawingOrderQueued_ = true;
    GetEngine().CallDeferred([ref = ui::Ref<LGameController>(this)] {
        if (LGameController* self = ref.Get()) {
            // Cleared before applying, so a request made from then on can queue again.
            self->drawingOrderQueued_ = false;
            self->ApplyPawnDrawingOrder();
        }
    });
}

void LGameController::ApplyPawnDrawingOrder() {
    if (!drawingOrderDirty_) return;
    drawingOrderDirty_ = false;
    std::array<Pawn*, 16> order{};
    size_t n = 0;
    for (Pawn* pawn : Pawns) {
        // Yard pawns are left out and stay below those on the board; the size check keeps the
        // fixed array from overflowing.
        if (!pawn->IsOnBoard() || n == order.size()) continue;
        // Insertion keeps equal ranks in pawn order (a stable sort without a buffer).
        size_t j = n++;
        // Only a strictly lower rank moves ahead: ranks 5, 3, 5 end as 3, 5, 5 with the first 5
        // still first.
        while (j > 0 && DrawsBefore(pawn, order[j - 1])) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = pawn;
    }
    // On-board pawns go last, in that order; only those out of place move.
    const int base = PawnLayer ? PawnLayer->ChildCount() - static_cast<int>(n) : 0;
    // With 20 children and 3 pawns on the board the base is 17, and they take slots 17, 18 and 19.
    // Each slot is compared with the layer as it stands now, since every move shifts the siblings
    // after it.
    for (size_t i = 0; i < n; ++i) {
        ui::Node* node = order[i]->GetNode();
        if (PawnLayer && node->Parent() == PawnLayer && PawnLayer->Child(base + static_cast<int>(i)) == node) continue;
        node->SetSiblingIndex(base + static_cast<int>(i));
    }
}

}  // namespace ludo
