#pragma once
// MatchLog: what one refereed match leaves behind — the match file (DATA_DIR/matches/
// <HandId>.jsonl, one JSON event a line in the event format of `ludo-sim --trace`) and the
// revealed hand that GET /api/hand/<HandId> answers once the match is over (seed, players,
// every roll with its choice and value, every move, the ranks and prizes).
//
// Plain data; the referee owns one per match and hands finished lines to its host. Times are
// seconds since the start and never go back.
#include <string>
#include <vector>

#include "core/json/Json.h"
#include "core/wire/Enums.h"

namespace ludo::server {

struct HandPlayer {
    std::string UserId;
    int Pos = 0;
};
LUDO_RECORD(HandPlayer, UserId, Pos)

struct HandRoll {
    long long K = 0;
    std::string UserId;
    NumberChoice Choice = NumberChoice::ALL;
    int Value = 0;
};
LUDO_RECORD(HandRoll, K, UserId, Choice, Value)

struct HandMove {
    std::string UserId;
    int Pawn = 0;
    int From = -1;
    int To = 0;
};
LUDO_RECORD(HandMove, UserId, Pawn, From, To)

struct HandRank {
    std::string UserId;
    int Rank = 0;
    double WinAmt = 0;
};
LUDO_RECORD(HandRank, UserId, Rank, WinAmt)

// The revealed hand.
struct HandRecord {
    std::string HandId;
    std::string Seed;  // hex
    std::vector<HandPlayer> Players;
    std::vector<HandRoll> Rolls;
    std::vector<HandMove> Moves;
    std::vector<HandRank> Ranks;
};
LUDO_RECORD(HandRecord, HandId, Seed, Players, Rolls, Moves, Ranks)

class MatchLog {
public:
    // The board event and the start event; `t0` is the start on the room clock (seconds).
    void Start(double t0, const std::vector<HandPlayer>& players, GameMode mode, int maxTurnSkip, double stake);
    void Turn(double now, const std::string& user, int pos, int dice);
    void Roll(double now, long long k, const std::string& user, NumberChoice choice, int value);
    void Skip(double now, const std::string& user, int count);
    void Move(double now, const std::string& user, int pawn, int from, int to);
    void Capture(double now, const std::string& by, const std::string& user, int pawn, int from);
    void Rank(double now, const std::string& user, int rank);
    void End(double now, const std::vector<HandRank>& ranks);

    // The lines written since the last take.
    std::string TakeLines();

    HandRecord hand;

private:
    json::Json Event(double now, const char* name);
    void Add(const json::Json& event);

    double t0_ = 0;
    double last_ = 0;
    std::string pending_;
};

}  // namespace ludo::server
