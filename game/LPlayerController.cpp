/*
 * Runs a seat's turn on screen: it raises the turn marks, arms the dice, passes the rolled value
 * to the match and walks a captured pawn home. A local turn pulses the highlight and schedules the
 * roll itself for a computer seat; an online turn shows a timed ring and arms the dice only on the
 * user's own seat. The dice's value comes back through ReportRoll, which calls the action stored
 * by the last SetTurn. HideTurn and ResetPawn skip their work unless turnMarksShown_ or
 * pawnsTouched_ is set, so code that raises a mark or arms a pawn must set the matching flag.
 */
#include "game/LPlayerController.h"

#include "game/ActionTimeController.h"
#include "game/BoardColor.h"
#include "game/Cell.h"
#include "game/DiceController.h"
#include "game/GameShell.h"
#include "game/Motion.h"
#include "game/Pawn.h"
#include "game/SeatWidgets.h"

namespace ludo {

namespace {
constexpr const char* kAutoRollCall = "AutoRoll";
constexpr const char* kBiteCall = "PawnBite";

ui::Vec2 AnchorPoint(const rules::BoardPoint& p) { return BoardUnits::ToDesign(p.x, p.y); }

void MoveNode(ui::Node* node, ui::Vec2 to, bool instant) {
    if (!node) return;
    if (instant)
        node->SetAnchoredPosition(to);
    else
        Motion::MoveTo(node, to, 0.1);
}
}  // namespace

void LPlayerController::SetAsActive() {
    LPlayerBaseController::SetAsActive();
    ResetComponent();
}

void LPlayerController::SetDiceOnTurn(bool onTurn) {
    if (!DicePanel) return;
    if (auto* group = DicePanel->GetBehaviour<ui::CanvasGroup>()) group->SetAlpha(onTurn ? 1.0f : kIdleDiceAlpha);
    Motion::ScaleTo(DicePanel, onTurn ? kTurnDiceScale : 1.0f, 0.15);
}

// SetDiceOnTurn is called here as well because HideTurn returns early when no marks are up, and
// the dice panel must end dimmed and at normal size in either case.
void LPlayerController::ResetComponent() {
    HideTurn();
    SetDiceOnTurn(false);
    ResetSkipTurnOption();
    ResetPawn();
    if (diceController) diceController->Reset(true);
}

// The panel is activated and reset first, then filled. ReportRoll later sends the UserId and
// Position stored here.
void LPlayerController::SetData(const LPlayerData& data) {
    SetAsActive();
    LPlayerBaseController::SetData(data);
}

void LPlayerController::ReportRoll(int value) {
    if (handIcon) handIcon->SetActive(false);
    // Called through a copy because the report may start the next turn on this same seat, and
    // SetTurn would then replace rollReport_ while it is still running.
    RollAction report = rollReport_;
    if (report) report(DiceRollData{UserId, Position, value});
}

void LPlayerController::SetTurn(int DiceNumber, RollAction OnRollDice) {
    turnMarksShown_ = true;
    SetLocalTurnAnim();
    SetDiceOnTurn(true);
    if (!IsBot && handIcon) handIcon->SetActive(true);
    rollReport_ = std::move(OnRollDice);
    if (diceController) diceController->Init(DiceNumber, [this](int value) { ReportRoll(value); }, IsBot, true);
    if (IsBot) {
        // A missing dice also takes this branch: AutoDiceRoll tests the pointer, while the other
        // branch reads RollSeconds from it directly.
        if (Motion::Animated() || !diceController) {
            GetEngine().Invoke(this, kAutoRollCall, kAutoRollDelay, [this] { AutoDiceRoll(); });
        } else {
            // Nobody sees or hears the computer's dice between its press and its report: one
            // scheduled call at the report's time does both.
            GetEngine().Invoke(this, kAutoRollCall, kAutoRollDelay + diceController->RollSeconds(),
                               [this] { diceController->PressRolled(); });
        }
    }
}

void LPlayerController::SetTurn(int DiceNumber, int ActionTime, int RemainingTime, std::function<void()> OnTimeOut,
                                RollAction OnRollDice, bool IsAllowToRoll) {
    // Takes down the previous turn's ring and marks first. It also clears turnMarksShown_, so the
    // flag has to be raised again after it, not before.
    HideTurn();
    turnMarksShown_ = true;
    SetDiceOnTurn(true);
    if (IsMine) {
        if (handIcon) handIcon->SetActive(true);
        rollReport_ = std::move(OnRollDice);
        if (diceController) diceController->Init(DiceNumber, [this](int value) { ReportRoll(value); }, false, IsAllowToRoll);
    }
    SetActionTimeLayerIsActive(true);
    if (ActionTimeLayer) {
        ActionTimeLayer->OnStartActionTime(
            [this] {
                if (IsMine && shell) shell->PlaySound(AUDIO::WARNING);
            },
            [this, OnTimeOut = std::move(OnTimeOut)] {
                if (OnTimeOut) OnTimeOut();
                if (diceController) diceController->Reset(false);
                if (handIcon) handIcon->SetActive(false);
            },
            ActionTime, RemainingTime);
    }
}

// Shows the ring alone: HideTurn has already returned the dice panel to its idle look and hidden
// the hand, and no roll action is armed. A new joiner gets the dice face set directly from
// DiceNumber.
void LPlayerController::SetDiceTimer(int DiceNumber, bool IsNewJoiner, int ActionTime, int RemainingTime,
                                     std::function<void()> OnTimeOut) {
    HideTurn();
    turnMarksShown_ = true;
    SetActionTimeLayerIsActive(true);
    if (IsNewJoiner && diceController) diceController->SetDiceSprite(DiceNumber);
    if (ActionTimeLayer) {
        ActionTimeLayer->OnStartActionTime(
            [this] {
                if (IsMine && shell) shell->PlaySound(AUDIO::WARNING);
            },
            [OnTimeOut = std::move(OnTimeOut)] {
                if (OnTimeOut) OnTimeOut();
            },
            ActionTime, RemainingTime);
    }
}

void LPlayerController::HideTurn() {
    // Called for every seat at every turn start: a seat whose marks are all down has nothing to do.
    if (!turnMarksShown_) return;
    turnMarksShown_ = false;
    SetDiceOnTurn(false);
    if (handIcon) handIcon->SetActive(false);
    if (LocalTurnPanel) {
        ui::Node* n = LocalTurnPanel->GetNode();
        // The pulse is stopped before the scale is restored, otherwise it would go on changing the
        // scale of a highlight that is meant to be at rest.
        Motion::Stop(n);
        n->SetLocalScale(1);
        LocalTurnPanel->SetAlpha(0);
    }
    SetActionTimeLayerIsActive(false);
}

void LPlayerController::ResetPawn() {
    // Returns at once unless MarkPawnsTouched was called since the last reset, so any new code
    // that arms or rescales a pawn must call it.
    if (!pawnsTouched_) return;
    pawnsTouched_ = false;
    for (Pawn* pawn : Pawns)
        if (pawn) pawn->Reset();
}

void LPlayerController::SetLocalTurnAnim() {
    if (!LocalTurnPanel) return;
    turnMarksShown_ = true;
    // The highlight comes and goes every turn: it is shown by its opacity, which keeps that
    // off the tree's activation walk.
    ui::Node* n = LocalTurnPanel->GetNode();
    LocalTurnPanel->SetAlpha(1);
    Motion::PulseScale(n, 1.0f, 1.4f, 0.7, true);
}

bool LPlayerController::IsLocalTurnShown() const { return LocalTurnPanel && LocalTurnPanel->Alpha() > 0; }

void LPlayerController::AutoDiceRoll() {
    if (diceController) diceController->Press();
}

// Must agree with the timing in ReturnWalkStep. From index 10 with a biteDelay of 1 s, the last of
// ten 0.1 s steps begins at 0.9 s; adding 0.1 s and 0.35 s puts the pawn in its yard at 1.35 s.
// Positions below 1 count as 1 and give 0.45 s.
double LPlayerController::BiteReturnSeconds(int position, double biteDelay) {
    const int p = position < 1 ? 1 : position;
    return biteDelay * (p - 1) / p + kYardDelay + kYardSeconds;
}

void LPlayerController::BitePawn(Pawn* pawn, const std::vector<Cell*>& path, ui::Vec2 yardSpot, double biteDelay) {
    if (!pawn) return;
    if (shell) shell->PlaySound(AUDIO::BITE_PAWN);
    const int p = pawn->Position();
    Cell* square = p >= 0 && p < static_cast<int>(path.size()) ? path[static_cast<size_t>(p)] : nullptr;
    // The pawn's index is trusted only if the square found there has the pawn's CellId; otherwise
    // the whole path is searched for that id. The pawn must leave the right square before it moves
    // off.
    if (square && square->Id() != pawn->CellId) square = nullptr;
    if (!square) {
        for (Cell* c : path)
            if (c && c->Id() == pawn->CellId) square = c;
    }
    if (square) square->RemovePinToTile(pawn);
    pawn->StopMoving();
    Motion::ScaleTo(pawn->GetNode(), 1.2f, 0.1);

    auto home = [pawn, yardSpot] {
        pawn->PlaceAt(yardSpot);
        pawn->SetAsDefault(false);
    };
    // Below index 1 there are no squares to walk back over, and this exit also keeps p from being
    // zero in the biteDelay / p below.
    if (!Motion::Animated() || p < 1) {
        // Only the picture walks back; the pawn's position changes when it reaches its yard.
        pawn->Invoke(kBiteCall, BiteReturnSeconds(p, biteDelay), home);
        return;
    }
    std::vector<ui::Vec2> squares;
    // From index 3 the walk visits squares 2, 1 and 0, each step taking a third of biteDelay.
    for (int i = p - 1; i >= 0; --i)
        if (i < static_cast<int>(path.size()) && path[static_cast<size_t>(i)])
            squares.push_back(path[static_cast<size_t>(i)]->DesignPosition());
    ReturnWalkStep(pawn, std::move(squares), 0, biteDelay / p, yardSpot);
}

// Moves one square, then schedules itself for the next, carrying the remaining state in the
// closure. The pawn is put into its resting state only after the last leg has ended.
void LPlayerController::ReturnWalkStep(Pawn* pawn, std::vector<ui::Vec2> squares, size_t next, double stepSeconds,
                                       ui::Vec2 yardSpot) {
    if (next >= squares.size()) return;
    Motion::MoveTo(pawn->GetNode(), squares[next], stepSeconds);
    if (next + 1 == squares.size()) {
        // The step onto the start square: the leg into the yard begins 0.1 s later.
        pawn->Invoke(kBiteCall, kYardDelay, [pawn, yardSpot] {
            Motion::MoveTo(pawn->GetNode(), yardSpot, kYardSeconds);
            pawn->Invoke(kBiteCall, kYardSeconds, [pawn, yardSpot] {
                pawn->PlaceAt(yardSpot);
                pawn->SetAsDefault(false);
            });
        });
        return;
    }
    pawn->Invoke(kBiteCall, stepSeconds, [this, pawn, squares = std::move(squares), next, stepSeconds, yardSpot] {
        ReturnWalkStep(pawn, squares, next + 1, stepSeconds, yardSpot);
    });
}

void LPlayerController::PlaceAt(const rules::SeatAnchorData& anchor, bool instant) {
    MoveNode(ProfilePanel, AnchorPoint(anchor.ProfilePosition), instant);
    MoveNode(DicePanel, AnchorPoint(anchor.DicePanelPosition), instant);
    if (diceController) {
        // The dice sits inside its panel: its anchor is taken relative to the panel's.
        ui::Node* dice = diceController->GetNode();
        const bool inPanel = DicePanel && dice->Parent() == DicePanel;
        // With the panel anchored at (100, 200) and the dice at (110, 205), a dice inside the
        // panel is placed at (10, 5); a dice elsewhere keeps the full anchor.
        MoveNode(dice, AnchorPoint(anchor.DicePosition) - (inPanel ? AnchorPoint(anchor.DicePanelPosition) : ui::Vec2{}), instant);
    }
    MoveNode(DiceNumberPanel, AnchorPoint(anchor.DiceNumberPanelPosition), instant);
    MoveNode(ReadyPanel, AnchorPoint(anchor.ReadyPanelPosition), instant);
    MoveNode(SkipTurnPanel, AnchorPoint(anchor.SkipTurnPanelPosition), instant);
    const bool left = anchor.diceNumberAlign == NumbersAlign::LEFT;
    if (TxtDiceNumbers) TxtDiceNumbers->SetAlignment(left ? ui::TextAnchor::MiddleLeft : ui::TextAnchor::MiddleRight);
    if (handIcon) handIcon->SetPosition(left, AnchorPoint(anchor.HandIconPosition), AnchorPoint(anchor.HandIconAnimPosition));
    // Takes effect with the next SetChatMessage; a bubble already showing stays on its old side.
    chatPanel = anchor.chatPanelPosition;
    HomePosition = static_cast<int>(anchor.PositionIndex);
}

}  // namespace ludo
