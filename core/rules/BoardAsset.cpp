/*
 * Turns the JSON text of a board into a BoardAsset, or into an error naming the first place that
 * does not fit. ParseBoardAsset passes one AssetReader through the helpers for squares, panels and
 * seat anchors; they share its error, so reading runs on with defaults after a failure and
 * failed() is tested before a value read serves as an index. Sections are read in an order that
 * later checks rely on: the grid size before the squares, the home panels before the win box. The
 * topology is built and checked last, from values that passed. LoadBoardAsset puts file reading in
 * front and adds the path to errors.
 */
#include "core/rules/BoardAsset.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace ludo::rules {
namespace {

using Json = nlohmann::json;

// In these tables a name's position is the number cast to the enum, so their order must match the
// enum's values: "Star" reads as 2. CellTypeName and ArrowName use the first two in the other
// direction.
constexpr std::array<std::string_view, 5> kCellTypeNames = {"None", "Door", "Star", "Arrow", "WinBox"};
constexpr std::array<std::string_view, 5> kArrowNames = {"None", "Up", "Down", "Left", "Right"};
constexpr std::array<std::string_view, 4> kPositionIndexNames = {"_0", "_1", "_2", "_3"};
constexpr std::array<std::string_view, 2> kSideNames = {"RIGHT", "LEFT"};
// The position here is also the panel id that ReadPanel expects for the colour.
constexpr std::array<std::string_view, 4> kColorNames = {"red", "green", "yellow", "blue"};

// Strict field reader: every read names the field's place in the file when it fails; after the
// first failure further reads return defaults, so a loader can read on and report once.
class AssetReader {
public:
    // The message doubles as the failure flag, so it must not be empty once something has failed.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Keeps the first error and drops later ones, which may merely follow from the defaults
    // returned after it.
    void Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = "board data: " + where + ": " + what;
    }

    // The pointer leads into the parsed tree and lives no longer than that tree. Null means that
    // an error is recorded, now or earlier; a member holding JSON null is still found, and it is
    // left to the caller's type check to refuse it.
    const Json* Field(const Json& object, const std::string& where, const char* key) {
        if (failed()) return nullptr;
        if (!object.is_object()) {
            Fail(where, "is not an object");
            return nullptr;
        }
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(where + "." + key, "is missing");
            return nullptr;
        }
        return &*it;
    }

    // Both bounds are inclusive.
    int Int(const Json& object, const std::string& where, const char* key, int min, int max) {
        const Json* v = Field(object, where, key);
        if (!v) return 0;
        return IntValue(*v, where + "." + key, min, max);
    }

    int IntValue(const Json& v, const std::string& where, int min, int max) {
        if (failed()) return 0;
        // The test is on the JSON kind, not the value: 3 passes, while 3.0 is stored as a floating
        // number and is refused.
        if (!v.is_number_integer()) {
            Fail(where, "must be a whole number");
            return 0;
        }
        // Compared as 64 bits before narrowing, so 5000000000 is reported as out of range instead
        // of being cut down to some other int.
        const auto n = v.get<std::int64_t>();
        if (n < min || n > max) {
            Fail(where, std::to_string(n) + " is outside " + std::to_string(min) + ".." + std::to_string(max));
            return 0;
        }
        return static_cast<int>(n);
    }

    // Whole numbers are accepted too and converted, so 3 reads as 3.0.
    double Number(const Json& object, const std::string& where, const char* key) {
        const Json* v = Field(object, where, key);
        if (!v) return 0;
        if (!v->is_number()) {
            Fail(where + "." + key, "must be a number");
            return 0;
        }
        return v->get<double>();
    }

    bool Bool(const Json& object, const std::string& where, const char* key) {
        const Json* v = Field(object, where, key);
        if (!v) return false;
        if (!v->is_boolean()) {
            Fail(where + "." + key, "must be true or false");
            return false;
        }
        return v->get<bool>();
    }

    // An empty result can be a real empty text or a failure; failed() tells them apart.
    std::string Text(const Json& object, const std::string& where, const char* key) {
        const Json* v = Field(object, where, key);
        if (!v) return {};
        if (!v->is_string()) {
            Fail(where + "." + key, "must be a text");
            return {};
        }
        return v->get<std::string>();
    }

    // A member name (exact) or a member number.
    template <std::size_t N>
    int Member(const Json& object, const std::string& where, const char* key,
               const std::array<std::string_view, N>& names, const char* enumName) {
        const Json* v = Field(object, where, key);
        if (!v) return 0;
        // A number must be a valid position in `names`: with five names, 0 to 4 pass and 5 is
        // refused.
        if (v->is_number_integer()) return IntValue(*v, where + "." + key, 0, static_cast<int>(N) - 1);
        if (v->is_string()) {
            // The match is case-sensitive: "Door" gives 1 among the cell types, "door" is an
            // error.
            const auto& text = v->get_ref<const std::string&>();
            for (std::size_t i = 0; i < N; ++i)
                if (names[i] == text) return static_cast<int>(i);
            Fail(where + "." + key, "\"" + text + "\" is not a " + enumName + " member");
            return 0;
        }
        Fail(where + "." + key, std::string("must be a ") + enumName + " member name");
        return 0;
    }

    // An array of exactly `size` entries (any size when `size` is 0).
    const Json* Array(const Json& object, const std::string& where, const char* key, std::size_t size) {
        const Json* v = Field(object, where, key);
        if (!v) return nullptr;
        // An empty list is refused even when `size` is 0 and leaves the length free.
        if (!v->is_array() || (size != 0 && v->size() != size) || v->empty()) {
            Fail(where + "." + key, size ? "must be a list of " + std::to_string(size) + " entries"
                                         : std::string("must be a non-empty list"));
            return nullptr;
        }
        return v;
    }

    BoardPoint Point(const Json& object, const std::string& where, const char* key) {
        const Json* v = Field(object, where, key);
        if (!v) return {};
        return PointValue(*v, where + "." + key);
    }

    // Takes x and y straight from `v`, which may hold other members as well; ReadCell and the win
    // box rely on that.
    BoardPoint PointValue(const Json& v, const std::string& where) {
        return {Number(v, where, "x"), Number(v, where, "y")};
    }

private:
    std::string error_;
};

// Builds the place of a list entry for messages: "board.cells" and 3 give "board.cells[3]".
std::string At(const std::string& list, std::size_t i) { return list + "[" + std::to_string(i) + "]"; }

// After a failure the result is partly defaults, so the caller must test in.failed() before using
// it.
CellData ReadCell(AssetReader& in, const Json& v, const std::string& where, int gridSize) {
    CellData c;
    c.homeId = in.Int(v, where, "homeId", 0, kColorCount - 1);
    c.id = in.Int(v, where, "id", 0, kCellIdLimit - 1);
    // Negative values are allowed; the bounds are those of int itself.
    c.sortIndex = in.Int(v, where, "sortIndex", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    c.type = static_cast<CellType>(in.Member(v, where, "type", kCellTypeNames, "CellType"));
    c.arrow = static_cast<ludo::Arrow>(in.Member(v, where, "arrow", kArrowNames, "Arrow"));
    c.isColored = in.Bool(v, where, "isColored");
    c.isSafe = in.Bool(v, where, "isSafe");
    c.IsVertical = in.Bool(v, where, "IsVertical");
    c.IsSecondAdjusted = in.Bool(v, where, "IsSecondAdjusted");
    // Columns and rows count from 0, so a grid size of 15 allows 0 to 14.
    c.col = in.Int(v, where, "col", 0, gridSize - 1);
    c.row = in.Int(v, where, "row", 0, gridSize - 1);
    // The square's own object carries x and y; there is no nested point.
    c.position = in.PointValue(v, where);
    return c;
}

// The required length comes from the type of `out`. A list of another length is refused before
// anything is written, but a bad id part way through leaves earlier ids in place and sets the rest
// to 0.
template <std::size_t N>
void ReadIds(AssetReader& in, const Json& object, const std::string& where, const char* key,
             std::array<std::int16_t, N>& out) {
    const Json* list = in.Array(object, where, key, N);
    if (!list) return;
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<std::int16_t>(in.IntValue((*list)[i], At(where + "." + key, i), 0, kCellIdLimit - 1));
}

// Reads one colour's panel and checks the facts it states twice: its colour against its id, and
// its home column against its path.
HomePanelData ReadPanel(AssetReader& in, const Json& v, const std::string& where) {
    HomePanelData p;
    p.id = in.Int(v, where, "id", 0, kColorCount - 1);
    const int painted = in.Member(v, where, "paintedColor", kColorNames, "PinColor");
    // The id and the colour must be the same number: id 2 goes with "yellow" or 2.
    if (!in.failed() && painted != p.id) in.Fail(where + ".paintedColor", "must be the colour numbered by the panel's id");
    p.yard = in.Point(v, where, "yard");
    if (const Json* spots = in.Array(v, where, "pawnPositions", kPawnsPerSeat))
        for (std::size_t i = 0; i < kPawnsPerSeat; ++i) p.pawnPositions[i] = in.PointValue((*spots)[i], At(where + ".pawnPositions", i));
    if (const Json* column = in.Array(v, where, "homeColumn", p.homeColumn.size()))
        for (std::size_t i = 0; i < p.homeColumn.size(); ++i)
            p.homeColumn[i] = in.IntValue((*column)[i], At(where + ".homeColumn", i), 0, kCellIdLimit - 1);
    ReadIds(in, v, where, "Path", p.Path);
    // The home column repeats a stretch of Path, starting at kHomeColumnStart. Path must therefore
    // be read before this loop, and the two copies must agree square by square.
    for (std::size_t i = 0; !in.failed() && i < p.homeColumn.size(); ++i)
        if (p.homeColumn[i] != p.Path[kHomeColumnStart + i])
            in.Fail(At(where + ".homeColumn", i), "differs from Path[" + std::to_string(kHomeColumnStart + i) + "]");
    return p;
}

// As with ReadCell, the result counts only while in.failed() is false. PositionIndex later decides
// the slot where the anchor is stored.
SeatAnchorData ReadAnchor(AssetReader& in, const Json& v, const std::string& where) {
    SeatAnchorData a;
    a.PositionIndex = static_cast<ludo::PositionIndex>(in.Member(v, where, "PositionIndex", kPositionIndexNames, "PositionIndex"));
    a.ProfilePosition = in.Point(v, where, "ProfilePosition");
    a.DicePanelPosition = in.Point(v, where, "DicePanelPosition");
    a.DicePosition = in.Point(v, where, "DicePosition");
    a.SkipTurnPanelPosition = in.Point(v, where, "SkipTurnPanelPosition");
    a.DiceNumberPanelPosition = in.Point(v, where, "DiceNumberPanelPosition");
    a.HandIconPosition = in.Point(v, where, "HandIconPosition");
    a.HandIconAnimPosition = in.Point(v, where, "HandIconAnimPosition");
    a.ReadyPanelPosition = in.Point(v, where, "ReadyPanelPosition");
    // Both side enums share one table, so RIGHT must be 0 and LEFT 1 in each.
    a.diceNumberAlign = static_cast<NumbersAlign>(in.Member(v, where, "diceNumberAlign", kSideNames, "NumbersAlign"));
    a.chatPanelPosition = static_cast<ChatPanel>(in.Member(v, where, "chatPanelPosition", kSideNames, "ChatPanel"));
    return a;
}

}  // namespace

// A value beyond the table gives an empty view; a negative one does too, since the cast to size_t
// makes it very large.
std::string_view CellTypeName(CellType value) {
    const auto i = static_cast<std::size_t>(value);
    return i < kCellTypeNames.size() ? kCellTypeNames[i] : std::string_view{};
}

// Falls back to an empty view as CellTypeName does.
std::string_view ArrowName(ludo::Arrow value) {
    const auto i = static_cast<std::size_t>(value);
    return i < kArrowNames.size() ? kArrowNames[i] : std::string_view{};
}

// The range test must come before the table look-up. An entry of -1 marks an id that no square
// uses, and the pointer returned is into `cells`, so it ends with the board or with a change to
// that list.
const CellData* BoardAsset::FindCell(int id) const {
    if (id < 0 || id >= kCellIdLimit || cellIndexById[id] < 0) return nullptr;
    return &cells[static_cast<std::size_t>(cellIndexById[id])];
}

Result<BoardAsset> ParseBoardAsset(std::string_view jsonText) {
    // With exceptions off, malformed text gives a discarded value, which the next line turns into
    // an error.
    const Json root = Json::parse(jsonText.begin(), jsonText.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return MakeError("board data: not valid JSON");

    AssetReader in;
    BoardAsset board;
    const std::string top = "board";
    // A format that is missing or not a text also reads as a different string; testing failed()
    // keeps this message for a text that is present but wrong.
    if (in.Text(root, top, "format") != "ludo-board" && !in.failed()) in.Fail("board.format", "must be \"ludo-board\"");
    // Called just for its check: version 1 is the sole one accepted, and the number is not kept.
    in.Int(root, top, "version", 1, 1);
    // Must be known before the squares, whose columns and rows are checked against it.
    board.gridSize = in.Int(root, top, "gridSize", 1, 64);
    board.cellSize = in.Number(root, top, "cellSize");
    if (!in.failed() && !(board.cellSize > 0)) in.Fail("board.cellSize", "must be above 0");
    board.picture = in.Text(root, top, "picture");

    // The -1 marks must be in place before the squares are read, as the test for repeated ids
    // looks for entries of 0 or more.
    board.cellIndexById.fill(-1);
    std::vector<CellRule> rules;
    if (const Json* cells = in.Array(root, top, "cells", 0)) {
        // Too long a list is refused here as a whole: the loop below tests failed() first and
        // reads no square.
        if (cells->size() > static_cast<std::size_t>(kCellIdLimit)) in.Fail("board.cells", "has more squares than ids");
        for (std::size_t i = 0; !in.failed() && i < cells->size(); ++i) {
            CellData cell = ReadCell(in, (*cells)[i], At("board.cells", i), board.gridSize);
            // Stops before cell.id is used as an index, since a failed read leaves defaults in the
            // cell.
            if (in.failed()) break;
            if (board.cellIndexById[cell.id] >= 0) in.Fail(At("board.cells", i), "id " + std::to_string(cell.id) + " is used twice");
            // Maps an id to a place in `cells`, which keeps file order: id 7 in the third entry
            // stores 2 at index 7. After a repeated id the entry is still written, but the
            // recorded error keeps the board from being returned.
            board.cellIndexById[cell.id] = static_cast<std::int16_t>(i);
            // The topology gets just the id, type and safe flag of a square, without its place on
            // the picture.
            rules.push_back({static_cast<std::int16_t>(cell.id), cell.type, cell.isSafe});
            board.cells.push_back(cell);
        }
    }
    ReadIds(in, root, top, "ring", board.ring);

    // The list has exactly kColorCount panels and ids lie in 0 to kColorCount - 1, so refusing
    // repeats also proves that no colour is left out.
    std::array<bool, kColorCount> seen{};
    if (const Json* panels = in.Array(root, top, "homePanels", kColorCount)) {
        for (std::size_t i = 0; !in.failed() && i < kColorCount; ++i) {
            HomePanelData panel = ReadPanel(in, (*panels)[i], At("board.homePanels", i));
            if (in.failed()) break;
            if (seen[panel.id]) in.Fail(At("board.homePanels", i), "panel id " + std::to_string(panel.id) + " is used twice");
            seen[panel.id] = true;
            // Stored by id, not by place in the file, so panels may be listed in any order and
            // homePanels[k] is still colour k.
            board.homePanels[panel.id] = panel;
        }
    }

    // Comes after the home panels because each win-box square is compared with the entry at
    // TotalPosition in the path of the same colour.
    if (const Json* winBox = in.Field(root, top, "winBox")) {
        board.winBox.position = in.PointValue(*winBox, "board.winBox");
        board.winBox.size = in.Number(*winBox, "board.winBox", "size");
        if (const Json* cells = in.Array(*winBox, "board.winBox", "cells", kColorCount))
            for (std::size_t k = 0; k < kColorCount; ++k) {
                board.winBox.cells[k] = in.IntValue((*cells)[k], At("board.winBox.cells", k), 0, kCellIdLimit - 1);
                if (!in.failed() && board.winBox.cells[k] != board.homePanels[k].Path[TotalPosition])
                    in.Fail(At("board.winBox.cells", k), "is not the win-box square of path " + std::to_string(k));
            }
    }

    // The same flags now track PositionIndex values, so the marks left by the panels must be
    // cleared.
    seen = {};
    if (const Json* anchors = in.Array(root, top, "seatAnchors", kColorCount)) {
        for (std::size_t i = 0; !in.failed() && i < kColorCount; ++i) {
            SeatAnchorData anchor = ReadAnchor(in, (*anchors)[i], At("board.seatAnchors", i));
            const auto index = static_cast<std::size_t>(anchor.PositionIndex);
            if (in.failed()) break;
            if (seen[index]) in.Fail(At("board.seatAnchors", i), "PositionIndex is used twice");
            seen[index] = true;
            // Placed by PositionIndex, so the order of the anchors in the file does not matter.
            board.seatAnchors[index] = anchor;
        }
    }
    // Errors from the reads and cross-checks above leave here, before a topology could be built
    // from default values.
    if (in.failed()) return MakeError(in.error());

    std::array<PathCells, kColorCount> paths{};
    // Paths are lined up by colour number, which holds because the panels were stored by id.
    for (int k = 0; k < kColorCount; ++k) paths[k] = board.homePanels[k].Path;
    board.topology = BoardTopology::Build(board.ring, paths, rules);
    // The reads above check single values and matching copies; whether ring, paths and squares fit
    // together as a board is decided by this check.
    if (!board.topology.Check().ok()) return MakeError("board data: " + DescribeTopologyCheck(board.topology.Check()));
    return board;
}

Result<BoardAsset> LoadBoardAsset(const std::string& filePath) {
    // Binary mode hands the bytes to the parser without translating line ends.
    std::ifstream file(filePath, std::ios::binary);
    if (!file) return MakeError("board data: cannot open " + filePath);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return MakeError("board data: cannot read " + filePath);
    auto board = ParseBoardAsset(text.str());
    // The parser knows nothing of files, so the path is added here: "board data: not valid JSON"
    // gets it in brackets at the end.
    if (!board) return MakeError(board.error() + " (" + filePath + ")");
    return board;
}

}  // namespace ludo::rules
