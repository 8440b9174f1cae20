/*
 * Builds one JSON object per event as text and writes it to the given stream. Begin empties the
 * shared buffer and puts in the fields common to every line, Key, Int and Str append the event's
 * own fields, and End closes the object and writes it out. The calls must keep that order, since
 * each method only appends to what the buffer already holds. BeginGame has to come before a
 * match's first event, because Begin takes the match number and time origin from it.
 */
#include "game/MatchTrace.h"

#include <cinttypes>

#include "game/LGameController.h"
#include "game/LPlayerController.h"

namespace ludo {

namespace {
void AppendEscaped(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}
}  // namespace

void MatchTrace::BeginGame(int game, double startSeconds) {
    game_ = game;
    start_ = startSeconds;
}

void MatchTrace::Begin(const LGameController* match, const char* event) {
    line_.clear();
    line_ += "{\"game\":";
    line_ += std::to_string(game_);
    // Without a match, as for the board line, the time is 0; an engine time before the match's
    // start is also written as 0. With a start of 100 and an engine time of 102.5 the line says
    // 2.5.
    const double t = match ? match->Time().time - start_ : 0.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, ",\"t\":%.10g", t < 0 ? 0.0 : t);
    line_ += buf;
    line_ += ",\"ev\":\"";
    line_ += event;
    line_ += '"';
}

// The leading comma relies on Begin having written fields before it. The key goes in unescaped, so
// it must be text that needs no escaping, as the literals used here are.
void MatchTrace::Key(const char* key) {
    line_ += ",\"";
    line_ += key;
    line_ += "\":";
}

void MatchTrace::Int(const char* key, long long value) {
    Key(key);
    line_ += std::to_string(value);
}

void MatchTrace::Str(const char* key, const std::string& value) {
    Key(key);
    AppendEscaped(line_, value);
}

// The newline ends the record, and the whole line goes out in one fwrite.
void MatchTrace::End() {
    line_ += "}\n";
    std::fwrite(line_.data(), 1, line_.size(), out_);
}

void MatchTrace::WriteBoard(const rules::BoardAsset& board, const std::array<int, 4>& colorOrder) {
    Begin(nullptr, "board");
    Key("paths");
    line_ += '[';
    for (size_t k = 0; k < 4; ++k) {
        if (k) line_ += ',';
        line_ += '[';
        // Paths are written in the match's quadrant order, not the asset's: if colorOrder[0] is 2,
        // the first path is that of homePanels[2].
        const auto& path = board.homePanels[static_cast<size_t>(colorOrder[k])].Path;
        for (size_t i = 0; i < path.size(); ++i) {
            if (i) line_ += ',';
            line_ += std::to_string(path[i]);
        }
        line_ += ']';
    }
    line_ += ']';
    Key("safe");
    line_ += '[';
    // The loop index cannot decide the comma here, because skipped cells would leave one before
    // the first id.
    bool first = true;
    for (const rules::CellData& cell : board.cells) {
        if (!cell.isSafe) continue;  // the win-box squares are safe too
        if (!first) line_ += ',';
        first = false;
        line_ += std::to_string(cell.id);
    }
    line_ += ']';
    Key("winbox");
    line_ += '[';
    for (size_t k = 0; k < board.winBox.cells.size(); ++k) {
        if (k) line_ += ',';
        line_ += std::to_string(board.winBox.cells[k]);
    }
    line_ += ']';
    End();
}

void MatchTrace::OnMatchStart(const LGameController& match) {
    Begin(&match, "start");
    Key("players");
    line_ += '[';
    bool first = true;
    for (const LPlayerController* seat : match.GetPlayers()) {
        if (!first) line_ += ',';
        first = false;
        // The nested object is written by hand, since Key would put a comma right after its
        // opening brace.
        line_ += "{\"user\":";
        AppendEscaped(line_, seat->UserId);
        line_ += ",\"pos\":" + std::to_string(seat->Position) + ",\"home\":" + std::to_string(seat->HomePosition) +
                 ",\"bot\":" + (seat->IsBot ? "true" : "false") + "}";
    }
    line_ += ']';
    End();
}

void MatchTrace::OnTurnStart(const LGameController& match, const LTurnModel& turn) {
    Begin(&match, "turn");
    Str("user", turn.UserId);
    Int("pos", turn.Pos);
    Int("dice", turn.DiceNumber);
    End();
}

void MatchTrace::OnDiceRolled(const LGameController& match, const DiceRollData& roll) {
    Begin(&match, "roll");
    Str("user", roll.UserId);
    Int("value", roll.DiceNumber);
    End();
}

void MatchTrace::OnMoveStart(const LGameController& match, const std::string& userId, int pawn, int from, int to) {
    Begin(&match, "move");
    Str("user", userId);
    Int("pawn", pawn);
    Int("from", from);
    Int("to", to);
    End();
}

void MatchTrace::OnCapture(const LGameController& match, const std::string& byUserId, const std::string& victimUserId,
                           int pawn, int from) {
    Begin(&match, "capture");
    Str("by", byUserId);
    Str("user", victimUserId);
    Int("pawn", pawn);
    Int("from", from);
    End();
}

void MatchTrace::OnRank(const LGameController& match, const std::string& userId, int rank) {
    Begin(&match, "rank");
    Str("user", userId);
    Int("rank", rank);
    End();
}

void MatchTrace::OnMatchEnd(const LGameController& match, const std::vector<LWinningDataModel>& result) {
    Begin(&match, "end");
    Key("ranks");
    line_ += '[';
    // Entries keep the order of the result list; nothing is sorted by rank here.
    for (size_t i = 0; i < result.size(); ++i) {
        if (i) line_ += ',';
        line_ += "{\"user\":";
        AppendEscaped(line_, result[i].UserId);
        line_ += ",\"rank\":" + std::to_string(result[i].Rank) + "}";
    }
    line_ += ']';
    End();
}

}  // namespace ludo
