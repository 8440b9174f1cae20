// MatchLoad: the bot clients of a match load (see MatchLoad.h).
#include "bench/load/MatchLoad.h"

#include "bench/load/ClientThreads.h"
#include "bench/load/HubHandshake.h"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <deque>
#include <future>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "bench/load/LoadClient.h"
#include "core/crypto/Cipher.h"
#include "core/rules/ClassicBoard.h"
#include "core/rules/PawnRules.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/Constants.h"
#include "core/wire/Envelope.h"
#include "core/wire/EventPayloads.h"
#include "core/wire/RpcAccountRecords.h"
#include "core/wire/RpcNames.h"

namespace ludo::load {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// What one client thread counts; its own thread writes, the main thread reads the atomics.
struct Counters {
    // Not atomic: only the owning thread appends, and Run has that same thread make the copy it
    // merges.
    std::vector<uint32_t> latencies;
    std::atomic<uint64_t> events{0}, frames{0}, completed{0}, started{0}, refusals{0};
    std::atomic<int> seated{0};
};

// Nanoseconds since `t`, capped at UINT32_MAX, so anything beyond about 4.29 s is recorded as that
// maximum instead of wrapping round to a small number.
uint32_t SinceNs(Clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count();
    return static_cast<uint32_t>(std::min<long long>(ns, UINT32_MAX));
}

}  // namespace

struct Bot;

// The bots of one match; they share a client thread, so this needs no locks.
struct Group {
    // Part of the room name in Join, which is how the bots of one group end up asking for the same
    // table.
    int id = 0;
    std::vector<std::shared_ptr<Bot>> bots;
    // One roll is timed per group, not per bot: the bot on turn sets these three fields, and
    // whichever bot handles the response first takes the sample and clears the flag.
    bool rollPending = false;
    std::string rollUser;
    Clock::time_point rollSentAt{};
    // Starts at construction, so a match that never gets a turn is still seen as stalled once
    // enough time has passed.
    Clock::time_point lastTurn = Clock::now();
    // The last round counted as completed. It starts at -1 because the bots start at round 0,
    // whose end has to differ from it to be counted.
    int endedRound = -1;
};

struct MatchLoadClient::Impl {
    // `cipher` reads the key from `options`, which therefore has to stay declared first. A bad key
    // is kept as an error in the Result until Connect reports it.
    explicit Impl(MatchLoadOptions o) : options(std::move(o)), cipher(Cipher::Create(options.aesKey)) {}

    MatchLoadOptions options;
    Result<Cipher> cipher;
    std::unique_ptr<ClientThreads> threads;
    std::vector<std::unique_ptr<Counters>> counters;
    std::vector<std::unique_ptr<Group>> groups;
    std::atomic<bool> measuring{false};
    std::atomic<bool> stopping{false};
};

// One simulated player, driven by what the server sends. SignUp leads to ConnectUser, then Join,
// then GAME_INIT; from there OnEvent answers turns with rolls and pawn clicks until a winner or a
// closed table starts NextMatch. Its handlers run on the group's client thread, and each pending
// operation holds a shared_ptr to the bot.
struct Bot : std::enable_shared_from_this<Bot> {
    Bot(MatchLoadClient::Impl& impl, Group& group, int index, net::io_context& context, Counters& counters)
        : impl(impl), group(group), index(index), ws(context), timer(context), counters(counters) {
        // Run id "7" and index 3 give "load7x3". The run id keeps the accounts of runs with
        // different ids apart, and the index is unique over all matches.
        loginId = "load" + impl.options.runId + "x" + std::to_string(index);
        deviceId = "load-device-" + std::to_string(index);
    }

    MatchLoadClient::Impl& impl;
    Group& group;
    const int index;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    net::steady_timer timer;
    Counters& counters;
    // Frames wait here because Beast allows one write at a time. The front element is the one
    // being written, and it has to stay in place until its handler runs; appending to a deque does
    // not move it.
    std::deque<std::string> outbox;
    bool writing = false;
    bool open = false;
    // A bot joins a new room for every match but may be counted as seated once only, since Run
    // compares that count with the number of bots.
    bool seatedOnce = false;
    uint64_t nextId = 0;
    std::string loginId, deviceId, userId;
    RoomInfo room;
    int round = 0;
    // Stays -1 until SET_PLAYER_DATA names this user; no pawn is clicked before that.
    int myPos = -1;
    // The bot's own copy of the table, kept up to date from the events, so that it can pick a
    // movable pawn without asking the server.
    rules::BoardPawns board = rules::kEmptyBoard;
    std::vector<std::pair<std::string, int>> seats;
    bool clickPending = false;
    Clock::time_point clickSentAt{};

    // ---- the socket ----
    void Call(std::string_view method, const std::string& argument) {
        // The argument goes between quotes as it is, so it must not contain characters that JSON
        // would need escaped.
        std::string frame = R"({"H":"event","M":")";
        frame += method;
        frame += R"(","A":[")";
        frame += argument;
        frame += R"("],"I":")";
        frame += std::to_string(nextId++);
        frame += "\"}";
        outbox.push_back(std::move(frame));
        // When a write is running its handler calls Write again, so the new frame goes out in its
        // turn. Starting one here would overlap the two.
        if (!writing) Write();
    }

    void Write() {
        if (outbox.empty() || !open) return;
        writing = true;
        ws.async_write(net::buffer(outbox.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            self->writing = false;
            // Removed only now, since the buffer handed to async_write refers to this string.
            // After an error the remaining frames stay queued and unsent.
            self->outbox.pop_front();
            if (ec) {
                self->open = false;
                return;
            }
            self->Write();
        });
    }

    void ReadLoop() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                self->open = false;
                return;
            }
            self->OnFrame(std::string_view(static_cast<const char*>(self->buffer.data().data()), self->buffer.size()));
            // OnFrame works on a view into `buffer`, so the bytes may be released only after it
            // returns, and the next read may start only after that.
            self->buffer.consume(self->buffer.size());
            self->ReadLoop();
        });
    }

    void OnFrame(std::string_view text) {
        if (text.find("\"M\"") == std::string_view::npos) return;  // keep-alives and call results
        auto frame = json::Parse(text);
        if (!frame || !frame->is_object()) return;
        auto calls = frame->find("M");
        if (calls == frame->end() || !calls->is_array()) return;
        // Counts frames, not calls: a frame that carries three calls adds 1 here and up to 3 to
        // `events`.
        if (impl.measuring.load(std::memory_order_relaxed)) counters.frames.fetch_add(1, std::memory_order_relaxed);
        for (const auto& call : *calls) {
            if (!call.is_object() || !call.contains("M") || !call.contains("A")) continue;
            const auto& args = call["A"];
            if (!args.is_array() || args.empty() || !args[0].is_string()) continue;
            auto plain = impl.cipher->Decrypt(args[0].get_ref<const std::string&>());
            if (!plain) continue;
            OnCall(call["M"].get<std::string>(), *plain);
        }
    }

    void Later(double seconds, std::function<void()> action) {
        // With no delay the action runs at once, inside the caller, and the timer is left alone.
        if (seconds <= 0) return action();
        // There is one timer per bot, and setting a new expiry cancels the wait before it, so a
        // later action replaces one that is still pending. The actions capture a bare `this`; the
        // `self` held beside them keeps the bot alive.
        timer.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
        timer.async_wait([self = shared_from_this(), action = std::move(action)](beast::error_code ec) {
            if (!ec && !self->impl.stopping) action();
        });
    }

    // ---- the account and the table ----
    void SignUp() {
        RegisterReqModel reg;
        reg.LoginId = loginId;
        reg.UName = "Load " + std::to_string(index);
        reg.PIN = loginId;
        reg.DeviceId = deviceId;
        reg.RegisterType = REGISTER_TYPE::GOOGLE;
        BaseDataModel request;
        request.Type = RequestType::RPC;
        // The reply to this call is what OnCall waits for to learn the user id, which the connect
        // step needs.
        request.Method = std::string(RPC::REGISTER_USER);
        request.Data = json::ToJson(reg);
        Call(NetworkConstent::OnRequestEvent, EncodeEnvelope(request, *impl.cipher));
    }

    void Join() {
        const int players = impl.options.players;
        TableInfoModel table;
        table.MaxPlayer = players;
        table.LobbyName = LobbyName();
        table.RoomTTL = 5;
        RoomOptions options;
        options.MaxPlayers = players;
        options.PlayerTtl = 120;
        options.EmptyRoomTtl = 5;  // finished rooms go soon: the load makes a new one per match
        options.CustomRoomProperties = TextMap{{"TableInfo", json::ToJsonText(table, {json::EnumStyle::Number})}};
        // Run id "7", group 2 and round 1 give "load-7-m2-r1". Each bot counts its rounds on its
        // own, so they meet at one table as long as their counts agree.
        const std::string roomName =
            "load-" + impl.options.runId + "-m" + std::to_string(group.id) + "-r" + std::to_string(round);
        Call(NetworkConstent::JoinRoom,
             EncodeRecord(JoinOrCreateRoomRequest(table.LobbyName, roomName, "LudoPlugin", options, true), *impl.cipher));
    }

    std::string LobbyName() const {
        char stake[32];
        // %g drops trailing zeros: 2 players with stake 100 give "ONLINE_CLASSIC_2_100", and a
        // stake of 0.5 ends in "_0.5". From a million up it switches to exponent form, as in
        // "1e+06".
        std::snprintf(stake, sizeof stake, "%g", impl.options.stake);
        return "ONLINE_CLASSIC_" + std::to_string(impl.options.players) + "_" + stake;
    }

    void Raise(LEventCode code, const TextMap& data) {
        // Sends the event with the current `room`, so it makes sense only after OnRoomJoined has
        // filled that in.
        Call(NetworkConstent::OnRequestEvent, EncodeEnvelope(MakeEventEnvelope(code, data, room), *impl.cipher));
    }

    void NextMatch() {
        // Drops a roll or click still in its think time, which would otherwise be sent into the
        // next match. The round goes up before Join because the room name contains it.
        timer.cancel();
        ++round;
        Join();
    }

    void OnCall(const std::string& method, const std::string& plain) {
        if (method == HubClientMethod::EventResponse) {
            auto envelope = ReceivedEnvelopeFromJsonText(plain);
            if (!envelope) return;
            if (envelope->Type == RequestType::EVENT) return OnEvent(*envelope);
            if (!EqualsIgnoreCase(envelope->Method, RPC::REGISTER_USER)) return;
            auto profile = ReadData<UserProfileModel>(*envelope);
            // A refused sign-up is counted and not tried again, so this bot never becomes seated
            // and set-up runs until its time-out.
            if (!envelope->Status || !profile) {
                counters.refusals.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            userId = profile->UserId;
            Call(NetworkConstent::ConnectUser, EncodeRecord(Actor{userId, "127.0.0.1", 0, 0, deviceId}, *impl.cipher));
        } else if (method == HubClientMethod::OnConnectUser) {
            Join();
        } else if (method == HubClientMethod::OnRoomJoined) {
            auto joined = json::FromJsonText<RoomInfo>(plain);
            if (!joined) return;
            // Stored before GAME_INIT is raised, because Raise puts this room into the envelope
            // and OnEvent drops events of any other room. The board starts empty until the seat
            // list arrives.
            room = *joined;
            board = rules::kEmptyBoard;
            if (!seatedOnce) {
                seatedOnce = true;
                counters.seated.fetch_add(1, std::memory_order_relaxed);
            }
            Raise(LEventCode::GAME_INIT, UserEventData(userId));
        } else if (method == HubClientMethod::OnRoomJoinFailed || method == HubClientMethod::OnConnectUserFailed) {
            counters.refusals.fetch_add(1, std::memory_order_relaxed);
            // A failed join is tried again after one second under the next round's room name; a
            // failed connect is only counted.
            if (method == HubClientMethod::OnRoomJoinFailed) Later(1, [this] { NextMatch(); });
        }
    }

    void Sample(Clock::time_point since) {
        if (impl.measuring.load(std::memory_order_relaxed)) counters.latencies.push_back(SinceNs(since));
    }

    void OnEvent(const ReceivedEnvelope& event) {
        // Late events of the table just left are ignored here, before they are counted or can
        // change the new match's board.
        if (event.RoomId != room.RoomId) return;
        const bool measuring = impl.measuring.load(std::memory_order_relaxed);
        if (measuring) counters.events.fetch_add(1, std::memory_order_relaxed);
        auto code = ParseEventMethod(event.Method);
        if (!code) return;
        switch (static_cast<LEventCode>(*code)) {
            case LEventCode::SET_PLAYER_DATA:
                if (auto list = ReadData<std::vector<LPlayerData>>(event)) {
                    // The list replaces all seats. For each position from 0 to 3 the four pawns
                    // first go to TotalPosition, and only those present in PawnData then get their
                    // own position.
                    seats.clear();
                    for (const auto& p : *list) {
                        seats.emplace_back(p.UserId, p.Pos);
                        if (p.UserId == userId) myPos = p.Pos;
                        if (p.Pos < 0 || p.Pos > 3) continue;
                        auto& pawns = board[static_cast<size_t>(p.Pos)];
                        pawns = {rules::TotalPosition, rules::TotalPosition, rules::TotalPosition, rules::TotalPosition};
                        for (const auto& pawn : p.PawnData)
                            if (pawn.Index >= 0 && pawn.Index < 4) pawns[static_cast<size_t>(pawn.Index)] = pawn.Position;
                    }
                }
                break;
            case LEventCode::GAME_START_RESPONSE:
                // Only the group's first bot counts a start, so a match of four adds 1 and not 4.
                if (measuring && group.bots.front().get() == this) counters.started.fetch_add(1, std::memory_order_relaxed);
                break;
            case LEventCode::SET_PLAYER_TURN:
                // Set for a turn of any player, before the test for this bot, because it shows
                // that the match as a whole is still moving.
                group.lastTurn = Clock::now();
                if (auto turn = ReadData<LTurnModel>(event); turn && turn->SetTimer && turn->UserId == userId) {
                    const int dice = turn->DiceNumber;
                    Later(impl.options.think, [this, dice] {
                        // Set inside the delayed action, so the think time is not part of the
                        // measured latency. The dice number is the one the turn event carried.
                        group.rollPending = true;
                        group.rollUser = userId;
                        group.rollSentAt = Clock::now();
                        Raise(LEventCode::ON_DICE_ROLL, DiceRollEventData(userId, dice));
                    });
                }
                break;
            case LEventCode::ON_DICE_ROLL_RESPONSE:
                // Several bots of the group may handle the same response; the cleared flag keeps
                // them from adding more samples for one roll.
                if (auto roll = ReadData<DiceRollData>(event); roll && group.rollPending && roll->UserId == group.rollUser) {
                    group.rollPending = false;
                    Sample(group.rollSentAt);
                }
                break;
            case LEventCode::PAWN_SELECTION_TIMER:
                if (auto t = ReadData<PawnSelectenTimeDataModel>(event); t && t->UserId == userId && myPos >= 0) {
                    const int dice = t->DiceNumber;
                    Later(impl.options.think, [this, dice] {
                        // Chosen after the think time, so moves applied to the board in the
                        // meantime are taken into account. A negative result means that no pawn
                        // can move, and then no click is sent or timed.
                        const int pawn = rules::FindMoveablePawns(board[static_cast<size_t>(myPos)], dice).First();
                        if (pawn < 0) return;
                        clickPending = true;
                        clickSentAt = Clock::now();
                        Raise(LEventCode::ON_PAWN_CLICK, PawnClickEventData(userId, pawn, dice));
                    });
                }
                break;
            case LEventCode::ON_PAWN_CLICK_RESPONSE:
                if (auto move = ReadData<PawnClickData>(event)) {
                    // Unlike a roll, a click is timed by the bot that made it, until its own copy
                    // of the response arrives.
                    if (move->UserId == userId && clickPending) {
                        clickPending = false;
                        Sample(clickSentAt);
                    }
                    // The moves of all seated players are replayed, not just this bot's, because
                    // later choices depend on where the other pawns stand. A move that the rules
                    // reject leaves the board as it was.
                    for (const auto& [user, pos] : seats) {
                        if (user != move->UserId) continue;
                        auto outcome = rules::ResolveMove(rules::ClassicBoard(), board, pos, move->Index, move->DiceNumber);
                        if (outcome.legal) rules::ApplyMove(board, outcome);
                    }
                }
                break;
            case LEventCode::STANDUP_RESPONSE:
                if (auto p = ReadData<PlayerInfoModel>(event); p && p->Pos >= 0 && p->Pos < 4)
                    board[static_cast<size_t>(p->Pos)] = rules::kPawnsInYard;
                break;
            case LEventCode::SET_WINNER:
                // The first bot to see the winner counts the match; the others still have the same
                // round number and find it already recorded. Each one then moves on to the next
                // match by itself.
                if (group.endedRound != round) {
                    group.endedRound = round;
                    if (measuring) counters.completed.fetch_add(1, std::memory_order_relaxed);
                }
                NextMatch();
                break;
            case LEventCode::GAME_LEAVE_RESPONSE:  // the table closed (a search ran out)
                // Counted as a refusal, not as a completed match, and the bot goes straight on to
                // a new table.
                counters.refusals.fetch_add(1, std::memory_order_relaxed);
                NextMatch();
                break;
            default: break;
        }
    }

    void Close() {
        open = false;
        // A cancelled wait reaches Later's handler with an error, so its action is not run.
        timer.cancel();
        beast::error_code ec;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws).socket().close(ec);
    }
};

MatchLoadClient::MatchLoadClient(MatchLoadOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

MatchLoadClient::~MatchLoadClient() { Close(); }

Result<void> MatchLoadClient::Connect() {
    Impl& s = *impl_;
    auto endpoint = LoopbackEndpoint(s.options.host, s.options.port);
    if (!endpoint) return MakeError(endpoint.error());
    // Checked here because the bots dereference `cipher` without a test of their own.
    if (!s.cipher) return MakeError("the AES key: " + s.cipher.error());
    if (s.options.players != 2 && s.options.players != 4) return MakeError("players must be 2 or 4");
    s.threads = std::make_unique<ClientThreads>(s.options.threads);
    const size_t threads = s.threads->Size();
    for (size_t t = 0; t < threads; ++t) s.counters.push_back(std::make_unique<Counters>());
    int index = 0;
    for (int m = 0; m < s.options.matches; ++m) {
        auto group = std::make_unique<Group>();
        group->id = m;
        // A whole match goes to one thread, which is what lets the bots share their Group without
        // locks. With 4 threads, match 6 runs on thread 2; with 4 players its bots have indices 24
        // to 27.
        const size_t t = m % threads;
        for (int p = 0; p < s.options.players; ++p)
            group->bots.push_back(std::make_shared<Bot>(s, *group, index++, s.threads->Context(t), *s.counters[t]));
        s.groups.push_back(std::move(group));
    }
    return s.threads->SetUp([&](size_t t) -> Result<void> {
        // The same stride as the assignment above, so each thread opens the sockets of its own
        // matches only.
        for (size_t m = t; m < s.groups.size(); m += threads)
            for (auto& bot : s.groups[m]->bots) {
                LUDO_TRY(OpenHubSocket(bot->ws, *endpoint));
                bot->open = true;
            }
        return {};
    });
}

MatchLoadResult MatchLoadClient::Run(double seconds, const std::function<void(bool opening)>& atWindow) {
    Impl& s = *impl_;
    MatchLoadResult result;
    int bots = 0;
    for (const auto& g : s.groups)
        for (const auto& b : g->bots) {
            ++bots;
            result.connectionsOpened += b->open ? 1 : 0;
            // Posted to the bot's own thread, since both calls use its unlocked members. The read
            // is started first, so it is already pending when the sign-up goes out.
            net::post(b->ws.get_executor(), [b] {
                b->ReadLoop();
                b->SignUp();
            });
        }
    s.threads->Run();

    // Set-up: every bot signed up and seated (or the time-out).
    const auto setupStart = Clock::now();
    for (int tick = 1;; ++tick) {
        int seated = 0;
        uint64_t refused = 0;
        for (const auto& c : s.counters) {
            seated += c->seated.load();
            refused += c->refusals.load();
        }
        result.seated = seated;
        // A time-out is not an error: the measurement goes on with the bots seated so far, and
        // `seated` in the result tells how many there were.
        if (seated >= bots || std::chrono::duration<double>(Clock::now() - setupStart).count() > s.options.setupTimeout) break;
        // 100 ticks of 50 ms each, so a progress line appears about every 5 seconds.
        if (tick % 100 == 0)
            std::fprintf(stderr, "ludo-load: set-up: %d of %d bots seated, %llu refusals\n", seated, bots,
                         static_cast<unsigned long long>(refused));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    result.setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();

    if (atWindow) atWindow(true);
    // Set-up is over by now, so the event, frame, start, completion and latency figures cover the
    // window alone. Refusals are counted from the beginning.
    s.measuring = true;
    const auto measureStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    s.measuring = false;
    result.seconds = std::chrono::duration<double>(Clock::now() - measureStart).count();
    if (atWindow) atWindow(false);

    // A match is still making turns when it had one within its longest quiet stretch: the
    // referee's roll clock (15 s by default) plus the bots' think time, twice over.
    const auto quiet = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(2 * (15 + 2 * s.options.think)));
    const size_t threads = s.threads->Size();
    // One slot per client thread, so the threads write side by side without sharing a counter.
    std::vector<int> stalled(threads, 0), held(threads, 0);
    s.threads->OnEveryThread([&](size_t t) {
        for (size_t m = t; m < s.groups.size(); m += threads) {
            const Group& g = *s.groups[m];
            // With a think time of 1 s, `quiet` is 2 * (15 + 2) = 34 s. The test runs on the
            // owning thread because `lastTurn` and `open` are plain members.
            if (Clock::now() - g.lastTurn > quiet) ++stalled[t];
            for (const auto& b : g.bots) held[t] += b->open ? 1 : 0;
        }
    });
    // Set after the count of stalled matches and open connections, so stopping cannot affect those
    // figures. Delayed actions that come due from now on are dropped.
    s.stopping = true;
    for (size_t t = 0; t < threads; ++t) {
        result.stalledMatches += stalled[t];
        result.connectionsHeld += held[t];
    }
    std::vector<std::vector<uint32_t>> latencies(threads);
    // Each thread copies its own vector, so the copy cannot overlap with an append. The atomic
    // counters below need no such step.
    s.threads->OnEveryThread([&](size_t t) { latencies[t] = s.counters[t]->latencies; });
    for (const auto& l : latencies) result.latenciesNs.insert(result.latenciesNs.end(), l.begin(), l.end());
    for (const auto& c : s.counters) {
        result.events += c->events.load();
        result.callFrames += c->frames.load();
        result.matchesCompleted += c->completed.load();
        result.matchesStarted += c->started.load();
        result.refusals += c->refusals.load();
    }
    return result;
}

void MatchLoadClient::Close() {
    Impl& s = *impl_;
    s.stopping = true;
    for (auto& g : s.groups)
        for (auto& b : g->bots) net::post(b->ws.get_executor(), [b] { b->Close(); });
    // The threads are stopped before the groups are cleared, because a bot's handlers use its
    // Group by reference and the shared_ptr they hold keeps only the bot alive.
    if (s.threads) s.threads->Stop();
    s.groups.clear();
}

}  // namespace ludo::load
