#pragma once
// Cell: one square of the board with the pawns standing on it. It stacks pawns in arrival order,
// lays several of them out side by side (owner by owner, scaled to share the square), answers
// the capture test for a pawn that has just landed, and flashes its dot when a pawn steps on it.
// The square's facts come from the board asset; nothing here decides a move. Main thread only.
#include <string>
#include <vector>

#include "core/rules/BoardAsset.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class Pawn;

class Cell : public ui::Behaviour {
public:
    // --- fields, as the board model names them ---
    int homeId = 0;
    int id = -1;
    int sortIndex = 0;
    CellType type = CellType::None;
    ludo::Arrow arrow = ludo::Arrow::None;
    ui::Image* ImgIcon = nullptr;
    ui::Image* ImgBackground = nullptr;
    ui::Image* splashDot = nullptr;
    ui::Image* captureBurst = nullptr;  // hidden until a capture here
    bool isColored = false;
    bool isSafe = false;
    bool IsVertical = false;
    bool IsSecondAdjusted = false;
    std::vector<Pawn*> PawnList;

    // Takes the square's facts and its centre (display units) from the board asset.
    void SetData(const rules::CellData& data);

    int Id() const { return id; }
    int SortIndex() const { return sortIndex; }
    bool IsSafe() const { return isSafe; }
    bool IsColored() const { return isColored; }
    CellType Type() const { return type; }
    int HomeId() const { return homeId; }
    // Centre of the square in display units and in the pawn layer's design units.
    rules::BoardPoint Center() const { return center_; }
    ui::Vec2 DesignPosition() const;

    int PawnCount() const { return static_cast<int>(PawnList.size()); }
    // Empties the square (no layout).
    void Reset();
    // Puts a pawn on the square (a copy already there is replaced) and lays the square out.
    void AddPinToTile(Pawn* pin);
    // Removes the pawn (if given) and lays the remaining pawns out again.
    void RemovePinToTile(Pawn* pin);
    // Removes the pawn without a new layout.
    void RemovePin(Pawn* pin);
    // The pawns a pawn of `UserId` captures here: none on a safe square or with fewer than two
    // pawns; otherwise every other owner's lone pawn (two of one owner form a block).
    std::vector<Pawn*> FindInsecurePawns(const std::string& UserId) const;
    // Shows splashDot tinted with the colour, fading out over kSplashSeconds.
    void Blink(ui::Color color);
    static constexpr double kSplashSeconds = 0.45;
    // A capture here: a burst in the captured pawn's colour (captureBurst), over kBurstSeconds.
    void Burst(ui::Color color);
    static constexpr double kBurstSeconds = 0.55;
    // Orders the pawns owner by owner and spreads them over the square (0.1 s moves).
    void SetPinPositions();

private:
    rules::BoardPoint center_;
};

}  // namespace ludo
