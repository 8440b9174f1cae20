/*
 * Records one match in two forms at once: JSON lines for the match file and the hand record kept
 * in memory. Each event is stamped relative to the start and dumped with a newline into pending_,
 * where it waits until TakeLines empties it. Start has to come first, since it sets the time
 * origin and puts the board event ahead of the rest. Turns, skips, captures and single rank events
 * exist only as lines and leave the hand untouched.
 */
#include "server/referee/MatchLog.h"

#include <algorithm>

#include "core/rules/ClassicBoard.h"

namespace ludo::server {

namespace {

// The board as `ludo-sim --trace` writes it: each colour's path of square ids, the safe squares
// and the win-box squares.
json::Json BoardEvent() {
    const rules::BoardTopology& board = rules::ClassicBoard();
    json::Json paths = json::Json::array();
    json::Json winbox = json::Json::array();
    std::vector<int> safe;
    for (int color = 0; color < rules::kColorCount; ++color) {
        json::Json path = json::Json::array();
        for (int i = 0; i < rules::kPathLength; ++i) {
            const int cell = board.CellAt(color, i);
            path.push_back(cell);
            // Several paths can cross one square, so it is looked up first and listed once. The
            // square at TotalPosition is listed even if IsSafeCell says no.
            const bool known = std::find(safe.begin(), safe.end(), cell) != safe.end();
            if (!known && (board.IsSafeCell(cell) || i == rules::TotalPosition)) safe.push_back(cell);
        }
        paths.push_back(std::move(path));
        winbox.push_back(board.CellAt(color, rules::TotalPosition));
    }
    std::sort(safe.begin(), safe.end());
    json::Json out = json::Json::object();
    out["game"] = 0;
    out["t"] = 0;
    out["ev"] = "board";
    out["paths"] = std::move(paths);
    out["safe"] = safe;
    out["winbox"] = std::move(winbox);
    return out;
}

}  // namespace

json::Json MatchLog::Event(double now, const char* name) {
    // With t0_ at 100, a call at 103.5 gives 3.5; a following call at 103 would give 3 but is
    // written as 3.5, so the lines stay in time order.
    double t = now - t0_;
    if (t < last_) t = last_;
    last_ = t;
    json::Json e = json::Json::object();
    e["game"] = 0;
    e["t"] = t;
    e["ev"] = name;
    return e;
}

void MatchLog::Add(const json::Json& event) {
    pending_ += json::Dump(event);
    pending_ += '\n';
}

void MatchLog::Start(double t0, const std::vector<HandPlayer>& players, GameMode mode, int maxTurnSkip, double stake) {
    t0_ = t0;
    // Reset together with t0_, or Event would hold the start event at an older match's last time.
    last_ = 0;
    hand.Players = players;
    Add(BoardEvent());
    json::Json e = Event(t0, "start");
    json::Json list = json::Json::array();
    for (const auto& p : players)
        list.push_back(json::Json{{"user", p.UserId}, {"pos", p.Pos}, {"home", p.Pos}, {"bot", false}});
    e["players"] = std::move(list);
    e["mode"] = std::string(json::EnumName(mode));
    e["max_turn_skip"] = maxTurnSkip;
    e["stake"] = stake;
    Add(e);
}

void MatchLog::Turn(double now, const std::string& user, int pos, int dice) {
    json::Json e = Event(now, "turn");
    e["user"] = user;
    e["pos"] = pos;
    e["dice"] = dice;
    Add(e);
}

void MatchLog::Roll(double now, long long k, const std::string& user, NumberChoice choice, int value) {
    // The roll number k is kept in the hand only; the line goes without it.
    hand.Rolls.push_back({k, user, choice, value});
    json::Json e = Event(now, "roll");
    e["user"] = user;
    e["value"] = value;
    e["choice"] = std::string(json::EnumName(choice));
    Add(e);
}

void MatchLog::Skip(double now, const std::string& user, int count) {
    json::Json e = Event(now, "skip");
    e["user"] = user;
    e["count"] = count;
    Add(e);
}

void MatchLog::Move(double now, const std::string& user, int pawn, int from, int to) {
    hand.Moves.push_back({user, pawn, from, to});
    json::Json e = Event(now, "move");
    e["user"] = user;
    e["pawn"] = pawn;
    e["from"] = from;
    e["to"] = to;
    Add(e);
}

void MatchLog::Capture(double now, const std::string& by, const std::string& user, int pawn, int from) {
    json::Json e = Event(now, "capture");
    e["by"] = by;
    e["user"] = user;
    e["pawn"] = pawn;
    e["from"] = from;
    Add(e);
}

void MatchLog::Rank(double now, const std::string& user, int rank) {
    json::Json e = Event(now, "rank");
    e["user"] = user;
    e["rank"] = rank;
    Add(e);
}

void MatchLog::End(double now, const std::vector<HandRank>& ranks) {
    // The win amounts stay in the hand; the line below carries just user and rank.
    hand.Ranks = ranks;
    json::Json e = Event(now, "end");
    json::Json list = json::Json::array();
    for (const auto& r : ranks) list.push_back(json::Json{{"user", r.UserId}, {"rank", r.Rank}});
    e["ranks"] = std::move(list);
    Add(e);
}

std::string MatchLog::TakeLines() {
    std::string out;
    // The swap leaves pending_ empty, so a line is handed out once; with nothing new the result is
    // an empty string.
    out.swap(pending_);
    return out;
}

}  // namespace ludo::server
