#pragma once
// BoardTopology: which square each colour's path visits, and the two square facts the rules read
// (safe, kind), as fixed tables indexed by colour, position and square id. It is what the move
// rules run on; drawing data (coordinates, yard spots, seat anchors) lives in BoardAsset.
//
// Built once (from the board asset, or at compile time for the classic board) and then read
// only; every query is bounds-checked and answers -1 / false / `CellType::None` for input off
// the board, so positions and ids from the network can be passed straight in.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/rules/BoardTypes.h"

namespace ludo::rules {

// Square ids are small non-negative numbers below this limit (the classic board uses
// row * 15 + column).
inline constexpr int kCellIdLimit = 256;

using PathCells = std::array<std::int16_t, kPathLength>;
using RingCells = std::array<std::int16_t, kRingLength>;

// The rule facts of one square.
struct CellRule {
    std::int16_t id = -1;
    CellType type = CellType::None;
    bool isSafe = false;
};

// First thing wrong with a board's topology, found while building it.
enum class TopologyFault : int {
    None = 0,
    CellIdOutOfRange,      // a square id outside 0..kCellIdLimit-1
    DuplicateCell,         // two squares with one id
    UnknownRingCell,       // the ring names a square that does not exist
    RepeatedRingCell,      // the ring visits a square twice
    UnknownPathCell,       // a path names a square that does not exist
    PathStartOffRing,      // a path does not begin on a ring square
    PathLeavesRing,        // path indexes 0-50 do not follow the ring from the start square
    StartsNotEvenlySpaced, // colour k's start square is not ring place 13 * k
    HomeColumnOnRing,      // a home-column or win-box square is also a ring square
    HomeColumnShared,      // a home-column square is on another colour's path, or repeated
    WinBoxMissing,         // index 56 is not a `WinBox` square, or another index is
    WinBoxCapturable,      // a win-box square shared by colours but not flagged safe
    SafeFlagMismatch,      // `isSafe` differs from the safe positions on a path square 0-55
};

// Where a topology fault was found (-1 when it does not apply).
struct TopologyCheck {
    TopologyFault fault = TopologyFault::None;
    int color = -1;
    int position = -1;
    int cellId = -1;

    constexpr bool ok() const { return fault == TopologyFault::None; }
    friend constexpr bool operator==(const TopologyCheck&, const TopologyCheck&) = default;
};

class BoardTopology {
public:
    constexpr BoardTopology() = default;

    // Builds the lookup tables and records the first fault; check `Check()` before use.
    static constexpr BoardTopology Build(const RingCells& ring, const std::array<PathCells, kColorCount>& paths,
                                         std::span<const CellRule> cells);

    constexpr const TopologyCheck& Check() const { return check_; }

    // Id of the square at `position` of `color`'s path; -1 for the yard or anything off the path.
    constexpr int CellAt(int color, int position) const {
        if (!IsValidColor(color) || position < 0 || position >= kPathLength) return -1;
        return paths_[color][position];
    }
    // Index of square `cellId` in `color`'s path; -1 when that path does not visit it.
    constexpr int PathIndexOfCell(int color, int cellId) const {
        if (!IsValidColor(color) || !InIdRange(cellId)) return -1;
        return pathIndex_[color][cellId];
    }
    // Place 0-51 of a square on the ring (ring place 0 is red's start); -1 off the ring.
    constexpr int RingIndexOfCell(int cellId) const { return InIdRange(cellId) ? ringIndex_[cellId] : -1; }
    // Ring place of `color`'s position; -1 in the yard, the home column and the win box.
    constexpr int RingIndex(int color, int position) const {
        return position >= 0 && position < kRingSquaresPerPath ? RingIndexOfCell(CellAt(color, position)) : -1;
    }
    // Position in `color`'s path of ring place `ringIndex`; -1 for the one ring square it skips.
    constexpr int PathIndexOfRing(int color, int ringIndex) const {
        return PathIndexOfCell(color, RingCell(ringIndex));
    }
    constexpr int RingCell(int ringIndex) const {
        return ringIndex >= 0 && ringIndex < kRingLength ? ring_[ringIndex] : -1;
    }
    constexpr int RingStart(int color) const { return RingIndex(color, 0); }

    constexpr bool HasCell(int cellId) const { return InIdRange(cellId) && (bits_[cellId] & kPresent) != 0; }
    constexpr bool IsSafeCell(int cellId) const { return InIdRange(cellId) && (bits_[cellId] & kSafe) != 0; }
    constexpr CellType TypeOf(int cellId) const {
        return HasCell(cellId) ? static_cast<CellType>(bits_[cellId] >> kTypeShift) : CellType::None;
    }

    // A colour's 57 square ids; an all -1 path for a colour outside 0-3.
    constexpr const PathCells& Path(int color) const { return IsValidColor(color) ? paths_[color] : kNoPath; }
    constexpr const RingCells& Ring() const { return ring_; }

    friend constexpr bool operator==(const BoardTopology&, const BoardTopology&) = default;

private:
    static constexpr std::uint8_t kPresent = 1;
    static constexpr std::uint8_t kSafe = 2;
    static constexpr int kTypeShift = 2;
    static constexpr PathCells kNoPath = [] {
        PathCells none{};
        none.fill(-1);
        return none;
    }();

    static constexpr bool InIdRange(int cellId) { return cellId >= 0 && cellId < kCellIdLimit; }
    constexpr void Fail(TopologyFault fault, int color, int position, int cellId) {
        if (check_.ok()) check_ = {fault, color, position, cellId};
    }
    constexpr void Verify();

    RingCells ring_{};
    std::array<PathCells, kColorCount> paths_{};
    std::array<std::array<std::int8_t, kCellIdLimit>, kColorCount> pathIndex_{};
    std::array<std::int8_t, kCellIdLimit> ringIndex_{};
    std::array<std::uint8_t, kCellIdLimit> bits_{};
    TopologyCheck check_{};
};

// One line naming a topology fault and where it is, for error values and logs.
std::string DescribeTopologyCheck(const TopologyCheck& check);

// ---- construction (constexpr so the classic board is checked by the compiler) ---------------

constexpr BoardTopology BoardTopology::Build(const RingCells& ring, const std::array<PathCells, kColorCount>& paths,
                                             std::span<const CellRule> cells) {
    BoardTopology t;
    t.ring_ = ring;
    t.paths_ = paths;
    for (auto& row : t.pathIndex_) row.fill(-1);
    t.ringIndex_.fill(-1);

    for (const CellRule& cell : cells) {
        if (!InIdRange(cell.id)) {
            t.Fail(TopologyFault::CellIdOutOfRange, -1, -1, cell.id);
            continue;
        }
        if (t.bits_[cell.id] & kPresent) t.Fail(TopologyFault::DuplicateCell, -1, -1, cell.id);
        t.bits_[cell.id] = static_cast<std::uint8_t>(kPresent | (cell.isSafe ? kSafe : 0) |
                                                     (static_cast<int>(cell.type) << kTypeShift));
    }
    for (int r = 0; r < kRingLength; ++r) {
        const int id = ring[r];
        if (!t.HasCell(id)) {
            t.Fail(TopologyFault::UnknownRingCell, -1, r, id);
        } else if (t.ringIndex_[id] >= 0) {
            t.Fail(TopologyFault::RepeatedRingCell, -1, r, id);
        } else {
            t.ringIndex_[id] = static_cast<std::int8_t>(r);
        }
    }
    for (int c = 0; c < kColorCount; ++c) {
        for (int i = 0; i < kPathLength; ++i) {
            const int id = paths[c][i];
            if (!t.HasCell(id)) {
                t.Fail(TopologyFault::UnknownPathCell, c, i, id);
                continue;
            }
            if (t.pathIndex_[c][id] < 0) t.pathIndex_[c][id] = static_cast<std::int8_t>(i);
        }
    }
    t.Verify();
    return t;
}

constexpr void BoardTopology::Verify() {
    if (!check_.ok()) return;
    for (int c = 0; c < kColorCount; ++c) {
        const PathCells& path = paths_[c];
        const int start = RingIndexOfCell(path[0]);
        if (start < 0) return Fail(TopologyFault::PathStartOffRing, c, 0, path[0]);
        if (start != kRingStep * c)
            return Fail(TopologyFault::StartsNotEvenlySpaced, c, 0, path[0]);
        for (int i = 0; i < kRingSquaresPerPath; ++i)
            if (path[i] != ring_[(start + i) % kRingLength]) return Fail(TopologyFault::PathLeavesRing, c, i, path[i]);
        for (int i = kHomeColumnStart; i < kPathLength; ++i) {
            const int id = path[i];
            if (ringIndex_[id] >= 0) return Fail(TopologyFault::HomeColumnOnRing, c, i, id);
            if (pathIndex_[c][id] != i) return Fail(TopologyFault::HomeColumnShared, c, i, id);
            for (int other = 0; other < kColorCount; ++other) {
                if (other == c || pathIndex_[other][id] < 0) continue;
                if (i != TotalPosition || pathIndex_[other][id] != TotalPosition)
                    return Fail(TopologyFault::HomeColumnShared, c, i, id);
                if (!IsSafeCell(id)) return Fail(TopologyFault::WinBoxCapturable, c, i, id);
            }
        }
        for (int i = 0; i < kPathLength; ++i) {
            const bool winBox = TypeOf(path[i]) == CellType::WinBox;
            if (winBox != (i == TotalPosition)) return Fail(TopologyFault::WinBoxMissing, c, i, path[i]);
            if (i < TotalPosition && IsSafeCell(path[i]) != IsSafePosition(i))
                return Fail(TopologyFault::SafeFlagMismatch, c, i, path[i]);
        }
    }
}

}  // namespace ludo::rules
