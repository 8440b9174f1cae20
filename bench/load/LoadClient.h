#pragma once
// LoadClient: many classic-SignalR hub connections to one loopback server, each sending one
// encrypted RPC envelope through "OnRequestEvent" after the other and timing each round trip
// until its "EventResponse" arrives. Raw Beast WebSockets on a few threads, so the generator
// costs little next to the server it measures.
//
// Pacing: with a rate, every connection sends at rate/connections per second (start times
// spread evenly), so the latencies are those of a server that is not saturated; with rate 0
// each connection sends its next request as soon as the reply is in (closed loop, the most
// the server gives).
//
// Not for: any address but 127.0.0.0/8 — Connect refuses others.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Result.h"

namespace ludo::load {

struct LoadOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    int connections = 2000;
    int threads = 4;
    double rate = 40000;         // round trips per second over all connections; 0 = closed loop
    std::string cipherText;      // the encrypted envelope every request carries
    std::string expectMethod;    // RPC name the replies must carry (checked on a sample)
    std::string aesKey;          // to check that sample
};

struct LoadResult {
    int connectionsOpened = 0;
    int connectionsHeld = 0;     // still open at the end
    uint64_t roundTrips = 0;     // during the measured window
    uint64_t badReplies = 0;     // sampled replies that were not the RPC's reply
    double seconds = 0;          // length of the measured window
    std::vector<uint32_t> latenciesNs;  // every measured round trip
};

class LoadClient {
public:
    explicit LoadClient(LoadOptions options);
    ~LoadClient();

    // Negotiates and opens every connection (in parallel over the threads).
    Result<void> Connect();
    // Sends for warm-up seconds unmeasured, then measures for `seconds` (or until
    // `maxRoundTrips` were measured), then stops sending. `atWindow(true)` runs as the measured
    // window opens, `atWindow(false)` as it closes (to sample the server's CPU there).
    LoadResult Run(double warmupSeconds, double seconds, uint64_t maxRoundTrips,
                   const std::function<void(bool opening)>& atWindow = {});
    // Closes every connection.
    void Close();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::load
