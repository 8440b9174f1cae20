#pragma once
// MatchLoad: M concurrent online matches played by bot clients over real hub connections to one
// loopback ludo-server. Each bot signs up (a fresh account), announces itself, joins its table
// (the P bots of a match create-and-join one room by name, so no search is needed), sends
// GAME_INIT and then plays as the match screen does: ON_DICE_ROLL on its turn and ON_PAWN_CLICK
// when its pawn clock starts, each after `think` seconds. A finished match is followed by the
// next one in a fresh room, so the load stays at M matches.
//
// Measured: matches completed, events received per second, the time from a client action to
// the server's answer (a roll to its ON_DICE_ROLL_RESPONSE at another seat, a pawn click to its
// ON_PAWN_CLICK_RESPONSE), connections held, and matches that stopped making turns.
//
// Not for: any address but 127.0.0.0/8. The P bots of a match share one client thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Result.h"

namespace ludo::load {

struct MatchLoadOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    int matches = 100;
    int players = 4;          // 2 or 4
    double think = 0;         // seconds before each roll and pawn click
    double stake = 0;         // rupees; the table ONLINE_CLASSIC_<players>_<stake> must exist
    int threads = 4;
    std::string aesKey;
    std::string runId;        // makes the accounts and rooms of this run unique
    double setupTimeout = 180;
};

struct MatchLoadResult {
    int connectionsOpened = 0;
    int connectionsHeld = 0;
    int seated = 0;              // bots that got into a room during set-up
    uint64_t matchesCompleted = 0;  // during the measured window (SET_WINNER)
    uint64_t matchesStarted = 0;    // during the measured window (GAME_START_RESPONSE)
    uint64_t events = 0;            // game events received during the window
    uint64_t callFrames = 0;        // ... in this many frames of server calls
    uint64_t refusals = 0;          // failed joins, refused sign-ups, tables that closed
    int stalledMatches = 0;         // matches without a turn in the last part of the window
    double seconds = 0;
    double setupSeconds = 0;
    std::vector<uint32_t> latenciesNs;
};

class MatchLoadClient {
public:
    explicit MatchLoadClient(MatchLoadOptions options);
    ~MatchLoadClient();

    // Opens every connection (blocking, in parallel over the threads).
    Result<void> Connect();
    // Signs every bot up and seats it, then measures for `seconds`. `atWindow(true)` runs as the
    // window opens, `atWindow(false)` as it closes.
    MatchLoadResult Run(double seconds, const std::function<void(bool opening)>& atWindow = {});
    void Close();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::load
