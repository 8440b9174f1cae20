// ludo-abuse: runs each abuse a hostile client can try against a ludo-server on 127.0.0.1 (one
// it starts, with the default limits and development OTPs) while a fresh client times its own
// RPC round trips ("notice", which reads the database), and prints per abuse what the fresh
// client saw (p50, p99, max, round trips over 100 ms) and the server's resident memory.
//
//   ludo-abuse [--seconds 5] [--attackers 32] [--rate 100] [--only NAME] [--server PATH]
//
// --rate is requests per second per attacker connection (0: as fast as each can send; the
// attackers then share this machine's cores with the server and the fresh client).
//
// Abuses: retrievepin (resets of one user's PIN), bodies (unfinished 8 MB uploads and 60 KB forms
// of empty fields), otp-guess (wrong codes), otp-spam (codes to new numbers), google-signups,
// rooms (a signed-in user creating rooms). Bounded in time; stops by itself.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/load/ServerProcess.h"
#include "core/crypto/Keys.h"
#include "core/wire/Constants.h"
#include "core/wire/RpcNames.h"
#include "core/wire/RpcRecords.h"
#include "core/wire/Rooms.h"
#include "tests/fixtures/HubTestClient.h"

#ifndef LUDO_SERVER_BINARY
// Without a definition from the build, the bare name is taken relative to the current directory,
// because posix_spawn does not search PATH.
#define LUDO_SERVER_BINARY "ludo-server"
#endif

namespace {

using namespace ludo;
using Clock = std::chrono::steady_clock;

struct Settings {
    double seconds = 5;
    int attackers = 32;
    double rate = 100;
    // Empty runs every window; otherwise it must equal a window's name exactly, and "idle" and
    // "bodies" count as names too.
    std::string only;
    std::string server = LUDO_SERVER_BINARY;
};

// Returns the number on the first status line that starts with `field`, in the kB that /proc uses,
// or -1 when the process or the field is not there. Pass the colon as well ("VmRSS:"), since the
// number is parsed right after the prefix.
long ResidentKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Drops what the server sent an attacker, so its queue does not grow.
void Drain(testing::HubTestClient& c) {
    // Takes one queued message per pass and ends when none is returned. The replies are discarded
    // unread: an attacker does not care whether its request was accepted.
    while (c.NextAny({HubClientMethod::EventResponse, HubClientMethod::OnConnectUser, HubClientMethod::OnRoomJoined,
                      HubClientMethod::OnRoomJoinFailed},
                     0.0)) {
    }
}

// A raw socket that announces a body and sends none of it.
int HoldBody(uint16_t port, size_t length) {
    // The caller owns the returned descriptor and must close it. The connection has to stay open
    // for as long as the server is meant to wait for the rest of the body.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Content-Length promises `length` bytes, but only the headers are sent, so the request stays
    // incomplete until the socket is closed.
    const std::string header = "POST /api/UploadProfilePic HTTP/1.1\r\nHost: x\r\nContent-Type: "
                               "application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    ::send(fd, header.data(), header.size(), MSG_NOSIGNAL);
    return fd;
}

void PostForm(uint16_t port, const std::string& body) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request = "POST /api/authorize HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
                                    "application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + body;
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        // Blocks until the first bytes of the answer arrive or the server closes, so each poster
        // has one request in flight and runs at the pace of the server.
        char buffer[512];
        (void)::recv(s, buffer, sizeof buffer, 0);
    }
    ::close(s);
}

// `ms` holds answered round trips only. Failed ones are just counted, so the percentiles must be
// read together with `failures`.
struct Figures {
    std::vector<double> ms;
    int failures = 0;
};

// Sequential "notice" round trips of one fresh client until `stop`.
Figures TimeFreshClient(uint16_t port, const std::atomic<bool>& stop) {
    Figures f;
    testing::HubTestClient fresh;
    // A client that cannot connect at all is reported as one failure with no samples, which Report
    // prints as zeros.
    if (!fresh.Connect(port).ok()) {
        f.failures = 1;
        return f;
    }
    while (!stop) {
        const auto t0 = Clock::now();
        // `stop` is looked at between round trips, so one that is already waiting for its reply
        // finishes or times out first and can outlast the window.
        if (!fresh.Rpc(RPC::GET_NOTICE) || !fresh.NextReply(RPC::GET_NOTICE, 20)) {
            ++f.failures;
            continue;
        }
        f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // The pause caps this client at under 200 round trips per second, so it measures the
        // server without adding much load of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f;
}

void Report(const std::string& name, Figures f, long rssBeforeKb, long rssPeakKb) {
    std::sort(f.ms.begin(), f.ms.end());
    // Needs the sorted order made above. With 200 samples, q = 0.99 picks index 198; the min keeps
    // the index inside the vector, and an empty vector gives 0.
    auto at = [&](double q) { return f.ms.empty() ? 0.0 : f.ms[std::min(f.ms.size() - 1, static_cast<size_t>(q * f.ms.size()))]; };
    const long over = std::count_if(f.ms.begin(), f.ms.end(), [](double v) { return v > 100; });
    std::printf("%-15s fresh client: %5zu round trips  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  >100 ms: %ld  failed: %d"
                "   server RSS %ld -> peak %ld MB\n",
                name.c_str(), f.ms.size(), at(0.5), at(0.99), f.ms.empty() ? 0.0 : f.ms.back(), over, f.failures,
                rssBeforeKb / 1024, rssPeakKb / 1024);
    std::fflush(stdout);
}

}  // namespace

// Starts one server, registers the victim, asks for the code to be guessed, then runs the windows
// one after another: idle, the listed attacks, bodies. All windows share that server, so accounts
// and rooms made in one are still part of its state in the next.
int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Out-of-range numbers are clamped, not refused: --seconds 600 runs 60. An option given
        // last without its value falls through to the unknown-argument branch.
        if (arg == "--seconds" && hasValue) s.seconds = std::clamp(std::atof(argv[++i]), 1.0, 60.0);
        else if (arg == "--attackers" && hasValue) s.attackers = std::clamp(std::atoi(argv[++i]), 1, 256);
        else if (arg == "--only" && hasValue) s.only = argv[++i];
        else if (arg == "--rate" && hasValue) s.rate = std::clamp(std::atof(argv[++i]), 0.0, 100000.0);
        else if (arg == "--server" && hasValue) s.server = argv[++i];
        else {
            std::fprintf(stderr, "ludo-abuse: unknown argument %s (see bench/load/ludo_abuse.cpp)\n", arg.c_str());
            return 2;
        }
    }
    load::ServerProcess server;
    if (auto started = server.Start(s.server, {"--dev"}, std::string(kDevelopmentAesKey)); !started) {
        std::fprintf(stderr, "ludo-abuse: %s\n", started.error().c_str());
        return 1;
    }
    const uint16_t port = server.Port();

    // The victim of the PIN resets and code guesses.
    testing::HubTestClient victim;
    // The number must stay the same as the one in the retrievepin attack below, which is aimed at
    // this account.
    if (!victim.Connect(port).ok() || !testing::RegisterOnHub(victim, server.DataDir(), "9876500001").ok()) {
        std::fprintf(stderr, "ludo-abuse: the victim could not register\n");
        return 1;
    }

    using Attack = std::function<void(testing::HubTestClient&, int attacker, int round)>;
    // Each attack is one step, called over and over with the attacker's index and its round
    // number. The vector's order is the order of the windows, and the names are what --only is
    // compared with.
    std::vector<std::pair<std::string, Attack>> attacks = {
        {"retrievepin",
         [](testing::HubTestClient& c, int, int) { c.Rpc(RPC::RETRIEVE_PIN, json::ToJson(RetrievePinReqModel{"9876500001"})); }},
        {"otp-guess",
         [](testing::HubTestClient& c, int, int round) {
             RegisterReqModel r;
             r.MobNo = "9876500002";
             r.UName = "Guess";
             r.PIN = "123456";
             r.ReferralCode = "WELCOME";
             // Walks the four-digit codes in order: round 0 tries 1000, round 8999 tries 9999,
             // round 9000 starts over. The attacker index is not used, so every attacker tries the
             // same sequence.
             r.Otp = std::to_string(1000 + round % 9000);
             c.Rpc(RPC::REGISTER_USER, json::ToJson(r));
         }},
        {"otp-spam",
         [](testing::HubTestClient& c, int attacker, int round) {
             // Gives each attacker its own block of 100,000 ten-digit numbers: attacker 3 in round
             // 42 yields 9710300042. With at most 256 attackers the sum stays below 36,000,000, so
             // it has eight digits and blocks do not overlap.
             const std::string mob = "97" + std::to_string(10'000'000 + attacker * 100'000 + round % 100'000).substr(0, 8);
             c.Rpc(RPC::GET_OTP, json::ToJson(OtpReqModel{mob, "Spam", "123456", "WELCOME", std::nullopt}));
         }},
        {"google-signups",
         [](testing::HubTestClient& c, int attacker, int round) {
             RegisterReqModel r;
             // Attacker and round together make each login new, while the device id is the same
             // for all of them.
             r.LoginId = "g-" + std::to_string(attacker) + "-" + std::to_string(round);
             r.PIN = r.LoginId;
             r.DeviceId = "farm";
             r.ReferralCode = "WELCOME";
             c.Rpc(RPC::REGISTER_USER, json::ToJson(r));
         }},
        {"rooms",
         [](testing::HubTestClient& c, int attacker, int round) {
             // Round 0 only signs the attacker up and connects its user; rooms are created from
             // round 1 on. The reply is awaited here because the user id in it is needed for the
             // connect.
             if (round == 0) {
                 RegisterReqModel r;
                 r.LoginId = "g-rooms-" + std::to_string(attacker);
                 r.PIN = r.LoginId;
                 r.DeviceId = "rooms";
                 c.Rpc(RPC::REGISTER_USER, json::ToJson(r));
                 auto reply = c.NextReply(RPC::REGISTER_USER, 10);
                 if (reply && reply->Status) testing::ConnectUserOnHub(c, (*reply->Data.find("UserId")).get<std::string>(), "rooms");
                 return;
             }
             RoomOptions o;
             o.MaxPlayers = 2;
             o.EmptyRoomTtl = 3600;
             c.InvokeRecord(NetworkConstent::JoinRoom,
                            JoinOrCreateRoomRequest("ONLINE_CLASSIC_2_10", "room-" + std::to_string(attacker) + "-" +
                                                                               std::to_string(round),
                                                    "LudoPlugin", o, true));
         }},
    };

    // The registration code the guessers aim at.
    {
        // Waiting for the reply makes sure the request has been handled before any guessing
        // starts. The number must match the one in otp-guess. The asker disconnects at the end of
        // this block, before the first window.
        testing::HubTestClient asker;
        if (asker.Connect(port).ok()) {
            asker.Rpc(RPC::GET_OTP, json::ToJson(OtpReqModel{"9876500002", "Real", "123456", "WELCOME", std::nullopt}));
            asker.NextReply(RPC::GET_OTP, 10);
        }
    }

    // Runs one window: the abuse and the fresh client work on two threads while this one sleeps
    // for the window's length, then both are told to stop. `abuse` must return soon after `stop`
    // becomes true, or the join below hangs.
    auto runWindow = [&](const std::string& name, const std::function<void(const std::atomic<bool>&)>& abuse) {
        if (!s.only.empty() && s.only != name) return;
        const long before = ResidentKb(server.Pid(), "VmRSS:");
        std::atomic<bool> stop{false};
        Figures figures;
        std::thread timer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the abuse gets going first
            figures = TimeFreshClient(port, stop);
        });
        std::thread attack([&] { abuse(stop); });
        std::this_thread::sleep_for(std::chrono::duration<double>(s.seconds));
        // VmHWM is the highest resident size since the server started, so a window also shows a
        // peak reached in an earlier one. Use --only to see one abuse by itself.
        const long peak = ResidentKb(server.Pid(), "VmHWM:");
        stop = true;
        // `figures` is written by the timer thread without a lock, so it may be read only after
        // this join.
        timer.join();
        attack.join();
        Report(name, std::move(figures), before, peak);
    };

    runWindow("idle", [](const std::atomic<bool>& stop) {
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    for (auto& [name, attack] : attacks) {
        // The init-capture copies the attack because a structured binding cannot be captured by a
        // lambda before C++20.
        runWindow(name, [&, attack = attack](const std::atomic<bool>& stop) {
            std::vector<std::thread> threads;
            for (int a = 0; a < s.attackers; ++a) {
                threads.emplace_back([&, a] {
                    testing::HubTestClient c;
                    // An attacker that cannot connect drops out silently, so the window then runs
                    // with fewer of them.
                    if (!c.Connect(port).ok()) return;
                    const auto start = Clock::now();
                    for (int round = 0; !stop; ++round) {
                        attack(c, a, round);
                        if (round % 16 == 0) Drain(c);
                        // Sleeps to a fixed schedule from `start`, not for a fixed gap. At rate
                        // 100, round 0 ends at 10 ms and round 1 at 20 ms, and an attacker that
                        // fell behind sends without pause until it has caught up.
                        if (s.rate > 0)
                            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                                      std::chrono::duration<double>((round + 1) / s.rate)));
                    }
                });
            }
            for (auto& t : threads) t.join();
        });
    }
    runWindow("bodies", [&](const std::atomic<bool>& stop) {
        std::vector<int> held;
        // The 40 uploads announce 320 MB in total and stay open until the posters are done. Failed
        // connects are kept as -1 and skipped when closing.
        for (int i = 0; i < 40; ++i) held.push_back(HoldBody(port, 8'000'000));
        const std::string empties(60 * 1024, '&');
        std::vector<std::thread> posters;
        // Eight posters run whatever --attackers and --rate say, each sending its next form as
        // soon as the previous one is answered.
        for (int t = 0; t < 8; ++t)
            posters.emplace_back([&] {
                while (!stop) PostForm(port, empties);
            });
        for (auto& t : posters) t.join();
        for (int fd : held)
            if (fd >= 0) ::close(fd);
    });
    // The figures are for reading, not a pass or fail: the exit code is 0 however slow the fresh
    // client was. Leaving main destroys `server`, which stops the child.
    return 0;
}
