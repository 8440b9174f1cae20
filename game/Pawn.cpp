/*
 * Arms a pawn for a tap, sets its place and scale, and times its walks. Both Move calls start the
 * picture's motion and schedule Arrive under one name after the same time; Arrive takes the target
 * square's id and rank, if there is one, and then runs the stored completion. StopMoving cancels
 * that call and drops the completion. Arming and SetDefaultScale mark the scale as touched, which
 * is how Reset knows that an unarmed pawn may still need scaling back.
 */
#include "game/Pawn.h"

#include "game/Cell.h"
#include "game/LPlayerController.h"
#include "game/Motion.h"

namespace ludo {

namespace {
constexpr const char* kMoveCall = "PawnMove";
}

void Pawn::Awake() {
    button_ = GetNode()->GetBehaviour<ui::Button>();
    if (button_) {
        button_->SetInteractable(false);
        clickListener_ = button_->onClick.AddListener([this] {
            if (IsEnable && OnClick) {
                // Disarming clears OnClick, which would destroy the function while it is still
                // running, so a copy is called.
                ClickAction action = OnClick;  // the action may disarm this pawn
                action(this);
            }
        });
    }
}

void Pawn::OnDestroy() {
    // The listener captures this pawn and must not outlive it.
    if (button_) button_->onClick.RemoveListener(clickListener_);
}

void Pawn::SetPosition(int position) {
    position_ = position;
    // The number is written when it can be seen (and when it is switched on).
    if (txtPosition && txtPosition->GetNode()->ActiveSelf()) txtPosition->SetText(std::to_string(position));
}

float Pawn::DisplayedScale() const { return GetNode()->LocalScale().x; }

void Pawn::SetAsEnable(ClickAction onClick) {
    IsEnable = true;
    OnClick = std::move(onClick);
    if (button_) button_->SetInteractable(true);
    if (ImgActiveRing) ImgActiveRing->SetActive(true);
    scaleTouched_ = true;
    if (Owner) Owner->MarkPawnsTouched();
    if (IsOnBoard()) Motion::PulseScale(GetNode(), Scale, 1.08f, 0.3);
}

void Pawn::Reset() {
    if (!IsEnable && !OnClick) {
        // Not armed: only a scale left over from a single-choice move can differ.
        if (scaleTouched_ && IsOnBoard() && DisplayedScale() != Scale) Motion::ScaleTo(GetNode(), Scale, 0.1);
        scaleTouched_ = false;
        return;
    }
    scaleTouched_ = false;
    // The pulse is stopped first, or it would go on driving the scale against the return to the
    // resting size.
    Motion::Stop(GetNode());
    if (IsOnBoard()) Motion::ScaleTo(GetNode(), Scale, 0.1);
    IsEnable = false;
    if (button_) button_->SetInteractable(false);
    if (ImgActiveRing) ImgActiveRing->SetActive(false);
    OnClick = nullptr;
}

void Pawn::SetAsDefault(bool) {
    GetNode()->SetActive(true);
    if (button_) button_->SetInteractable(false);
    IsSafe = true;
    SortIndexOnCell = 0;
    SortIndexOnBoard = 0;
    IsWin = false;
    SetPosition(-1);
    CellId = -1;
    // A pulse or scaling still running would overwrite the scale of 1 set next.
    Motion::Stop(GetNode());
    GetNode()->SetLocalScale(1);
    Scale = 1;
}

// Stops the picture only. A scheduled arrival stays pending until StopMoving cancels it.
void Pawn::PlaceAt(ui::Vec2 point) {
    Motion::Stop(GetNode());
    GetNode()->SetAnchoredPosition(point);
}

// The path index does not change here; the completion has to call SetPosition, as OnWalkStep does.
void Pawn::Move(Cell* target, double evaluateTime, bool IsTweenJump, std::function<void()> onTapTile) {
    if (!target) return;  // a missing square stops the walk without arrival
    Motion::MoveTo(GetNode(), target->DesignPosition(), evaluateTime);
    if (IsTweenJump) Motion::Hop(GetNode(), 1.5f, evaluateTime);
    arrivalCell_ = target;
    arrival_ = std::move(onTapTile);
    GetEngine().Invoke(this, kMoveCall, evaluateTime, [this] { Arrive(); });
}

void Pawn::Arrive() {
    if (arrivalCell_) {
        CellId = arrivalCell_->Id();
        SortIndexOnBoard = arrivalCell_->SortIndex();
    }
    arrivalCell_ = nullptr;
    // The completion is moved out and the member cleared before the call, because it may start the
    // next step, which stores a new arrival_. Clearing afterwards would erase that one.
    std::function<void()> done = std::move(arrival_);
    arrival_ = nullptr;
    if (done) done();
}

void Pawn::Move(ui::Vec2 target, double evaluateTime, std::function<void()> onMoveDone) {
    Motion::MoveTo(GetNode(), target, evaluateTime);
    // With no target square, Arrive leaves the square id and the drawing rank as they were.
    arrivalCell_ = nullptr;
    arrival_ = std::move(onMoveDone);
    Invoke(kMoveCall, evaluateTime, [this] { Arrive(); });
}

void Pawn::SetDefaultScale(float value, double delay) {
    scaleTouched_ = true;
    if (Owner) Owner->MarkPawnsTouched();
    Motion::ScaleTo(GetNode(), value, delay);
}

void Pawn::SetShowPositionNumber(bool show) {
    if (!txtPosition) return;
    if (show) txtPosition->SetText(std::to_string(position_));
    txtPosition->GetNode()->SetActive(show);
}

void Pawn::StopMoving() {
    CancelInvoke(kMoveCall);
    arrivalCell_ = nullptr;
    arrival_ = nullptr;
}

// Eight steps of 45 degrees make one full turn.
void PawnRingSpinner::FixedUpdate() { GetNode()->SetRotation(GetNode()->Rotation() - 45.0f); }

}  // namespace ludo
