#pragma once
// Pawn: one token on the board (each seat owns four, id 0-3). It knows where it stands (path
// index, square id, safety, drawing ranks, resting scale), can be armed for a tap, and walks
// to a square in a given time. The walk's arrival is a scheduled call on the engine's clock,
// so a move of d squares takes exactly d * moveDelay virtual seconds; the picture follows
// through Motion. The pawn node lives in the board's pawn layer, so its sibling order is its
// drawing order among the pawns. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class Cell;
class LPlayerController;

class Pawn : public ui::Behaviour {
public:
    using ClickAction = std::function<void(Pawn*)>;

    // --- fields, as the board model names them ---
    int id = 0;
    ui::Node* ImgActiveRing = nullptr;
    ui::Image* ImgPawnIcon = nullptr;
    ui::Text* txtPosition = nullptr;
    std::string UserId;
    int CellId = -1;
    bool IsWin = false;
    bool IsSafe = true;
    int SortIndexOnCell = 0;
    int SortIndexOnBoard = 0;
    float Scale = 1;
    bool IsEnable = false;
    ClickAction OnClick;
    LPlayerController* Owner = nullptr;  // the seat that owns the pawn (non-owning)
    bool IsActiveOnBoard = false;        // listed in the match's GameActivePawns

    int Position() const { return position_; }
    // Stores the path index and writes the position number.
    void SetPosition(int position);
    bool IsOnBoard() const { return position_ != -1; }
    bool IsInYard() const { return position_ == -1; }
    // The scale the picture shows now (it may differ from `Scale` while armed).
    float DisplayedScale() const;
    // The picture was scaled away from `Scale` (armed, or set by SetDefaultScale) and not reset.
    bool IsScaleDisplaced() const { return scaleTouched_ && DisplayedScale() != Scale; }

    // Arms the pawn: tappable, ring shown, a pulse to 1.08 on the board; a tap calls `onClick`.
    void SetAsEnable(ClickAction onClick);
    // Disarms it and returns it to `Scale` over 0.1 s (a pawn in the yard keeps its size).
    void Reset();
    // Yard state: shown, not tappable, safe, ranks 0, position and square -1, scale 1.
    void SetAsDefault(bool IsJump = false);
    // Puts the pawn at once at a point of the pawn layer (design units).
    void PlaceAt(ui::Vec2 point);
    // Straight move to the square's centre over `evaluateTime` s (a hop with IsTweenJump); on
    // arrival the square's id and rank are taken, then `onTapTile` runs.
    void Move(Cell* target, double evaluateTime, bool IsTweenJump, std::function<void()> onTapTile);
    // Straight move to a point of the pawn layer, then `onMoveDone` (the capture's return walk).
    void Move(ui::Vec2 target, double evaluateTime, std::function<void()> onMoveDone);
    // Scales to `value` over `delay` s.
    void SetDefaultScale(float value, double delay);
    // Shows or hides the position number.
    void SetShowPositionNumber(bool show);
    // Ends a walk in progress without its arrival.
    void StopMoving();

    ui::Button* GetButton() const { return button_; }

    // Walk state the match keeps on the pawn between two squares (so a step allocates nothing).
    struct Walk {
        LPlayerController* player = nullptr;
        const std::vector<Cell*>* path = nullptr;
        Cell* square = nullptr;
        int source = 0;
        int target = 0;
    };
    Walk walk;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Arrive();

    int position_ = -1;
    bool scaleTouched_ = false;  // the picture's scale may differ from `Scale`
    Cell* arrivalCell_ = nullptr;
    std::function<void()> arrival_;
    ui::Button* button_ = nullptr;
    ListenerId clickListener_ = 0;
};

// Spins the armed pawn's ring by a fixed 45 degrees on every fixed step while it is shown.
class PawnRingSpinner : public ui::Behaviour {
protected:
    void FixedUpdate() override;
};

}  // namespace ludo
