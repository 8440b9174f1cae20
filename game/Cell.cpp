#include "game/Cell.h"

#include <algorithm>

#include "game/BoardColor.h"
#include "game/Motion.h"
#include "game/Pawn.h"

namespace ludo {

namespace {
constexpr double kLayoutSeconds = 0.1;
constexpr double kBand = 0.43;      // width of the band the pawns share, display units
constexpr double kHalfBand = 0.215;

double Sign(double v) { return v >= 0 ? 1.0 : -1.0; }

// Pawns of one seat share an owner object; their ids are compared only across owners.
bool SameOwner(const Pawn* a, const Pawn* b) {
    if (a->Owner && b->Owner) return a->Owner == b->Owner;
    return a->UserId == b->UserId;
}

bool LayoutBefore(const Pawn* a, const Pawn* b) {
    if (!SameOwner(a, b)) return a->UserId < b->UserId;
    return a->SortIndexOnCell < b->SortIndexOnCell;
}
}  // namespace

void Cell::SetData(const rules::CellData& data) {
    homeId = data.homeId;
    id = data.id;
    sortIndex = data.sortIndex;
    type = data.type;
    arrow = data.arrow;
    isColored = data.isColored;
    isSafe = data.isSafe;
    IsVertical = data.IsVertical;
    IsSecondAdjusted = data.IsSecondAdjusted;
    center_ = data.position;
}

ui::Vec2 Cell::DesignPosition() const { return BoardUnits::ToDesign(center_.x, center_.y); }

void Cell::Reset() { PawnList.clear(); }

void Cell::AddPinToTile(Pawn* pin) {
    if (!pin) return;
    for (Pawn* p : PawnList) {
        if (p == pin || (p->id == pin->id && SameOwner(p, pin))) {
            RemovePinToTile(p);
            break;
        }
    }
    PawnList.push_back(pin);
    pin->SortIndexOnCell = PawnCount();
    SetPinPositions();
}

void Cell::RemovePinToTile(Pawn* pin) {
    RemovePin(pin);
    SetPinPositions();
}

void Cell::RemovePin(Pawn* pin) {
    if (!pin) return;
    auto it = std::find(PawnList.begin(), PawnList.end(), pin);
    if (it != PawnList.end()) PawnList.erase(it);
}

std::vector<Pawn*> Cell::FindInsecurePawns(const std::string& UserId) const {
    std::vector<Pawn*> result;
    if (isSafe || PawnList.size() < 2) return result;
    for (size_t i = 0; i < PawnList.size(); ++i) {
        const Pawn* p = PawnList[i];
        if (p->UserId == UserId) continue;
        int sameOwner = 0;
        for (size_t j = 0; j < PawnList.size(); ++j)
            if (SameOwner(PawnList[j], p)) ++sameOwner;
        if (sameOwner == 1) result.push_back(PawnList[i]);
    }
    return result;
}

void Cell::Blink(ui::Color color) {
    if (!splashDot) return;
    // A footstep, not a trail: the dot fades within half a second, so a board in mid-game shows
    // where a pawn is walking now, not every square it ever stepped on.
    splashDot->SetColor(color);
    Motion::Splash(splashDot, kSplashSeconds);
}

void Cell::Burst(ui::Color color) {
    if (!captureBurst) return;
    captureBurst->SetColor(color);
    Motion::Burst(captureBurst, 0.6f, 2.8f, kBurstSeconds);
}

void Cell::SetPinPositions() {
    // Insertion sort: a square holds a handful of pawns, and this keeps equal keys in order
    // without the buffer std::stable_sort allocates.
    for (size_t i = 1; i < PawnList.size(); ++i) {
        Pawn* p = PawnList[i];
        size_t j = i;
        while (j > 0 && LayoutBefore(p, PawnList[j - 1])) {
            PawnList[j] = PawnList[j - 1];
            --j;
        }
        PawnList[j] = p;
    }
    const int n = PawnCount();
    if (n == 0) return;
    if (n == 1) {
        Pawn* p = PawnList[0];
        p->Scale = 1;
        Motion::MoveTo(p->GetNode(), DesignPosition(), kLayoutSeconds);
        Motion::ScaleTo(p->GetNode(), 1.0f, kLayoutSeconds);
        return;
    }
    const float scale = 1.5f / static_cast<float>(n);
    const double gap = kBand / (n + 1);
    for (int i = 0; i < n; ++i) {
        Pawn* p = PawnList[i];
        p->Scale = scale;
        double x = center_.x;
        double y = center_.y;
        if (!IsVertical) {
            const double s = Sign(center_.x);
            x = center_.x + kHalfBand * s - gap * s * (i + 1);
        } else if (!IsSecondAdjusted) {
            const double s = Sign(center_.y);
            y = center_.y + kHalfBand * s - gap * s * (i + 1);
        } else {
            const double s = Sign(center_.y);
            y = kHalfBand * s + gap * s * (i + 1);
        }
        Motion::MoveTo(p->GetNode(), BoardUnits::ToDesign(x, y), kLayoutSeconds);
        Motion::ScaleTo(p->GetNode(), scale, kLayoutSeconds);
    }
}

}  // namespace ludo
