// ludo-load: load on a ludo-server on 127.0.0.1 over real hub connections, in one of two modes
// (kUsage below lists the options; --help prints them):
//   - RPC round trips (default): N connections time "getcontactusdata" (or "notice") from the
//     encrypted envelope through "OnRequestEvent" to its reply through "EventResponse";
//   - matches (--matches M): M concurrent online matches of 2 or 4 bot players (MatchLoad.h),
//     reporting matches completed, events/s, action-to-answer latency, server CPU and memory.
// Bounded in time; stops by itself.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "bench/load/ClientThreads.h"
#include "bench/load/LoadClient.h"
#include "bench/load/MatchLoad.h"
#include "bench/load/ServerProcess.h"
#include "core/crypto/Cipher.h"
#include "core/crypto/Keys.h"
#include "core/wire/Envelope.h"

#ifndef LUDO_SERVER_BINARY
#define LUDO_SERVER_BINARY "ludo-server"
#endif

namespace {

using namespace ludo;
using namespace ludo::load;

// Options of both modes, with the defaults shown in kUsage; keep the two in step. `matches` above
// 0 selects the match mode, which does not use `connections`, `warmup`, `rate`, `rpc` or
// `maxRoundTrips` for its load.
struct Settings {
    int connections = 2000;
    double seconds = 10;
    double warmup = 2;
    // Summed over all connections: 40000 over 2000 connections is 20 round trips per second on
    // each.
    double rate = 40000;
    int threads = 4;
    std::string rpc = "getcontactusdata";
    // Empty means that main starts a server of its own. The server path, thread counts, CPU list
    // and pause scale matter only in that case.
    std::string target;
    // Used only together with `target`; 0 leaves the CPU and memory figures out of the report.
    int serverPid = 0;
    std::string server = LUDO_SERVER_BINARY;
    int serverIoThreads = 3;
    int serverWorkers = 2;
    uint64_t maxRoundTrips = 100'000'000;
    std::string aesKey = std::string(kDevelopmentAesKey);
    // match mode
    int matches = 0;
    int players = 4;
    double think = 0;
    double stake = 0;
    std::string pauseScale;  // for the server it starts
    std::string serverCpus;  // taskset -c for the server it starts
};

constexpr const char* kUsage =
    "usage: ludo-load [options]\n"
    "RPC round trips (default):\n"
    "  --connections N        hub connections (default 2000)\n"
    "  --rate R               round trips/s over all connections; 0 = closed loop (default 40000)\n"
    "  --rpc NAME             getcontactusdata (default) or notice\n"
    "  --warmup S             unmeasured seconds first (default 2)\n"
    "  --max-round-trips N    stop the window after N round trips\n"
    "Matches:\n"
    "  --matches M            M concurrent matches played by bot clients\n"
    "  --players 2|4          players per match (default 4)\n"
    "  --think S              seconds each bot waits before a roll or a pawn click (default 0)\n"
    "  --stake RUPEES         the table's stake; ONLINE_CLASSIC_<players>_<stake> (default 0)\n"
    "  --referee-pause-scale X  passed to the server it starts (default: the server's, 1)\n"
    "Both:\n"
    "  --seconds S            length of the measured window, at most 300 (default 10)\n"
    "  --threads N            client threads (default 4)\n"
    "  --target 127.0.0.1:PORT  a running server (loopback only) ...\n"
    "  --server-pid PID       ... whose CPU and memory are read from /proc\n"
    "  --server PATH          otherwise the server to start (default: the one built here)\n"
    "  --server-io-threads N, --server-workers N   its threads (default 3 and 2)\n"
    "  --server-cpus LIST     start it under taskset -c LIST (e.g. 0,1)\n"
    "  --aes-key KEY          the 32-byte message key (default: the development key)\n"
    "  --help                 this text\n";

// Returns 2, so a script can tell a wrong command line from a run that failed or missed its
// checks, which gives 1.
int Usage(const char* why) {
    std::fprintf(stderr, "ludo-load: %s\n%s", why, kUsage);
    return 2;
}

// Accepts a number only when nothing follows it and it lies within min and max, both included:
// "10x" is refused, and so is 0 when min is 1.
std::optional<double> Number(const char* text, double min, double max) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!end || *end || v < min || v > max) return std::nullopt;
    return v;
}

// The soft descriptor limit raised to the hard one: 2,000 sockets need more than the usual 1,024.
void RaiseFdLimit(int needed) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Read again because setrlimit may have failed. The 64 are spare descriptors for things other
    // than the connections, and a shortage only warns: the run goes on and shows in the count of
    // opened connections.
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < static_cast<rlim_t>(needed) + 64)
        std::fprintf(stderr, "ludo-load: warning: only %llu descriptors for %d connections\n",
                     static_cast<unsigned long long>(limit.rlim_cur), needed);
}

// `sorted` must be in ascending order and in nanoseconds. With 1000 samples, p = 0.5 picks index
// 500; the min keeps p near 1 inside the vector, and no samples give 0.
double Percentile(std::vector<uint32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[index] / 1000.0;  // microseconds
}

// --matches: the match load and its report.
int RunMatches(const Settings& s, const std::string& host, uint16_t port, int pid) {
    MatchLoadOptions options;
    options.host = host;
    options.port = port;
    options.matches = s.matches;
    options.players = s.players;
    options.think = s.think;
    options.stake = s.stake;
    options.threads = s.threads;
    options.aesKey = s.aesKey;
    // Seconds modulo a million plus the process id: time 1700000123 in process 4567 gives
    // "123p4567". A server that keeps its data between runs would otherwise meet the same account
    // and room names again.
    options.runId = std::to_string(static_cast<long long>(time(nullptr)) % 1000000) + "p" + std::to_string(getpid());
    const int connections = s.matches * s.players;
    // Main raised the limit for `connections`; this call checks it again for the number of sockets
    // that the matches need, such as 400 for 100 matches of 4.
    RaiseFdLimit(connections * 2);
    std::printf("ludo-load: %d matches of %d players (%d connections) to %s:%u, think %.2f s, stake %g, %d client threads\n",
                s.matches, s.players, connections, host.c_str(), port, s.think, s.stake, s.threads);
    std::fflush(stdout);
    MatchLoadClient client(options);
    // This only opens the connections. Signing up and seating the bots happens inside Run, before
    // its measured window.
    if (auto connected = client.Connect(); !connected) {
        std::fprintf(stderr, "ludo-load: %s\n", connected.error().c_str());
        return 1;
    }
    std::optional<double> cpuBefore, cpuAfter, rss;
    // Called once as the window opens and once as it closes, so the CPU time of the set-up is left
    // out. Memory is read only at the close, with all the play of the window behind it.
    MatchLoadResult result = client.Run(s.seconds, [&](bool opening) {
        if (pid <= 0) return;
        // The conditional picks which optional is assigned. If the process is gone the optional
        // stays empty, and the report says "unknown" instead of showing a false zero.
        if (auto c = ProcessCpuSeconds(pid)) (opening ? cpuBefore : cpuAfter) = *c;
        if (!opening)
            if (auto r = ProcessResidentBytes(pid)) rss = *r;
    });
    client.Close();
    // Percentile and the maximum below both rely on this order.
    std::sort(result.latenciesNs.begin(), result.latenciesNs.end());
    const double p50 = Percentile(result.latenciesNs, 0.50), p99 = Percentile(result.latenciesNs, 0.99);
    // Matches still in play when the window closes are not counted, so a window shorter than a
    // match shows few completions or none.
    const double perSecond = result.seconds > 0 ? result.matchesCompleted / result.seconds : 0;
    std::printf("set-up: %d of %d bots seated in %.1f s\n", result.seated, connections, result.setupSeconds);
    std::printf("connections held: %d of %d (opened %d)\n", result.connectionsHeld, connections, result.connectionsOpened);
    std::printf("matches: %llu completed, %llu started in %.1f s = %.2f completed/s; still making turns %d of %d; "
                "refusals %llu\n",
                static_cast<unsigned long long>(result.matchesCompleted),
                static_cast<unsigned long long>(result.matchesStarted), result.seconds, perSecond,
                s.matches - result.stalledMatches, s.matches, static_cast<unsigned long long>(result.refusals));
    std::printf("events: %llu = %.0f/s received, %.2f per frame\n", static_cast<unsigned long long>(result.events),
                result.seconds > 0 ? result.events / result.seconds : 0,
                result.callFrames > 0 ? static_cast<double>(result.events) / result.callFrames : 0);
    std::printf("action to answer (%zu samples): p50 %.1f us, p99 %.1f us, max %.1f us\n", result.latenciesNs.size(), p50,
                p99, result.latenciesNs.empty() ? 0.0 : result.latenciesNs.back() / 1000.0);
    double cores = 0;
    if (cpuBefore && cpuAfter && result.seconds > 0) {
        // CPU seconds per second of wall time: 15 s used in a 10 s window is 1.5 cores. At 30
        // completed matches per second that makes 20 per core.
        cores = (*cpuAfter - *cpuBefore) / result.seconds;
        std::printf("server CPU: %.2f cores; completed matches per server core: %.2f/s\n", cores,
                    cores > 0 ? perSecond / cores : 0);
    } else {
        std::printf("server CPU: unknown (give --server-pid with --target)\n");
    }
    // Divides the whole resident memory by the connections, including what the server uses when
    // idle, so the figure per connection falls as their number grows.
    if (rss) std::printf("server memory: %.1f MB resident, %.1f KB per connection\n", *rss / 1e6, *rss / 1024.0 / connections);
    // Success needs every connection held and no stalled match. Refusals are printed but do not
    // change the exit code.
    return result.connectionsHeld == connections && result.stalledMatches == 0 ? 0 : 1;
}

}  // namespace

// Parses the options, builds the encrypted request, then either checks the target or starts a
// server. From there the run splits: match mode goes to RunMatches and returns, and the default
// mode warms up, measures and reports here.
int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every option but --help takes a value, so help is handled first and a lone last option
        // is an error.
        if (i + 1 >= argc) return Usage(("missing value for " + arg).c_str());
        const char* v = argv[++i];
        std::optional<double> n;
        // Each branch tests the name and parses the value in one condition. A known name with a
        // bad value, such as --players 3, fails its own branch, matches no later one and ends in
        // Usage. Integer options drop a fraction: 2.9 threads become 2.
        if (arg == "--connections" && (n = Number(v, 1, 20000))) s.connections = static_cast<int>(*n);
        else if (arg == "--seconds" && (n = Number(v, 0.5, 300))) s.seconds = *n;
        else if (arg == "--warmup" && (n = Number(v, 0, 60))) s.warmup = *n;
        else if (arg == "--rate" && (n = Number(v, 0, 10'000'000))) s.rate = *n;
        else if (arg == "--threads" && (n = Number(v, 1, 64))) s.threads = static_cast<int>(*n);
        else if (arg == "--server-io-threads" && (n = Number(v, 1, 256))) s.serverIoThreads = static_cast<int>(*n);
        else if (arg == "--server-workers" && (n = Number(v, 1, 256))) s.serverWorkers = static_cast<int>(*n);
        else if (arg == "--server-pid" && (n = Number(v, 1, 1e9))) s.serverPid = static_cast<int>(*n);
        else if (arg == "--max-round-trips" && (n = Number(v, 1, 1e12))) s.maxRoundTrips = static_cast<uint64_t>(*n);
        else if (arg == "--rpc" && (std::string(v) == "getcontactusdata" || std::string(v) == "notice")) s.rpc = v;
        else if (arg == "--matches" && (n = Number(v, 1, 5000))) s.matches = static_cast<int>(*n);
        else if (arg == "--players" && (n = Number(v, 2, 4)) && (*n == 2 || *n == 4)) s.players = static_cast<int>(*n);
        else if (arg == "--think" && (n = Number(v, 0, 60))) s.think = *n;
        else if (arg == "--stake" && (n = Number(v, 0, 100000))) s.stake = *n;
        else if (arg == "--referee-pause-scale" && (n = Number(v, 0, 60))) s.pauseScale = v;
        else if (arg == "--server-cpus") s.serverCpus = v;
        else if (arg == "--target") s.target = v;
        else if (arg == "--server") s.server = v;
        else if (arg == "--aes-key") s.aesKey = v;
        else return Usage(("bad argument " + arg + " " + v).c_str());
    }
    // Must come before the server is started: a child inherits the limits of its parent, so this
    // raises the server's descriptor limit too.
    RaiseFdLimit(s.connections * 2);

    LoadOptions options;
    options.connections = s.connections;
    options.threads = s.threads;
    options.rate = s.rate;
    // The reply is expected under the same method name that the request below carries.
    options.expectMethod = s.rpc;
    options.aesKey = s.aesKey;
    // Also serves as the check of the key in both modes, so a wrong length is reported before any
    // server is started.
    auto cipher = Cipher::Create(s.aesKey);
    if (!cipher) return Usage("the AES key must be 32 bytes");
    BaseDataModel request;
    request.Type = RequestType::RPC;
    request.Method = s.rpc;
    request.Data = s.rpc == "notice" ? json::Json::object() : json::Json{{"AppVer", "1.0"}, {"Platform", "Android"}};
    // The envelope is encrypted once, ahead of the run, and handed over as finished text.
    options.cipherText = EncodeEnvelope(request, *cipher);

    // Declared outside the branch so that it lives until main returns; its destructor then stops
    // the child on every path. With --target it is never started, and stopping it does nothing.
    ServerProcess server;
    // A template that mkstemp fills in place, so the array must be writable. It names a real file
    // only when a match load starts its own server.
    char configPath[] = "/tmp/ludo-load-config-XXXXXX";
    int pid = s.serverPid;
    if (!s.target.empty()) {
        // Splits at the last colon, so the host is all that stands before it and the port is what
        // follows.
        const auto colon = s.target.rfind(':');
        if (colon == std::string::npos) return Usage("--target needs 127.0.0.1:PORT");
        options.host = s.target.substr(0, colon);
        auto port = Number(s.target.c_str() + colon + 1, 1, 65535);
        if (!port) return Usage("--target needs 127.0.0.1:PORT");
        options.port = static_cast<uint16_t>(*port);
        // The load must stay on this machine, so any other host ends the program before a
        // connection is opened.
        if (!IsLoopback(options.host)) return Usage("only 127.0.0.0/8 targets are allowed");
    } else {
        std::vector<std::string> args = {"--io-threads", std::to_string(s.serverIoThreads), "--workers",
                                         std::to_string(s.serverWorkers)};
        // A match load signs up thousands of bots from one address: the server it starts allows that.
        if (s.matches > 0) {
            const int fd = mkstemp(configPath);
            if (fd < 0) return Usage("cannot write the server's configuration");
            const std::string config =
                R"({"Limits": {"SignUpsPerSource": {"Count": 1000000, "WindowSeconds": 3600}}})";
            // A short write counts as a failure, since the server would otherwise read a cut-off
            // configuration.
            const bool written = write(fd, config.data(), config.size()) == static_cast<ssize_t>(config.size());
            close(fd);
            if (!written) return Usage("cannot write the server's configuration");
            args.insert(args.end(), {"--config", configPath});
        }
        if (!s.pauseScale.empty()) args.insert(args.end(), {"--referee-pause-scale", s.pauseScale});
        // Returns once the server has printed its port, so Port() and Pid() below are valid and
        // the clients can connect at once.
        auto started = server.Start(s.server, args, s.aesKey, s.serverCpus);
        if (!started) {
            std::fprintf(stderr, "ludo-load: %s\n", started.error().c_str());
            return 1;
        }
        options.port = server.Port();
        // Replaces any --server-pid, which has a meaning only with --target.
        pid = server.Pid();
    }

    if (s.matches > 0) {
        const int code = RunMatches(s, options.host, options.port, pid);
        if (s.target.empty()) unlink(configPath);  // the server has read it
        return code;
    }

    // The string made for the pacing text is a temporary. It lives until the whole printf call has
    // ended, so its c_str() may be passed here but not kept in a variable.
    std::printf("ludo-load: %d connections to %s:%u, rpc \"%s\", %s, %d client threads\n", s.connections,
                options.host.c_str(), options.port, s.rpc.c_str(),
                s.rate > 0 ? ("paced at " + std::to_string(static_cast<long long>(s.rate)) + " round trips/s").c_str()
                           : "closed loop",
                s.threads);
    std::fflush(stdout);
    LoadClient client(options);
    if (auto connected = client.Connect(); !connected) {
        std::fprintf(stderr, "ludo-load: %s\n", connected.error().c_str());
        return 1;
    }

    std::optional<double> cpuBefore, cpuAfter;
    // The callback marks the edges of the measured window, so CPU used during the warm-up is not
    // charged to the round trips.
    LoadResult result = client.Run(s.warmup, s.seconds, s.maxRoundTrips, [&](bool opening) {
        if (pid <= 0) return;
        if (auto c = ProcessCpuSeconds(pid)) (opening ? cpuBefore : cpuAfter) = *c;
    });
    client.Close();

    std::sort(result.latenciesNs.begin(), result.latenciesNs.end());
    const double rate = result.seconds > 0 ? result.roundTrips / result.seconds : 0;
    const double p50 = Percentile(result.latenciesNs, 0.50);
    const double p99 = Percentile(result.latenciesNs, 0.99);
    const double p999 = Percentile(result.latenciesNs, 0.999);
    std::printf("connections held: %d of %d (opened %d)\n", result.connectionsHeld, s.connections, result.connectionsOpened);
    std::printf("round trips: %llu in %.2f s = %.0f/s (bad replies in the sample: %llu)\n",
                static_cast<unsigned long long>(result.roundTrips), result.seconds, rate,
                static_cast<unsigned long long>(result.badReplies));
    std::printf("latency: p50 %.1f us, p99 %.1f us, p99.9 %.1f us, max %.1f us\n", p50, p99, p999,
                result.latenciesNs.empty() ? 0.0 : result.latenciesNs.back() / 1000.0);
    double cores = 0;
    if (cpuBefore && cpuAfter && result.seconds > 0) {
        // The same sum as in match mode: 20 CPU seconds in a 10 s window are 2 cores, and 40000
        // round trips per second then make 20000 per core.
        cores = (*cpuAfter - *cpuBefore) / result.seconds;
        std::printf("server CPU: %.2f cores; round trips per server core: %.0f/s\n", cores, cores > 0 ? rate / cores : 0);
    } else {
        std::printf("server CPU: unknown (give --server-pid with --target)\n");
    }
    auto verdict = [](bool ok) { return ok ? "ok" : "MISSED"; };
    // Percentiles are in microseconds, so 2000 stands for the 2 ms in the text. Without CPU
    // figures `cores` is 0 and the last target prints MISSED.
    std::printf("targets: all held %s; p50 < 200 us %s; p99 < 2 ms %s; >= 20000 round trips/s per core %s\n",
                verdict(result.connectionsHeld == s.connections), verdict(p50 < 200), verdict(p99 < 2000),
                verdict(cores > 0 && rate / cores >= 20000));
    // The latency and per-core targets are only printed. The exit code depends on bad replies and
    // lost connections, so a slow machine does not fail the run.
    return result.badReplies == 0 && result.connectionsHeld == s.connections ? 0 : 1;
}
