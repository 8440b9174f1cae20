#pragma once
// Internal to the hub transport: shared by WebServer.cpp (listener, HTTP sessions) and
// HubTransport.cpp (hub connections, WebSocket sessions). Includes Beast: never include this
// from any other file.
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/hub/Beast.h"

#include <boost/asio/executor_work_guard.hpp>
#include "server/hub/SignalRProtocol.h"
#include "server/hub/WebServer.h"

namespace ludo::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
// Every IO thread runs its own io_context, so that context's executor is already serial: it is
// the "strand" of every socket and hub connection placed on it. Concrete executor types (not
// any_io_executor) spare a type-erased call on every operation.
using Executor = net::io_context::executor_type;
using Socket = tcp::socket::rebind_executor<Executor>::other;
using Timer = net::steady_timer::rebind_executor<Executor>::other;
using HttpStream = beast::basic_stream<tcp, Executor>;
using TlsStream = beast::ssl_stream<HttpStream>;
using Frame = std::shared_ptr<const std::string>;

class HubConn;

// One WebSocket of a hub connection, plain or over TLS (HubTransport.cpp); on its connection's
// executor.
class WsTransport {
public:
    virtual ~WsTransport() = default;
    virtual void Accept(http::request<http::string_body> request) = 0;  // frames written before wait
    virtual void Write(Frame frame) = 0;
    virtual void Close() = 0;  // abrupt; the connection hears OnTransportClosed
    virtual bool Closed() const = 0;
};
std::shared_ptr<WsTransport> MakeWsSession(std::shared_ptr<HubConn> conn, Socket socket);
std::shared_ptr<WsTransport> MakeWsSession(std::shared_ptr<HubConn> conn, TlsStream stream);

// Live hub connections by id. Sharded so that sends to different connections rarely meet on one
// mutex; a lock is held only to find, add or remove an entry, never while sending.
class ConnectionTable {
public:
    std::shared_ptr<HubConn> Find(const std::string& id) const;
    // Calls fn(conn) with the shard locked; false when the id is not live.
    template <class Fn>
    bool Visit(const std::string& id, Fn&& fn) const {
        Shard& s = ShardOf(id);
        std::lock_guard lock(s.mutex);
        auto it = s.map.find(id);
        if (it == s.map.end()) return false;
        fn(it->second);
        return true;
    }
    // Adds `conn` unless the id is present; returns the entry that is in the table afterwards.
    std::shared_ptr<HubConn> Insert(const std::string& id, std::shared_ptr<HubConn> conn);
    void Remove(const std::string& id, const HubConn* expected);
    std::vector<std::shared_ptr<HubConn>> TakeAll();
    size_t Size() const { return count_.load(std::memory_order_relaxed); }

private:
    static constexpr size_t kShards = 64;
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, std::shared_ptr<HubConn>> map;
    };
    Shard& ShardOf(const std::string& id) const { return shards_[std::hash<std::string>{}(id) % kShards]; }
    mutable std::array<Shard, kShards> shards_;
    std::atomic<size_t> count_{0};
};

struct RouteEntry {
    std::string method;
    std::string path;
    WebServer::Handler handler;
    WebServer::AsyncHandler asyncHandler;
    size_t maxBodyBytes = 0;
};

// Bytes the server holds for requests, replies and frames, against one cap for the process.
class ByteBudget {
public:
    explicit ByteBudget(size_t cap) : cap_(cap) {}
    bool Take(size_t n) {
        size_t used = used_.load(std::memory_order_relaxed);
        do {
            if (n > cap_ - std::min(used, cap_)) return false;
        } while (!used_.compare_exchange_weak(used, used + n, std::memory_order_relaxed));
        return true;
    }
    void Give(size_t n) { used_.fetch_sub(n, std::memory_order_relaxed); }
    size_t Used() const { return used_.load(std::memory_order_relaxed); }

private:
    const size_t cap_;
    std::atomic<size_t> used_{0};
};

struct WebServer::Impl {
    explicit Impl(ServerOptions o);

    std::weak_ptr<Impl> self;  // for callbacks that may outlive the WebServer
    ServerOptions options;
    signalr::TokenSigner signer;
    std::string hubPath;  // normalised options.hubPath
    HubHost* host = nullptr;
    std::vector<RouteEntry> routes;

    // One io_context per IO thread: a socket's work never hops between threads, which keeps
    // round trips at the loopback floor (a shared multi-threaded context costs wake-ups).
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    std::atomic<size_t> nextContext{0};
    std::atomic<size_t> nextHubContext{0};
    std::atomic<bool> stopping{false};
    std::optional<net::basic_socket_acceptor<tcp, Executor>> acceptor;
    std::optional<Timer> acceptRetry;
    std::vector<std::thread> threads;
    ConnectionTable table;
    std::atomic<uint16_t> port{0};
    // Half the buffer budget for request bodies, half for replies and queued hub frames, so that
    // unfinished uploads can never starve the hub's sends.
    ByteBudget bodyBudget;
    ByteBudget sendBudget;
    std::optional<net::ssl::context> tls;  // set when the server speaks TLS

    // The body limit of the route a request goes to (0 for the hub's commands and unknown paths).
    size_t BodyLimitFor(std::string_view method, const std::string& path) const;

    net::io_context& NextContext() {
        return *contexts[nextContext.fetch_add(1, std::memory_order_relaxed) % contexts.size()];
    }
    net::io_context& NextHubContext() {
        return *contexts[nextHubContext.fetch_add(1, std::memory_order_relaxed) % contexts.size()];
    }
    // The host, unless the server is stopping (no callbacks once Stop has begun).
    HubHost* Host() const { return stopping.load(std::memory_order_relaxed) ? nullptr : host; }

    // Sessions waiting for an asynchronous route's reply; kept here so that Stop can release
    // them while their io_context still exists.
    void Park(std::shared_ptr<void> session);
    std::mutex parkedMutex;
    std::unordered_map<const void*, std::shared_ptr<void>> parked;

    void Log(std::string_view text) const {
        if (options.log) options.log(text);
    }
    void DoAccept();
};

// One hub connection: outlives its sockets (a reconnect brings a new one). Lives on one IO
// thread's context; every socket attached to it is moved onto that context, so the connection's
// state, its socket and the host callbacks for it run serially and never need a lock.
class HubConn : public std::enable_shared_from_this<HubConn> {
public:
    HubConn(WebServer::Impl& server, net::io_context& context, std::string id, std::string remoteAddress);

    const std::string& Id() const { return id_; }
    const std::string& RemoteAddress() const { return remoteAddress_; }  // of the first socket
    const Executor& GetExecutor() const { return executor_; }

    // The rest run on the connection's executor.
    void Begin();  // arms the disconnect timer until a socket opens
    void Attach(std::shared_ptr<WsTransport> session, http::request<http::string_body> request, bool reconnect,
                std::optional<uint64_t> messageId);
    void MarkStarted();  // the "start" request
    // Queues calls for the client. Calls queued while the IO thread is busy go out together, in
    // order, as one frame (one message id, one write); anything queued goes out before the
    // result of an invocation answered after it.
    void QueueCalls(std::vector<ClientCall> calls);
    void End(bool stopCalled, bool notifyHost);
    void DropTransport();

    // From its WebSocket sessions (same executor).
    void OnTransportOpen(const std::shared_ptr<WsTransport>& session, bool reconnect, std::optional<uint64_t> messageId);
    void OnTransportClosed(const WsTransport* session);
    void OnFrame(const std::shared_ptr<WsTransport>& session, std::string_view text);

    WebServer::Impl& Server() { return server_; }

private:
    void RaiseConnected();
    void ArmDisconnectTimer();

    WebServer::Impl& server_;
    std::string id_;
    const std::string remoteAddress_;
    Executor executor_;
    Timer disconnectTimer_;
    std::shared_ptr<WsTransport> transport_;
    uint64_t lastSequence_ = 0;
    void FlushCalls();
    std::vector<ClientCall> pending_;
    bool flushPosted_ = false;
    struct Buffered {
        uint64_t sequence;
        Frame frame;
        size_t calls;
    };
    std::deque<Buffered> replay_;
    size_t replayBytes_ = 0;
    size_t replayCalls_ = 0;
    bool everOpened_ = false;
    bool connectedRaised_ = false;
    bool ended_ = false;
};

}  // namespace ludo::server
