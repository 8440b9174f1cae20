// ServerApp: start-up and shut-down, the hub host's routing, and the per-connection queues.
#include <utility>  // before Asio: Boost 1.74 needs it under C++20 (see STACK.md)

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/crypto/Random.h"
#include "core/wire/Constants.h"
#include "core/wire/Envelope.h"
#include "core/wire/GameRecords.h"
#include "core/wire/RpcNames.h"
#include "server/ServerApp.h"
#include "server/http/HttpApi.h"
#include "server/referee/LudoPlugin.h"
#include "server/hub/WebServer.h"
#include "server/rooms/RoomService.h"
#include "server/rpc/KycUploadTokens.h"
#include "server/rpc/OtpSender.h"
#include "server/rpc/RpcService.h"
#include "server/storage/SqliteStorage.h"

namespace ludo::server {

namespace asio = boost::asio;

namespace {

using WorkerStrand = asio::strand<asio::thread_pool::executor_type>;

// The hub methods a client may call.
enum class HubCall { RequestEvent, PublicBroadcast, ConnectUser, JoinRoom, ReJoinRoom, LeaveRoom, Unknown };

HubCall Classify(const std::string& method) {
    if (EqualsIgnoreCase(method, NetworkConstent::OnRequestEvent)) return HubCall::RequestEvent;
    if (EqualsIgnoreCase(method, NetworkConstent::PublicBroadcast)) return HubCall::PublicBroadcast;
    if (EqualsIgnoreCase(method, NetworkConstent::ConnectUser)) return HubCall::ConnectUser;
    if (EqualsIgnoreCase(method, NetworkConstent::JoinRoom)) return HubCall::JoinRoom;
    if (EqualsIgnoreCase(method, NetworkConstent::RejoinRoom)) return HubCall::ReJoinRoom;
    if (EqualsIgnoreCase(method, NetworkConstent::LeaveRoom)) return HubCall::LeaveRoom;
    return HubCall::Unknown;
}

void StderrLine(std::string_view text) {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // One fprintf per line: stdio locks the stream, so lines of different threads never mix.
    std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(text.size()), text.data());
}

// At most `perSecond` lines a second of one kind, so a flood of bad frames cannot flood the log.
class LogLimiter {
public:
    explicit LogLimiter(int perSecond) : perSecond_(perSecond) {}
    bool Allow() {
        const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        std::lock_guard lock(mutex_);
        if (second != second_) {
            second_ = second;
            count_ = 0;
        }
        return ++count_ <= perSecond_;
    }

private:
    std::mutex mutex_;
    long long second_ = 0;
    int count_ = 0;
    const int perSecond_;
};

// RPCs the service answers from its configuration alone: no storage, no state of the
// connection. They are answered right on the IO thread, which saves two thread hand-overs
// (most of the cost of a small RPC); their replies may overtake earlier replies of the same
// connection, which is harmless because replies find their caller by name and these depend on
// nothing the earlier requests change.
bool IsImmediateRpc(std::string_view method) {
    return EqualsIgnoreCase(method, RPC::GET_CONTACT_US_DATA) || EqualsIgnoreCase(method, RPC::CHECK_FOR_UPDATE);
}

// An exclusive lock on DATA_DIR/server.lock for as long as the server runs: two servers on one
// database would hand out the same codes, rooms and coins twice. The lock is the kernel's (flock),
// so it goes with the process, also after kill -9; the file keeps the holder's pid for the message.
class DataFolderLock {
public:
    static Result<std::unique_ptr<DataFolderLock>> Take(const std::filesystem::path& dataDir) {
        const auto path = dataDir / "server.lock";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return MakeError("cannot open " + path.string() + ": " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            char holder[32] = {};
            const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
            ::close(fd);
            std::string pid = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
            if (error == EWOULDBLOCK)
                return MakeError("the data folder " + dataDir.string() + " is in use by another ludo-server" +
                                 (pid.empty() ? std::string() : " (pid " + pid + ")") +
                                 "; stop it first or give this one its own --data-dir");
            return MakeError("cannot lock " + path.string() + ": " + std::strerror(error));
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // The lock holds without the pid; only the message of a second server is poorer.
        }
        return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
    }
    ~DataFolderLock() { ::close(fd_); }  // closing the descriptor releases the lock
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    const int fd_;
};

// One hub connection as the application sees it; its calls run in order on `strand`.
struct Connection {
    Connection(std::string id, asio::thread_pool& pool) : id(std::move(id)), strand(asio::make_strand(pool)) {}
    const std::string id;
    WorkerStrand strand;
    ConnectionContext ctx;  // on the strand only
    std::atomic<int> pending{0};  // calls posted to the strand and not yet run
};

}  // namespace

namespace {
void VoidUnfinishedMatches(ServerApp::Impl& s);
}  // namespace

struct ServerApp::Impl {
    Impl(ServerConfig c, ServerAppOptions o) : config(std::move(c)), options(std::move(o)), referee(*this) {
        if (!options.log) options.log = StderrLine;
        if (!options.plugins) {
            options.plugins = std::make_shared<RoomPluginRegistry>();
            options.plugins->Register(std::string(kDefaultRoomPlugin),
                                      [host = &referee] { return std::make_unique<LudoPlugin>(*host); });
        }
    }

    // The referee's view of the server: storage on the workers, answers back in the room,
    // match files written in order on one strand.
    struct Referee final : RefereeHost {
        explicit Referee(Impl& s) : s(s) {}
        Impl& s;
        LogLimiter lines{50};
        std::unordered_map<std::string, std::FILE*> files;  // on matchWriter only

        void RunStorage(std::string roomId, std::function<Continuation(Storage&)> work) override {
            asio::post(*s.pool, [this, roomId = std::move(roomId), work = std::move(work)] {
                Continuation next;
                try {
                    next = work(*s.storage);
                } catch (const std::exception& e) {
                    Log(std::string("referee: storage work failed: ") + e.what());
                    return;
                }
                if (next) s.rooms->RunInRoom(roomId, std::move(next));
            });
        }
        void AppendMatchFile(const std::string& handId, std::string text, bool last) override {
            asio::post(*s.matchWriter, [this, handId, text = std::move(text), last] { Write(handId, text, last); });
        }
        void Write(const std::string& handId, const std::string& text, bool last) {
            std::FILE*& file = files[handId];
            if (!file) {
                const auto path = std::filesystem::path(s.config.DataDir) / "matches" / (handId + ".jsonl");
                file = std::fopen(path.c_str(), "a");
                if (!file) {
                    files.erase(handId);
                    Log("referee: cannot write " + path.string());
                    return;
                }
            }
            if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
            std::fflush(file);
            if (last) {
                std::fclose(file);
                files.erase(handId);
            }
        }
        void CloseFiles() {
            for (auto& [id, file] : files) std::fclose(file);
            files.clear();
        }
        const RefereeConfig& Config() const override { return s.config.Referee; }
        std::int64_t UnixNow() const override {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        }
        void Log(std::string_view line) override {
            if (lines.Allow()) s.Log(line);
        }
    };

    ServerConfig config;
    ServerAppOptions options;
    std::optional<Cipher> cipher;
    std::unique_ptr<DataFolderLock> dataLock;  // held from before the database opens until after it closes
    std::unique_ptr<Storage> storage;
    std::unique_ptr<OtpSender> otp;
    KycUploadTokens kycTokens;
    std::unique_ptr<RpcService> rpc;
    std::unique_ptr<RoomService> rooms;
    std::unique_ptr<WebServer> web;
    std::optional<asio::thread_pool> pool;
    std::optional<WorkerStrand> seatWriter;  // current-game writes, in seat order
    std::optional<WorkerStrand> matchWriter;  // match files, in event order
    Referee referee;
    LogLimiter refusals{20};
    LogLimiter transportLines{50};
    bool started = false;
    // Tells this server's cached replies from those of an earlier one in the same process.
    const std::uint64_t generation = NextGeneration();
    static std::uint64_t NextGeneration() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    // Connections by id, sharded so the IO threads rarely meet on one lock.
    static constexpr size_t kShards = 32;
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, std::shared_ptr<Connection>> map;
    };
    std::array<Shard, kShards> shards;
    Shard& ShardOf(const std::string& id) { return shards[std::hash<std::string>{}(id) % kShards]; }

    // Signed-in users with live connections (the KYC post checks it).
    mutable std::mutex onlineMutex;
    std::unordered_map<std::string, int> online;

    void Log(std::string_view text) const { options.log(text); }

    void Refused(const std::string& connectionId, std::string_view what) {
        if (refusals.Allow()) Log("hub: refused " + std::string(what) + " on connection " + connectionId);
    }

    std::shared_ptr<Connection> Get(const std::string& id, bool create) {
        Shard& s = ShardOf(id);
        std::lock_guard lock(s.mutex);
        auto it = s.map.find(id);
        if (it != s.map.end()) return it->second;
        if (!create) return nullptr;
        auto conn = std::make_shared<Connection>(id, *pool);
        conn->ctx.connectionId = id;
        conn->ctx.remoteAddress = web->RemoteAddress(id);
        s.map.emplace(id, conn);
        return conn;
    }

    std::shared_ptr<Connection> Take(const std::string& id) {
        Shard& s = ShardOf(id);
        std::lock_guard lock(s.mutex);
        auto it = s.map.find(id);
        if (it == s.map.end()) return nullptr;
        auto conn = std::move(it->second);
        s.map.erase(it);
        return conn;
    }

    void MarkOnline(const std::string& before, const std::string& after) {
        if (before == after) return;
        std::lock_guard lock(onlineMutex);
        if (!before.empty())
            if (auto it = online.find(before); it != online.end() && --it->second <= 0) online.erase(it);
        if (!after.empty()) ++online[after];
    }

    void SendEnvelope(const std::string& connectionId, const BaseDataModel& envelope) {
        web->Send(connectionId, HubClientMethod::EventResponse, EncodeEnvelope(envelope, *cipher));
    }

    // On the connection's strand.
    void RunRpc(Connection& conn, const ReceivedEnvelope& received) {
        const std::string before = conn.ctx.userId;
        std::optional<RpcOutcome> out;
        try {
            out = rpc->Handle(conn.ctx, received.ToBaseDataModel());
        } catch (const std::exception& e) {
            Log("rpc: '" + received.Method.substr(0, 40) + "' failed: " + e.what());
        }
        // Who the connection is changes before the reply goes out, so a client that has the
        // reply can count on it.
        if (conn.ctx.userId != before) {
            MarkOnline(before, conn.ctx.userId);
            // Signed out, or in as someone else: the rooms stop taking this connection as the old user.
            if (!before.empty()) rooms->ConnectionEnded(conn.id);
        }
        if (!out) return;
        SendEnvelope(conn.id, out->reply);
        for (const auto& push : out->pushes) SendEnvelope(conn.id, push);
    }

    // On the IO thread; see IsImmediateRpc. Their replies depend only on the configuration
    // and the echoed request fields, so each IO thread keeps the last encrypted reply per key.
    void RunImmediateRpc(const std::string& connectionId, const ReceivedEnvelope& received) {
        thread_local std::unordered_map<std::string, std::string> cache;
        // Length-prefixed parts, so no two different requests share a key.
        std::string key = std::to_string(generation) + ':' + std::to_string(received.ActionCode);
        for (const std::string* part : {&received.Method, &received.RoomId, &received.LobbyId})
            key += ':' + std::to_string(part->size()) + ':' + *part;
        if (auto hit = cache.find(key); hit != cache.end()) {
            web->Send(connectionId, HubClientMethod::EventResponse, hit->second);
            return;
        }
        ConnectionContext nobody;  // these RPCs read no identity, and must change none
        nobody.connectionId = connectionId;
        try {
            RpcOutcome out = rpc->Handle(nobody, received.ToBaseDataModel());
            std::string reply = EncodeEnvelope(out.reply, *cipher);
            if (out.pushes.empty()) {
                if (cache.size() >= 64) cache.clear();  // keys are few; odd ones must not pile up
                cache.emplace(std::move(key), reply);
            }
            web->Send(connectionId, HubClientMethod::EventResponse, std::move(reply));
            for (const auto& push : out.pushes) SendEnvelope(connectionId, push);
        } catch (const std::exception& e) {
            Log("rpc: '" + received.Method.substr(0, 40) + "' failed: " + e.what());
        }
    }

    void SeatChanged(const std::string& userId, const Room* room) {
        std::optional<CurrentGameRecord> game;
        if (room) {
            CurrentGameRecord g;
            g.RoomName = room->RoomName;
            g.LobbyId = room->LobbyId;
            g.RoomId = room->RoomId;
            g.LobbyName = room->LobbyName;
            g.GameMode = std::string(json::EnumName(room->Mode));
            g.MaxPlayer = room->MaxPlayers;
            if (const std::string* table = FindText(room->CustomRoomProperties, "TableInfo")) {
                if (auto t = json::FromJsonText<TableInfoModel>(*table)) {
                    g.IsSearchingEnable = t->IsSearchingEnable;
                    g.Bet = PaiseFromRupees(t->BetAmount).value_or(0);
                }
            }
            g.UpdatedAt = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
            game = std::move(g);
        }
        asio::post(*seatWriter, [this, userId, game = std::move(game)] {
            auto done = game ? storage->SetCurrentGame(userId, *game) : storage->ClearCurrentGame(userId);
            if (!done) Log("rooms: the current game was not stored: " + done.error());
        });
    }
};

namespace {

// The `t` of the last event of a match file, so a closing event never goes back in time.
double LastEventTime(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return 0;
    double t = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
        if (auto event = json::Parse(line); event && event->is_object()) {
            auto it = event->find("t");
            if (it != event->end() && it->is_number()) t = std::max(t, it->get<double>());
        }
    }
    std::fclose(in);
    return t;
}

// A match the server could not finish (it stopped or crashed in the middle) is void: every
// stake goes back, and its match file says so.
void VoidUnfinishedMatches(ServerApp::Impl& s) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto voided = s.storage->VoidRunningMatches(now);
    if (!voided) return s.Log("server: unfinished matches could not be voided: " + voided.error());
    for (const auto& match : *voided) {
        Paise total = 0;
        for (const auto& [user, paise] : match.Refunds) total += paise;
        s.Log("server: match " + match.HandId + " was left unfinished and is void: " +
              std::to_string(match.Refunds.size()) + " stakes refunded (" + PaiseText(total) + " rupees)");
        const auto file = std::filesystem::path(s.config.DataDir) / "matches" / (match.HandId + ".jsonl");
        json::Json event = json::Json::object();
        event["game"] = 0;
        event["t"] = LastEventTime(file);
        event["ev"] = "void";
        s.referee.Write(match.HandId, json::Dump(event) + "\n", true);
    }
}

}  // namespace

ServerApp::ServerApp(ServerConfig config, ServerAppOptions options)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(options))) {}

ServerApp::~ServerApp() { Stop(); }

Result<uint16_t> ServerApp::Start() {
    Impl& s = *impl_;
    if (s.started) return MakeError("the server is already running");
    auto cipher = Cipher::Create(s.config.Aes.key);
    if (!cipher) return MakeError("the AES key: " + cipher.error());
    s.cipher = std::move(*cipher);
    if (s.config.Aes.source == AesKeySource::DevelopmentDefault)
        s.Log("server: WARNING: running on the development AES key; set LUDO_AES_KEY for anything but development");

    std::error_code ec;
    const std::filesystem::path dataDir = s.config.DataDir;
    const bool fresh = !std::filesystem::exists(dataDir, ec);
    std::filesystem::create_directories(dataDir / "uploads", ec);
    if (ec) return MakeError("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    if (fresh)
        std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    auto lock = DataFolderLock::Take(dataDir);
    if (!lock) return Error{lock.error()};
    s.dataLock = std::move(*lock);
    auto storage = SqliteStorage::Open(dataDir.string(), MakeSeedData(s.config));
    if (!storage) {
        s.dataLock.reset();
        return MakeError("cannot open the database: " + storage.error());
    }
    s.storage = std::move(*storage);
    if (auto applied = s.storage->ApplyConfiguredContent(MakeConfiguredContent(s.config)); !applied)
        return MakeError("cannot apply the configured notices and banners: " + applied.error());

    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int workers = s.options.workerThreads > 0 ? s.options.workerThreads : std::max(2u, hardware / 2);
    s.pool.emplace(workers);
    s.seatWriter.emplace(asio::make_strand(*s.pool));
    s.matchWriter.emplace(asio::make_strand(*s.pool));
    std::filesystem::create_directories(dataDir / "matches", ec);
    VoidUnfinishedMatches(s);

    s.otp = s.options.otpSender ? std::move(s.options.otpSender)
                                : MakeOtpSender(s.config, [&s](std::string_view line) { s.Log(line); });

    RoomServiceOptions roomOptions;
    roomOptions.registry.limits.roomsPerUser = s.config.Limits.RoomsPerUser;
    roomOptions.registry.limits.maxEmptyRoomTtlSeconds = s.config.Limits.MaxEmptyRoomTtlSeconds;
    roomOptions.registry.log = [&s](std::string_view line) {
        if (s.refusals.Allow()) s.Log(line);
    };
    roomOptions.registry.onSeatChanged = [&s](const std::string& userId, const Room* room) { s.SeatChanged(userId, room); };
    // The logic thread encrypts each distinct text once (a relay to four seats is one AES pass)
    // and hands each connection the calls of one step together: one frame and one write each.
    roomOptions.sink = [&s, lastPlain = std::string(), lastCipher = std::string()](std::vector<RoomMessage> step) mutable {
        std::vector<ConnectionCalls> byConnection;
        std::unordered_map<std::string_view, size_t> index;
        for (auto& m : step) {
            if (m.json != lastPlain) {
                lastPlain = m.json;
                lastCipher = s.cipher->Encrypt(m.json);
            }
            auto [it, added] = index.try_emplace(m.connectionId, byConnection.size());
            if (added) byConnection.push_back({m.connectionId, {}});
            byConnection[it->second].calls.push_back({std::move(m.method), lastCipher});
        }
        s.web->Send(std::move(byConnection));
    };
    s.rooms = std::make_unique<RoomService>(*s.options.plugins, std::move(roomOptions));

    RpcServiceOptions rpcOptions;
    rpcOptions.log = [&s](std::string_view line) { s.Log("rpc: " + std::string(line)); };
    rpcOptions.presence = s.rooms.get();
    rpcOptions.kycTokens = &s.kycTokens;
    s.rpc = std::make_unique<RpcService>(*s.storage, s.config, *s.otp, std::move(rpcOptions));

    ServerOptions web;
    web.address = s.config.ListenAddress;
    web.port = static_cast<uint16_t>(s.config.Port);
    web.threads = s.options.ioThreads;
    web.tlsCertFile = s.config.TlsCertFile;
    web.tlsKeyFile = s.config.TlsKeyFile;
    web.maxBodyBytes = 0;  // every route that reads a body declares its limit (RegisterHttpApi)
    web.maxFormFields = static_cast<size_t>(s.config.Limits.MaxFormFields);
    web.maxBufferedBytes = static_cast<size_t>(s.config.Limits.MaxBufferedMegabytes * 1024 * 1024);
    web.offload = [&s](std::function<void()> work) { asio::post(*s.pool, std::move(work)); };
    // The transport reports every frame it drops: a flood of bad frames must not flood the log.
    web.log = [&s](std::string_view line) {
        if (s.transportLines.Allow()) s.Log(line);
    };
    s.web = std::make_unique<WebServer>(std::move(web));

    HttpApiEnv http;
    http.config = &s.config;
    http.storage = s.storage.get();
    http.dataDir = dataDir;
    http.post = [&s](std::function<void()> work) { asio::post(*s.pool, std::move(work)); };
    http.isSignedInOnline = [this](std::string_view userId) { return IsSignedInOnline(userId); };
    http.kycTokens = &s.kycTokens;
    http.log = [&s](std::string_view line) { s.Log(line); };
    RegisterHttpApi(*s.web, std::move(http));

    s.rooms->Start();
    s.web->SetHubHost(this);
    auto port = s.web->Start();
    if (!port) {
        s.rooms->Stop();
        s.pool->join();
        s.rooms.reset();
        s.rpc.reset();
        s.storage.reset();
        s.dataLock.reset();
        return Error{port.error()};
    }
    s.started = true;
    return *port;
}

void ServerApp::Stop() {
    Impl& s = *impl_;
    if (!s.started) return;
    s.started = false;
    s.web->Stop();    // no hub or route callback after this
    s.rooms->Stop();  // room calls still queued on the workers are dropped from here on
    s.pool->join();   // queued RPCs and seat writes finish against a live store
    s.referee.CloseFiles();
    s.rooms.reset();
    s.rpc.reset();
    s.storage.reset();
    s.dataLock.reset();
}

uint16_t ServerApp::Port() const { return impl_->web ? impl_->web->Port() : 0; }
const ServerConfig& ServerApp::Config() const { return impl_->config; }
const Cipher& ServerApp::GetCipher() const { return *impl_->cipher; }
Storage& ServerApp::GetStorage() { return *impl_->storage; }
RoomService& ServerApp::Rooms() { return *impl_->rooms; }

bool ServerApp::IsSignedInOnline(std::string_view userId) const {
    std::lock_guard lock(impl_->onlineMutex);
    return impl_->online.count(std::string(userId)) > 0;
}

Result<uint16_t> ServerApp::FindFreePort(const std::string& address) {
    boost::system::error_code ec;
    auto ip = asio::ip::make_address(address, ec);
    if (ec) return MakeError("bad listen address '" + address + "'");
    asio::io_context context;
    asio::ip::tcp::acceptor probe(context);
    probe.open(asio::ip::tcp::endpoint(ip, 0).protocol(), ec);
    if (!ec) probe.bind(asio::ip::tcp::endpoint(ip, 0), ec);
    if (ec) return MakeError("no free port on " + address + ": " + ec.message());
    return probe.local_endpoint().port();
}

// ---- HubHost ---------------------------------------------------------------------------------

void ServerApp::OnConnected(const std::string& connectionId) { impl_->Get(connectionId, true); }

void ServerApp::OnDisconnected(const std::string& connectionId, bool) {
    auto conn = impl_->Take(connectionId);
    if (!conn) return;
    Impl* s = impl_.get();
    asio::post(conn->strand, [s, conn] {
        s->MarkOnline(conn->ctx.userId, "");
        s->rooms->ConnectionEnded(conn->id);
    });
}

InvokeResult ServerApp::OnInvoke(const std::string& connectionId, const std::string& method,
                                 std::vector<std::string> args) {
    Impl& s = *impl_;
    const HubCall call = Classify(method);
    if (call == HubCall::Unknown) {
        s.Refused(connectionId, "an unknown hub method");
        return InvokeResult::Failure("'" + method.substr(0, 40) + "' method could not be resolved.");
    }
    if (args.size() != 1) {
        s.Refused(connectionId, "a hub call without its one argument");
        return InvokeResult::Failure("The call takes exactly one argument.");
    }
    const std::string& arg = args[0];
    auto conn = s.Get(connectionId, true);
    Impl* self = &s;
    // Each connection's calls wait in order on its strand; a client that sends faster than they
    // run is refused past the bound instead of queueing without end.
    if (conn->pending.load(std::memory_order_relaxed) >= s.config.Limits.MaxPendingPerConnection) {
        s.Refused(connectionId, "a call past the bound of pending calls");
        return InvokeResult::Failure("Too many requests in progress! Please wait for the replies.");
    }
    auto post = [&conn](auto work) {
        conn->pending.fetch_add(1, std::memory_order_relaxed);
        asio::post(conn->strand, [conn, work = std::move(work)]() mutable {
            conn->pending.fetch_sub(1, std::memory_order_relaxed);
            work();
        });
    };
    switch (call) {
        case HubCall::RequestEvent: {
            auto envelope = ReceiveEnvelope(arg, *s.cipher);
            if (!envelope) break;
            if (envelope->Type == RequestType::RPC && IsImmediateRpc(envelope->Method)) {
                s.RunImmediateRpc(connectionId, *envelope);
            } else if (envelope->Type == RequestType::RPC) {
                post([self, conn, e = std::move(*envelope)] { self->RunRpc(*conn, e); });
            } else {
                post([self, conn, e = std::move(*envelope)]() mutable { self->rooms->HandleEvent(conn->id, std::move(e)); });
            }
            return InvokeResult::Void();
        }
        case HubCall::PublicBroadcast: {
            auto broadcast = ReceiveBroadcast(arg, *s.cipher);
            if (!broadcast) break;
            post([self, conn, b = std::move(*broadcast)]() mutable { self->rooms->HandleBroadcast(conn->id, std::move(b)); });
            return InvokeResult::Void();
        }
        case HubCall::ConnectUser: {
            auto actor = DecodeRecord<Actor>(arg, s.cipher.value());
            if (!actor) break;
            post([self, conn, a = std::move(*actor)]() mutable {
                self->rooms->ConnectUser(conn->id, conn->ctx.userId, std::move(a));
            });
            return InvokeResult::Void();
        }
        case HubCall::JoinRoom:
        case HubCall::ReJoinRoom:
        case HubCall::LeaveRoom: {
            auto request = DecodeRecord<RoomRequest>(arg, s.cipher.value());
            if (!request) break;
            const RoomHubMethod room = call == HubCall::JoinRoom     ? RoomHubMethod::JoinRoom
                                       : call == HubCall::ReJoinRoom ? RoomHubMethod::ReJoinRoom
                                                                     : RoomHubMethod::LeaveRoom;
            post([self, conn, room, q = std::move(*request)]() mutable {
                self->rooms->HandleRequest(conn->id, room, std::move(q));
            });
            return InvokeResult::Void();
        }
        case HubCall::Unknown: break;
    }
    s.Refused(connectionId, "an argument that does not decrypt or parse (" + method.substr(0, 40) + ")");
    return InvokeResult::Failure("The request could not be read.");
}

}  // namespace ludo::server
