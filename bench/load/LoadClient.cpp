// LoadClient: the connections, their paced send loops and the round-trip clock (Beast lives
// only in this file).
#include "bench/load/LoadClient.h"
#include "bench/load/ClientThreads.h"
#include "bench/load/HubHandshake.h"

#include <utility>  // before Asio: Boost 1.74 needs it under C++20

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "core/crypto/Cipher.h"
#include "core/json/Json.h"
#include "core/wire/Envelope.h"

namespace ludo::load {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Sends one encrypted request after another over many WebSocket connections and times each from
// send to reply. Connect checks the address and key, starts the client threads and opens the
// sockets; it has to succeed before Run. Run posts Begin to each connection, after which Schedule,
// Send and OnRead call each other in a ring, so a connection has at most one request awaiting a
// reply. Run's thread steers the handlers through the `measuring` and `stopping` flags, while
// results collect in one ThreadStats per client thread and are merged at the end.
constexpr uint64_t kSampleEvery = 1024;

// What each client thread counts; touched only by its own thread while the run lasts.
struct ThreadStats {
    std::vector<uint32_t> latencies;
    // Atomic because Run sums it from its own thread during the window, while replies are still
    // being counted. The latencies vector cannot be read that way.
    std::atomic<uint64_t> measured{0};
    uint64_t replies = 0;
    uint64_t bad = 0;
};

}  // namespace

struct LoadClient::Impl {
    struct Conn;

    // `options` has to stay declared before `cipher`: members are initialised in declaration
    // order, and the key is read from `options` because `o` has been moved from.
    explicit Impl(LoadOptions o) : options(std::move(o)), cipher(Cipher::Create(options.aesKey)) {}

    LoadOptions options;
    Result<Cipher> cipher;
    std::unique_ptr<ClientThreads> threads;
    std::vector<std::unique_ptr<ThreadStats>> stats;
    // Declared after `threads` and `stats`, so destroyed before them: a Conn's socket and timer
    // run on a context from `threads`, and its `stats` reference points into `stats`.
    std::vector<std::shared_ptr<Conn>> conns;
    std::atomic<bool> measuring{false};
    std::atomic<bool> stopping{false};
    double interval = 0;  // seconds between two sends of one connection; 0 = closed loop

    bool CheckReply(std::string_view frame) const;
    // Waits until every client thread has finished what it was doing (after `measuring` changed).
    void Quiesce() { threads->OnEveryThread([](size_t) {}); }
};

// The handlers of one Conn run on a single client thread, so its flags and buffers are plain
// members. It has to be owned by a shared_ptr, since each pending operation holds one through
// shared_from_this.
struct LoadClient::Impl::Conn : std::enable_shared_from_this<Conn> {
    Conn(Impl& impl, net::io_context& context, ThreadStats& stats)
        : impl(impl), ws(context), timer(context), stats(stats) {}

    Impl& impl;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    net::steady_timer timer;
    ThreadStats& stats;
    std::string prefix;  // the invocation frame up to its id
    std::string frame;
    uint64_t nextId = 0;
    Clock::time_point sentAt{};
    Clock::time_point nextSendAt{};
    bool waiting = false;
    bool writing = false;
    bool sendQueued = false;
    bool open = false;

    Result<void> Open(const tcp::endpoint& endpoint) {
        LUDO_TRY(OpenHubSocket(ws, endpoint));
        // Built once, so Send only appends the id and the closing characters. With cipherText
        // "abc" and id 0 the frame is {"H":"event","M":"OnRequestEvent","A":["abc"],"I":"0"}.
        prefix = R"({"H":"event","M":"OnRequestEvent","A":[")" + impl.options.cipherText + R"("],"I":")";
        open = true;
        return {};
    }

    void Begin(Clock::time_point first) {
        ReadLoop();
        nextSendAt = first;
        Schedule();
    }

    void Schedule() {
        if (impl.stopping.load(std::memory_order_relaxed) || !open) return;
        // Closed loop: no timer is involved, the next request goes out within the same handler.
        if (impl.interval <= 0) return Send();
        timer.expires_at(nextSendAt);
        timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            // A cancelled wait arrives here with an error, so Close does not set off one more
            // send.
            if (!ec) self->Send();
        });
    }

    void Send() {
        if (impl.stopping.load(std::memory_order_relaxed) || !open) return;
        // A reply can be handled before the completion handler of its own write. `frame` is still
        // lent to that write and Beast allows one write at a time, so the send is noted and the
        // handler performs it.
        if (writing) {
            sendQueued = true;
            return;
        }
        frame = prefix;
        frame += std::to_string(nextId++);
        frame += "\"}";
        writing = true;
        waiting = true;
        // Taken before the write starts, so the latency includes the time to write the request but
        // not any wait behind an earlier write.
        sentAt = Clock::now();
        ws.async_write(net::buffer(frame), [self = shared_from_this()](beast::error_code ec, size_t) {
            self->writing = false;
            if (ec) {
                self->open = false;
                return;
            }
            if (self->sendQueued) {
                self->sendQueued = false;
                self->Send();
            }
        });
    }

    void ReadLoop() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) {
            open = false;
            return;
        }
        const auto now = Clock::now();
        std::string_view text(static_cast<const char*>(buffer.data().data()), buffer.size());
        // A plain text search keeps the cost per reply low; full parsing and decryption are left
        // to the sampled CheckReply. Frames without the name, or arriving while nothing is
        // awaited, are dropped below.
        if (waiting && text.find("\"EventResponse\"") != std::string_view::npos) {
            waiting = false;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - sentAt).count();
            // Only the arrival time decides: a request sent during warm-up counts if its reply
            // lands inside the window. Latencies are capped at UINT32_MAX ns, about 4.29 s.
            if (impl.measuring.load(std::memory_order_relaxed)) {
                stats.latencies.push_back(static_cast<uint32_t>(std::min<long long>(ns, UINT32_MAX)));
                stats.measured.fetch_add(1, std::memory_order_relaxed);
            }
            // Checks replies 1, 1025, 2049 and so on of this thread, so even a short run has its
            // first reply checked. `text` points into `buffer`, so this has to come before the
            // consume.
            if (++stats.replies % kSampleEvery == 1 && !impl.CheckReply(text)) ++stats.bad;
            if (impl.interval > 0) {
                // The next slot counts from the previous slot, not from the reply, so the rate
                // does not drift. With 50 ms and a slot at 100 ms, a reply at 130 gives 150; a
                // reply at 170 gives 170.
                nextSendAt += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(impl.interval));
                if (nextSendAt < now) nextSendAt = now;  // behind: skip the missed slot, never burst
            }
            buffer.consume(buffer.size());
            ReadLoop();
            Schedule();
            return;
        }
        buffer.consume(buffer.size());
        ReadLoop();
    }

    void Close() {
        open = false;
        timer.cancel();
        beast::error_code ec;
        // The error_code overloads keep a socket that is already closed from throwing. The pending
        // read then ends with an error and OnRead starts no other.
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws).socket().close(ec);
    }
};

// True if one call in the frame decrypts to a successful RPC reply for `expectMethod`, compared
// without regard to case. It dereferences `cipher` untested, relying on Connect having refused a
// bad key.
bool LoadClient::Impl::CheckReply(std::string_view text) const {
    auto frame = json::Parse(text);
    if (!frame || !frame->is_object()) return false;
    const auto& calls = (*frame)["M"];
    if (!calls.is_array()) return false;
    // The server may send several calls in one frame: the reply is one of them.
    for (const auto& call : calls) {
        if (!call.is_object()) continue;
        auto args = call.find("A");
        if (args == call.end() || !args->is_array() || args->empty() || !(*args)[0].is_string()) continue;
        auto envelope = DecodeEnvelope((*args)[0].get<std::string>(), *cipher);
        if (envelope && envelope->Type == RequestType::RPC && json::EqualsIgnoreCase(envelope->Method, options.expectMethod) &&
            envelope->Status)
            return true;
    }
    return false;
}

LoadClient::LoadClient(LoadOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

LoadClient::~LoadClient() { Close(); }

Result<void> LoadClient::Connect() {
    Impl& s = *impl_;
    auto endpoint = LoopbackEndpoint(s.options.host, s.options.port);
    if (!endpoint) return MakeError(endpoint.error());
    if (!s.cipher) return MakeError("the AES key: " + s.cipher.error());
    s.threads = std::make_unique<ClientThreads>(s.options.threads);
    const size_t threads = s.threads->Size();
    for (size_t t = 0; t < threads; ++t) s.stats.push_back(std::make_unique<ThreadStats>());
    // Connections are dealt out in turn: with 4 threads, thread 1 gets connections 1, 5, 9 and so
    // on, together with that thread's stats. The stride in the set-up below has to follow the same
    // rule.
    for (int i = 0; i < s.options.connections; ++i)
        s.conns.push_back(std::make_shared<Impl::Conn>(s, s.threads->Context(i % threads), *s.stats[i % threads]));

    // Blocking set-up, each thread opening its own connections (their sockets are idle until run).
    return s.threads->SetUp([&](size_t t) -> Result<void> {
        for (size_t i = t; i < s.conns.size(); i += threads) LUDO_TRY(s.conns[i]->Open(*endpoint));
        return {};
    });
}

LoadResult LoadClient::Run(double warmupSeconds, double seconds, uint64_t maxRoundTrips,
                           const std::function<void(bool opening)>& atWindow) {
    Impl& s = *impl_;
    LoadResult result;
    for (const auto& c : s.conns) result.connectionsOpened += c->open ? 1 : 0;
    // The total rate is shared out: 2000 connections at 40000 per second give 0.05 s between sends
    // of one connection. Connection 1000 then starts 25 ms after the first. Set before Begin is
    // posted, since the handlers read it without a lock.
    s.interval = s.options.rate > 0 ? s.conns.size() / s.options.rate : 0;
    const auto start = Clock::now();
    for (size_t i = 0; i < s.conns.size(); ++i) {
        // Start times spread over one interval, so the sends do not come in waves.
        const auto offset = std::chrono::duration<double>(s.interval * static_cast<double>(i) / s.conns.size());
        const auto first = start + std::chrono::duration_cast<Clock::duration>(offset);
        auto conn = s.conns[i];
        net::post(conn->ws.get_executor(), [conn, first] { conn->Begin(first); });
    }
    s.threads->Run();

    std::this_thread::sleep_for(std::chrono::duration<double>(warmupSeconds));
    if (atWindow) atWindow(true);
    s.measuring = true;
    const auto measureStart = Clock::now();
    const auto measureEnd = measureStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < measureEnd) {
        uint64_t measured = 0;
        for (const auto& st : s.stats) measured += st->measured.load(std::memory_order_relaxed);
        // Looked at every 20 ms, so the count can end somewhat above `maxRoundTrips`.
        if (measured >= maxRoundTrips) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The order matters. After the first Quiesce no handler that saw `measuring` set is still
    // running, so the latency vectors have stopped growing and can be read here. The second does
    // the same for handlers that had not yet seen `stopping`.
    s.measuring = false;
    result.seconds = std::chrono::duration<double>(Clock::now() - measureStart).count();
    if (atWindow) atWindow(false);
    s.Quiesce();
    s.stopping = true;
    s.Quiesce();

    for (const auto& st : s.stats) {
        result.roundTrips += st->measured.load();
        result.badReplies += st->bad;
        result.latenciesNs.insert(result.latenciesNs.end(), st->latencies.begin(), st->latencies.end());
    }
    // `open` is a plain bool owned by the client thread, so each connection reports its own
    // through a future instead of being read from here.
    std::vector<std::future<int>> held;
    for (const auto& c : s.conns) {
        auto p = std::make_shared<std::promise<int>>();
        held.push_back(p->get_future());
        net::post(c->ws.get_executor(), [c, p] { p->set_value(c->open ? 1 : 0); });
    }
    for (auto& h : held) result.connectionsHeld += h.get();
    return result;
}

void LoadClient::Close() {
    Impl& s = *impl_;
    s.stopping = true;
    // Posted so that each socket is closed on its own thread. The lambda shares ownership, so
    // clearing `conns` does not destroy a Conn that a handler still holds.
    for (auto& c : s.conns) net::post(c->ws.get_executor(), [c] { c->Close(); });
    if (s.threads) s.threads->Stop();
    s.conns.clear();
}

}  // namespace ludo::load
