// The hub client's IO side. One Client per HubConnection runs on a strand of a HubIo; its life
// cycle is one coroutine per Start (negotiate, open, start, then read / reconnect until the
// connection ends). Stop bumps the generation and closes whatever is pending; every coroutine
// step checks the generation after each wait, so a stale run ends quietly.
#include "platform/hub/Beast.h"

#include "platform/hub/HubConnection.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <random>
#include <thread>
#include <unordered_map>

#include "core/Result.h"
#include "core/text/Case.h"
#include "platform/hub/HubProtocol.h"
#include "platform/time/Inbox.h"

namespace ludo {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Strand = net::strand<net::io_context::executor_type>;
using Clock = std::chrono::steady_clock;

// The socket of one request or WebSocket: plain TCP, or TLS over it for an https/wss address.
// One type for both, so the connection's code is written once; the TLS layer exists only when a
// context is given (its handshake, Handshake(), follows the TCP connect).
class HubStream {
public:
    using executor_type = beast::tcp_stream::executor_type;
    using Tls = beast::ssl_stream<beast::tcp_stream>;

    // With a context, the TLS layer gets a TCP stream of its own. It refers to the context without
    // owning it, so the context must outlive this object; Client keeps it in tls_ and does not
    // replace it.
    HubStream(const Strand& strand, net::ssl::context* tls) : tcp_(strand) {
        if (tls) tls_ = std::make_unique<Tls>(beast::tcp_stream(strand), *tls);
    }

    executor_type get_executor() { return Lowest().get_executor(); }
    // Connecting, time-outs, socket options and closing are done on this layer, whether or not TLS
    // lies above it.
    beast::tcp_stream& Lowest() { return tls_ ? tls_->next_layer() : tcp_; }
    bool IsTls() const { return tls_ != nullptr; }

    // Checks the server's certificate against the context's trust store and the host name (or IP
    // address) the client asked for, and sends that name (SNI).
    net::awaitable<beast::error_code> Handshake(const std::string& host) {
        // Without TLS the empty error code means success, so callers can await Handshake without
        // asking which kind of stream they have.
        beast::error_code ec;
        if (!tls_) co_return ec;
        boost::system::error_code ipError;
        // Used as a test: an error means the host is a name and not a literal address. Server
        // names are sent for names alone, as SNI does not allow IP addresses.
        net::ip::make_address(host, ipError);
        if (ipError && !SSL_set_tlsext_host_name(tls_->native_handle(), host.c_str()))
            co_return beast::error_code(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category());
        tls_->set_verify_mode(net::ssl::verify_peer);
        tls_->set_verify_callback(net::ssl::host_name_verification(host));
        co_await tls_->async_handshake(net::ssl::stream_base::client, net::redirect_error(net::use_awaitable, ec));
        co_return ec;
    }

    // Both branches must deduce one return type. That holds because the token and the completion
    // signature decide it, not the stream underneath.
    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        if (tls_) return tls_->async_read_some(buffers, std::forward<Token>(token));
        return tcp_.async_read_some(buffers, std::forward<Token>(token));
    }
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        if (tls_) return tls_->async_write_some(buffers, std::forward<Token>(token));
        return tcp_.async_write_some(buffers, std::forward<Token>(token));
    }

    // What the WebSocket stream calls to end its next layer (found by argument-dependent lookup).
    friend void teardown(beast::role_type role, HubStream& s, beast::error_code& ec) {
        using websocket::teardown;
        if (s.tls_) teardown(role, *s.tls_, ec);
        else teardown(role, s.tcp_, ec);
    }
    template <class Handler>
    friend void async_teardown(beast::role_type role, HubStream& s, Handler&& handler) {
        using websocket::async_teardown;
        if (s.tls_) async_teardown(role, *s.tls_, std::forward<Handler>(handler));
        else async_teardown(role, s.tcp_, std::forward<Handler>(handler));
    }
    // The hook Beast's close_socket looks up for a stream type it does not know.
    friend void beast_close_socket(HubStream& s) { s.Lowest().close(); }

private:
    beast::tcp_stream tcp_;  // unused under TLS, where the TLS stream owns its own
    std::unique_ptr<Tls> tls_;
};

using Ws = websocket::stream<HubStream>;

namespace {

// Turns fractional seconds from the options into clock ticks: 0.5 becomes 500 ms.
Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Cuts a reply to 200 bytes and then strips trailing line ends and spaces, so that a long error
// page does not swamp an error text.
std::string Brief(std::string_view body) {
    std::string out(body.substr(0, 200));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out;
}

constexpr auto kAwait = net::use_awaitable;

}  // namespace

const char* HubStateName(HubState state) {
    switch (state) {
        case HubState::Initial: return "Initial";
        case HubState::Authenticating: return "Authenticating";
        case HubState::Negotiating: return "Negotiating";
        case HubState::Connecting: return "Connecting";
        case HubState::Connected: return "Connected";
        case HubState::Reconnecting: return "Reconnecting";
        case HubState::Closed: return "Closed";
    }
    return "?";
}

// ---- HubIo -----------------------------------------------------------------------------------

// One io_context per thread, connections spread over them: a connection's work never hops
// between threads (a shared multi-threaded context would cost a wake-up per hand-off).
struct HubIo::Impl {
    // The work guards keep run() from returning while a context has nothing to do; without them an
    // idle thread would end before its first connection.
    explicit Impl(int count) {
        for (int i = 0; i < count; ++i) {
            contexts.push_back(std::make_unique<net::io_context>(1));
            work.push_back(net::make_work_guard(*contexts.back()));
        }
        for (auto& c : contexts)
            threads.emplace_back([ioc = c.get()] {
                // An exception from a handler leaves run(), and Asio allows calling it again
                // without a restart. A normal return means the context was stopped, and the thread
                // ends.
                for (;;) {
                    try {
                        ioc->run();
                        return;
                    } catch (const std::exception&) {
                        // A handler failed; the connection it served reports through its own paths.
                    }
                }
            });
    }
    // Stops and joins the threads before the contexts are destroyed. Handlers that have not run by
    // then are discarded with their context.
    ~Impl() {
        work.clear();
        for (auto& c : contexts) c->stop();
        for (auto& t : threads) t.join();
    }
    // Round robin: with three contexts, successive calls give 0, 1, 2, 0. Relaxed order is enough
    // because nothing but the counter itself is shared through it.
    net::io_context& Next() { return *contexts[next.fetch_add(1, std::memory_order_relaxed) % contexts.size()]; }

    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    std::vector<std::thread> threads;
    std::atomic<size_t> next{0};
};

// Next() takes a remainder by the number of contexts, so there must be at least one.
HubIo::HubIo(int threads) : impl_(std::make_unique<Impl>(threads > 0 ? threads : 1)) {}
HubIo::~HubIo() = default;

// ---- main-thread side ------------------------------------------------------------------------

struct HubConnection::MainSide {
    // What the main thread sees of a connection. Queued tasks share ownership of it, so it can
    // outlive the HubConnection; `owner` may be followed only while `alive` is true.
    HubConnection* owner = nullptr;
    bool alive = true;
    HubState state = HubState::Initial;
    std::string connectionId;
    std::unordered_map<std::string, Handler> handlers;
};

namespace {

using MainPtr = std::shared_ptr<HubConnection::MainSide>;

// Runs `fn` on the main thread unless the connection has been destroyed by then. The test is made
// when the task runs, not when it is posted, and `main` is captured to keep the flag readable.
template <class Fn>
void PostMain(const MainPtr& main, Fn fn) {
    Inbox::Main().Post([main, fn = std::move(fn)]() mutable {
        if (main->alive) fn(*main->owner, *main);
    });
}

// Calls a notification member through a copy, so the callback may reassign it or destroy the
// connection.
void Notify(const MainPtr& main, std::function<void()> HubConnection::*member) {
    PostMain(main, [member](HubConnection& owner, HubConnection::MainSide&) {
        if (auto cb = owner.*member) cb();
    });
}

}  // namespace

// ---- IO side ---------------------------------------------------------------------------------

class HubConnection::Client : public std::enable_shared_from_this<Client> {
public:
    // Does no network work. An address that does not parse is remembered in urlError_ and reported
    // by the next Start, once the owner has had time to set its callbacks.
    Client(net::io_context& ioc, Result<hub::HubUrl> url, std::string hubName, HubConnectionOptions options, MainPtr main)
        : strand_(net::make_strand(ioc)),
          options_(std::move(options)),
          main_(std::move(main)),
          delay_(strand_),
          watchdog_(strand_),
          keepAliveTimer_(strand_),
          random_(std::random_device{}()) {
        if (url) url_ = *url; else urlError_ = url.error();
        keys_.hubName = std::move(hubName);
        lowerHub_ = ToLower(keys_.hubName);
    }

    void Start() { Run([](Client& c) { c.DoStart(); }); }
    void Stop() { Run([](Client& c) { c.DoStop(); }); }
    // Drops the socket without changing the generation. The read loop then ends as it does after a
    // network loss, and Connection goes on to its reconnect loop.
    void Reconnect() {
        Run([](Client& c) {
            if (c.state_ == HubState::Connected) c.CloseSocket();
        });
    }
    // Removes frames not yet given to the socket; one already being written still goes out.
    void ClearBuffer() { Run([](Client& c) { c.outQueue_.clear(); }); }
    void Invoke(std::string method, std::string arg) {
        net::post(strand_, [self = shared_from_this(), m = std::move(method), a = std::move(arg)] { self->DoInvoke(m, a); });
    }

private:
    // Points at the resolver and socket of the HTTP request now waiting, so that Close can
    // interrupt it. They are locals of the coroutine, which must clear the slot before they go
    // away.
    struct RequestSlot {
        tcp::resolver* resolver = nullptr;
        beast::tcp_stream* stream = nullptr;
        void Cancel() {
            if (resolver) resolver->cancel();
            if (stream) stream->close();
        }
    };
    struct HttpReply {
        int status = 0;
        std::string body;
    };
    struct OpenResult {
        bool ok = false;
        bool refused = false;  // the server answered the upgrade with a 4xx: retrying is pointless
        std::string error;
    };

    template <class Fn>
    void Run(Fn fn) {
        // Posts even when already on the strand, so calls run in the order they were made. The
        // captured pointer keeps the Client alive until then.
        net::post(strand_, [self = shared_from_this(), fn] { fn(*self); });
    }

    // ---- life cycle (strand) ----

    void DoStart() {
        // A second Start during a run is ignored; after Closed it begins a fresh one.
        if (state_ != HubState::Initial && state_ != HubState::Closed) return;
        ++generation_;
        ResetKeys();
        if (!urlError_.empty()) {
            // The state moves to Negotiating first even for a bad address, so a listener sees the
            // usual path to Closed with the error text on the way.
            SetState(HubState::Negotiating);
            Fail(urlError_);
            return;
        }
        SetState(HubState::Negotiating);
        if (!url_.secure && options_.requireTls) {
            Fail("plain http is not allowed by the settings; use an https or wss address");
            return;
        }
        // The context is built once and kept for later starts. If loading the trust store fails,
        // tls_ stays empty and the next Start tries again.
        if (url_.secure && !tls_) {
            auto tls = MakeTlsContext(options_.tlsCaFile);
            if (!tls) {
                Fail(tls.error());
                return;
            }
            tls_ = std::move(*tls);
        }
        // The pointer is passed by value into the coroutine's frame, which keeps the Client alive
        // while the run waits.
        net::co_spawn(strand_, Main(shared_from_this(), generation_), net::detached);
    }

    void DoStop() {
        if (state_ == HubState::Initial || state_ == HubState::Closed) return;
        Close(true);
        SetState(HubState::Closed);
        Notify(main_, &HubConnection::OnClosed);
    }

    // Ends the current run: cancels every wait, drops the socket and, when the server knows this
    // connection, tells it with "abort".
    void Close(bool sendAbort) {
        // Marks the present run as stale. The waits cancelled below resume in later strand turns,
        // compare their generation with this one and leave without touching the state.
        ++generation_;
        runSlot_.Cancel();
        delay_.cancel();
        watchdog_.cancel();
        keepAliveTimer_.cancel();
        CloseSocket();
        outQueue_.clear();
        pending_.clear();
        // The target is built before ResetKeys clears the token it needs. The abort itself runs on
        // its own, with no request slot, so it is not cancelled along with the run.
        if (sendAbort && !keys_.connectionToken.empty())
            net::co_spawn(strand_, SendAbort(shared_from_this(), hub::AbortTarget(url_, keys_)), net::detached);
        ResetKeys();
    }

    // Ends a run with an error: OnError is posted first, then the change to Closed, then OnClosed.
    // Before a negotiate reply there is no token, so Close sends no abort.
    void Fail(const std::string& text) {
        PostError(text);
        Close(true);
        SetState(HubState::Closed);
        Notify(main_, &HubConnection::OnClosed);
    }

    // Forgets the session but keeps the hub name, which belongs to the connection object and not
    // to one run.
    void ResetKeys() {
        keys_.connectionToken.clear();
        keys_.messageId.clear();
        keys_.groupsToken.clear();
        connectionId_.clear();
    }

    void SetState(HubState s) {
        // Setting the same state again raises no event.
        if (s == state_) return;
        const HubState old = state_;
        state_ = s;
        // The id is captured now because the strand may clear it before the main thread runs this.
        // The main side is updated before the callback, so GetState() inside OnStateChanged
        // returns the new state. The id stays readable while reconnecting and is emptied on
        // Closed.
        PostMain(main_, [old, s, id = connectionId_](HubConnection& owner, MainSide& m) {
            m.state = s;
            if (s == HubState::Connected) m.connectionId = id;
            if (s == HubState::Closed) m.connectionId.clear();
            if (auto cb = owner.OnStateChanged) cb(old, s);
        });
    }

    void PostError(std::string text) {
        PostMain(main_, [t = std::move(text)](HubConnection& owner, MainSide&) {
            if (auto cb = owner.OnError) cb(t);
        });
    }

    // Closes at TCP level, without a WebSocket closing handshake, so it does not wait for the
    // server. Resetting ws_ is also a signal: loops that hold the old pointer compare it with ws_
    // and stop.
    void CloseSocket() {
        if (!ws_) return;
        auto& stream = ws_->next_layer().Lowest();
        beast::error_code ec;
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream.close();
        ws_.reset();
    }

    // ---- the run ----

    static net::awaitable<void> Main(std::shared_ptr<Client> self, uint64_t gen) {
        try {
            co_await self->Connection(gen);
        } catch (const std::exception& e) {
            // An exception from a run that has since been stopped is ignored; reporting it would
            // close a newer run.
            if (gen == self->generation_) self->Fail(std::string("hub connection failed: ") + e.what());
        }
    }

    // One whole run: negotiate, open the socket, confirm with start, then read until the socket is
    // lost and reconnect, over and over. After a wait the generation is compared first, since a
    // Stop in the meantime makes the results worthless.
    net::awaitable<void> Connection(uint64_t gen) {
        auto neg = co_await Http(http::verb::get, hub::NegotiateTarget(url_, keys_), options_.requestTimeoutSeconds, &runSlot_);
        if (gen != generation_) co_return;
        if (!neg) co_return Fail("negotiate failed: " + neg.error());
        if (neg->status != 200)
            co_return Fail("negotiate failed: HTTP " + std::to_string(neg->status) + " " + Brief(neg->body));
        auto info = hub::ParseNegotiateReply(neg->body);
        if (!info) co_return Fail(info.error());
        // Kept as a member because the server's time-outs from this reply govern opening, the
        // keep-alive watch and the reconnect window.
        negotiated_ = *info;
        keys_.connectionToken = info->connectionToken;
        connectionId_ = info->connectionId;

        SetState(HubState::Connecting);
        OpenResult opened = co_await OpenSocket(gen, false);
        if (gen != generation_) co_return;
        if (!opened.ok) co_return Fail(opened.error);

        // Sent once OpenSocket has seen the init frame. Frames that arrive before the start reply
        // wait unread until ReadLoop begins.
        auto start = co_await Http(http::verb::get, hub::StartTarget(url_, keys_), options_.requestTimeoutSeconds, &runSlot_);
        if (gen != generation_) co_return;
        if (!start) co_return Fail("start failed: " + start.error());
        if (start->status != 200)
            co_return Fail("start failed: HTTP " + std::to_string(start->status) + " " + Brief(start->body));
        if (auto ok = hub::CheckStartReply(start->body); !ok) co_return Fail(ok.error());

        SetState(HubState::Connected);
        Notify(main_, &HubConnection::OnConnected);
        for (;;) {
            // Armed anew for the current socket, because a watch belonging to an earlier one stops
            // by itself.
            WatchKeepAlive(gen);
            co_await ReadLoop(gen);
            if (gen != generation_) co_return;
            // A server error closes the socket just as a loss does; fatal_ is what tells the two
            // apart and prevents a reconnect. The exchange empties it as it is read.
            if (!fatal_.empty()) co_return Fail(std::exchange(fatal_, {}));

            // Lost: invocations in flight are gone; wait, then reconnect within the server's window.
            CloseSocket();
            keepAliveTimer_.cancel();
            outQueue_.clear();
            pending_.clear();
            SetState(HubState::Reconnecting);
            Notify(main_, &HubConnection::OnReconnecting);
            const auto lostAt = Clock::now();
            for (;;) {
                // The delay comes before the first attempt as well, which keeps failed attempts
                // apart.
                if (!co_await Delay(options_.reconnectDelaySeconds, gen)) co_return;
                // Tested before an attempt, not during one. With a window of 30 s, an attempt due
                // 29 s after the loss is made and may finish later, while one due at 31 s ends the
                // run.
                if (Clock::now() - lostAt > Seconds(negotiated_.disconnectTimeoutSeconds)) {
                    co_return Fail("the connection was lost and not re-established within " +
                                   std::to_string(static_cast<int>(negotiated_.disconnectTimeoutSeconds)) + " s");
                }
                OpenResult r = co_await OpenSocket(gen, true);
                if (gen != generation_) co_return;
                if (r.ok) break;
                // Other failures, such as a failed connect, fall through to the next round.
                if (r.refused) co_return Fail("reconnect refused: " + r.error);
            }
            SetState(HubState::Connected);
            Notify(main_, &HubConnection::OnReconnected);
        }
    }

    // Returns whether the run is still current. The timer's error code is not needed: Close
    // cancels the wait and raises the generation, so the comparison gives false.
    net::awaitable<bool> Delay(double seconds, uint64_t gen) {
        beast::error_code ec;
        delay_.expires_after(Seconds(seconds));
        co_await delay_.async_wait(net::redirect_error(kAwait, ec));
        co_return gen == generation_;
    }

    // An address without a port gets 443 when secure and 80 otherwise.
    std::string Port() const { return url_.port.empty() ? (url_.secure ? "443" : "80") : url_.port; }

    // A client TLS context: the system's trust store, or only the CA certificates of `caFile`.
    static Result<std::shared_ptr<net::ssl::context>> MakeTlsContext(const std::string& caFile) {
        auto tls = std::make_shared<net::ssl::context>(net::ssl::context::tls_client);
        // Rules out SSL and TLS below 1.2.
        tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                         net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
        beast::error_code ec;
        if (caFile.empty()) tls->set_default_verify_paths(ec);
        else tls->load_verify_file(caFile, ec);
        if (ec) return MakeError("TLS trust store" + (caFile.empty() ? std::string() : " " + caFile) + ": " + ec.message());
        return tls;
    }

    // Performs one request on a connection of its own and returns the status and body. Network
    // failures come back as error texts, but the HTTP status is left for the caller to judge, and
    // so is the check of the generation.
    net::awaitable<Result<HttpReply>> Http(http::verb verb, std::string target, double timeout, RequestSlot* slot) {
        beast::error_code ec;
        tcp::resolver resolver(strand_);
        HubStream stream(strand_, tls_.get());
        if (slot) *slot = {&resolver, &stream.Lowest()};
        struct Release {
            // Declared after the resolver and the stream, so it is destroyed before them and the
            // slot does not point at dead objects, whichever co_return is taken.
            RequestSlot* slot;
            ~Release() {
                if (slot) *slot = {};
            }
        } release{slot};

        auto endpoints = co_await resolver.async_resolve(url_.host, Port(), net::redirect_error(kAwait, ec));
        if (ec) co_return MakeError("cannot resolve " + url_.host + ": " + ec.message());
        // One deadline for the connect, TLS, write and read together; it starts after the name
        // lookup, which it does not limit.
        stream.Lowest().expires_after(Seconds(timeout));
        co_await stream.Lowest().async_connect(endpoints, net::redirect_error(kAwait, ec));
        if (ec) co_return MakeError("cannot connect to " + url_.HostHeader() + ": " + ec.message());
        // A failure here is harmless, since the handshake result replaces the error code on the
        // next line.
        stream.Lowest().socket().set_option(tcp::no_delay(true), ec);
        ec = co_await stream.Handshake(url_.host);
        if (ec) co_return MakeError("TLS with " + url_.HostHeader() + " failed: " + ec.message());

        http::request<http::string_body> req{verb, target, 11};
        req.set(http::field::host, url_.HostHeader());
        req.set(http::field::user_agent, "ludo-hub/1");
        req.keep_alive(false);
        if (verb == http::verb::post) req.set(http::field::content_type, "text/plain");
        // Fills in Content-Length, which a POST needs even with an empty body.
        req.prepare_payload();
        co_await http::async_write(stream, req, net::redirect_error(kAwait, ec));
        if (ec) co_return MakeError("request failed: " + ec.message());

        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        // Replies may have up to 1,048,576 bytes of body; a longer one fails the read and is
        // reported as "no reply".
        parser.body_limit(1 << 20);
        co_await http::async_read(stream, buffer, parser, net::redirect_error(kAwait, ec));
        if (ec) co_return MakeError("no reply: " + ec.message());
        stream.Lowest().socket().shutdown(tcp::socket::shutdown_both, ec);
        auto res = parser.release();
        co_return HttpReply{static_cast<int>(res.result_int()), std::move(res.body())};
    }

    static net::awaitable<void> SendAbort(std::shared_ptr<Client> self, std::string target) {
        try {
            // An abort is a courtesy to the server: its outcome changes nothing here, so errors
            // and exceptions are both dropped.
            auto r = co_await self->Http(http::verb::post, std::move(target), self->options_.abortTimeoutSeconds, nullptr);
            (void)r;  // the reply is not needed: the socket is closed either way
        } catch (const std::exception&) {
        }
    }

    // Opens the WebSocket ("connect" waits for the init frame too) within TransportConnectTimeout.
    net::awaitable<OpenResult> OpenSocket(uint64_t gen, bool reconnect) {
        auto ws = std::make_shared<Ws>(strand_, tls_.get());
        ws_ = ws;
        timedOut_ = false;
        // Five seconds stand in when the server gave no usable limit.
        const double limit = negotiated_.transportConnectTimeoutSeconds > 0 ? negotiated_.transportConnectTimeoutSeconds : 5;
        watchdog_.expires_after(Seconds(limit));
        // Holds the Client weakly but this socket strongly, so it closes the socket it was armed
        // for even if ws_ has moved on. Closing makes the pending operation fail, and timedOut_
        // records why.
        watchdog_.async_wait([weak = weak_from_this(), ws](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self) return;
            self->timedOut_ = true;
            ws->next_layer().Lowest().close();
        });
        // Stops the watchdog on whichever path the coroutine leaves, so that it does not close a
        // socket that opened in time.
        struct StopWatchdog {
            net::steady_timer& t;
            ~StopWatchdog() { t.cancel(); }
        } stopWatchdog{watchdog_};

        const std::string what = reconnect ? "reconnect" : "connect";
        // Builds a failed result. After a time-out the error at hand is just the effect of the
        // watchdog's close, so the text names the time-out instead. ws_ is closed only if it is
        // still the socket opened here.
        auto failed = [&](const std::string& why) {
            if (ws_ == ws) CloseSocket();
            return OpenResult{false, false, timedOut_ ? what + " timed out after " + std::to_string(limit) + " s" : why};
        };

        beast::error_code ec;
        tcp::resolver resolver(strand_);
        // Close can cancel the lookup through this pointer. It is cleared right after the wait
        // because the resolver is a local of this coroutine.
        runSlot_.resolver = &resolver;
        auto endpoints = co_await resolver.async_resolve(url_.host, Port(), net::redirect_error(kAwait, ec));
        runSlot_.resolver = nullptr;
        // The content of this result does not matter: Connection compares the generation before it
        // looks at it.
        if (gen != generation_) co_return OpenResult{};
        if (ec) co_return failed("cannot resolve " + url_.host + ": " + ec.message());
        co_await ws->next_layer().Lowest().async_connect(endpoints, net::redirect_error(kAwait, ec));
        if (gen != generation_) co_return OpenResult{};
        if (ec) co_return failed(what + " failed: " + ec.message());
        ws->next_layer().Lowest().socket().set_option(tcp::no_delay(true), ec);
        ec = co_await ws->next_layer().Handshake(url_.host);
        if (gen != generation_) co_return OpenResult{};
        if (ec) co_return failed("TLS with " + url_.HostHeader() + " failed: " + ec.message());
        // The TCP time-out of the connect must not cut the open socket later.
        ws->next_layer().Lowest().expires_never();

        // For a client these settings limit the handshakes but not idle time, so a server that
        // falls silent is noticed by WatchKeepAlive.
        ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws->set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(http::field::user_agent, "ludo-hub/1"); }));
        // A message above 16 MiB fails the read, which then counts as a lost connection.
        ws->read_message_max(16 * 1024 * 1024);
        const int tid = static_cast<int>(random_() % 11);
        const std::string target =
            reconnect ? hub::ReconnectTarget(url_, keys_, tid) : hub::ConnectTarget(url_, keys_, tid);
        websocket::response_type res;
        co_await ws->async_handshake(res, url_.HostHeader(), target, net::redirect_error(kAwait, ec));
        if (gen != generation_) co_return OpenResult{};
        if (ec) {
            const int status = static_cast<int>(res.result_int());
            OpenResult r = failed(status ? what + " refused: HTTP " + std::to_string(status) + " " + Brief(res.body())
                                         : what + " failed: " + ec.message());
            // A 404 sets this and ends the reconnecting; a 503 does not, and the loop tries again.
            r.refused = status >= 400 && status < 500;
            co_return r;
        }
        ws->text(true);

        // A first connection is complete when the init frame has come; frames before it are passed
        // over. A reconnect continues a known session and waits for no such frame.
        if (!reconnect) {
            beast::flat_buffer buffer;
            for (;;) {
                co_await ws->async_read(buffer, net::redirect_error(kAwait, ec));
                if (gen != generation_) co_return OpenResult{};
                if (ec) co_return failed("no init frame from the server: " + ec.message());
                auto data = buffer.data();
                auto frame = hub::ParseServerFrame(std::string_view(static_cast<const char*>(data.data()), data.size()));
                buffer.consume(buffer.size());
                if (frame && frame->initialized) {
                    // Saved because the reconnect address is built from these keys.
                    if (frame->messageId) keys_.messageId = *frame->messageId;
                    break;
                }
            }
        }
        // Restarts the silence count. Otherwise the first check after a reconnect would measure
        // from before the loss and could drop the new socket.
        lastReceived_ = Clock::now();
        co_return OpenResult{true, false, {}};
    }

    // Reads frames until the socket fails, is replaced or the run ends. It returns without a
    // reason; Connection works that out from the generation and fatal_.
    net::awaitable<void> ReadLoop(uint64_t gen) {
        // A pointer of its own keeps the stream alive during a read even when CloseSocket resets
        // ws_.
        auto ws = ws_;
        if (!ws) co_return;
        KickWriter();
        beast::flat_buffer buffer;
        for (;;) {
            beast::error_code ec;
            co_await ws->async_read(buffer, net::redirect_error(kAwait, ec));
            if (ec || gen != generation_ || ws != ws_) co_return;
            // Whatever arrives proves the server alive, including keep-alives and frames that do
            // not parse.
            lastReceived_ = Clock::now();
            auto data = buffer.data();
            HandleFrame(std::string_view(static_cast<const char*>(data.data()), data.size()));
            // async_read appends to the buffer, so without this the next frame would be parsed
            // together with the old one.
            buffer.consume(buffer.size());
            // HandleFrame may have closed the socket, for an error frame or a reconnect request.
            if (ws != ws_) co_return;
        }
    }

    void HandleFrame(std::string_view text) {
        auto frame = hub::ParseServerFrame(text);
        if (!frame) return;  // a frame that does not parse is dropped; the connection goes on
        using Kind = hub::ServerFrame::Kind;
        switch (frame->kind) {
            case Kind::KeepAlive: return;
            case Kind::Result: {
                auto it = pending_.find(frame->resultId);
                // The name may be missing if pending_ was emptied in the meantime; the error is
                // then reported with an empty name.
                std::string method = it != pending_.end() ? it->second : std::string();
                if (it != pending_.end()) pending_.erase(it);
                if (frame->resultError) PostError("hub method '" + method + "' failed: " + *frame->resultError);
                return;
            }
            case Kind::Error:
                fatal_ = frame->error.empty() ? "the server reported an error" : frame->error;
                CloseSocket();
                return;
            case Kind::Persistent: break;
        }
        // Stored before a requested reconnect closes the socket, so the new connection is asked
        // for with the position of this frame.
        if (frame->messageId) keys_.messageId = *frame->messageId;
        if (frame->groupsToken) keys_.groupsToken = *frame->groupsToken;
        std::vector<hub::HubCall> calls;
        for (auto& c : frame->calls)
            if (ToLower(c.hub) == lowerHub_) calls.push_back(std::move(c));
        if (!calls.empty()) {
            // PostMain keeps `m` alive while the handlers run; a handler may destroy the connection.
            PostMain(main_, [calls = std::move(calls)](HubConnection&, MainSide& m) mutable {
                // The calls of one frame travel in one task, which keeps their order. `alive` is
                // tested for every call because an earlier handler may have destroyed the
                // connection.
                for (auto& call : calls) {
                    if (!m.alive) return;
                    auto it = m.handlers.find(ToLower(call.method));
                    if (it == m.handlers.end()) continue;
                    // Called through a copy, since the handler may replace itself with On().
                    Handler handler = it->second;
                    handler(std::move(call.args));
                }
            });
        }
        // The calls that came with this frame are already posted, so closing the socket does not
        // lose them.
        if (frame->shouldReconnect) CloseSocket();
    }

    // Checks for silence at a quarter of the time-out and re-arms itself. With a time-out of 20 s
    // it looks every 5 s, so a dead link is noticed about 20 to 25 s after the last frame. The
    // floor of 0.02 s keeps tiny values from spinning; zero or less turns the watch off.
    void WatchKeepAlive(uint64_t gen) {
        const double timeout = negotiated_.keepAliveTimeoutSeconds;
        if (timeout <= 0) return;
        keepAliveTimer_.expires_after(Seconds(std::max(timeout / 4, 0.02)));
        keepAliveTimer_.async_wait([self = shared_from_this(), gen, ws = ws_, timeout](beast::error_code ec) {
            // Holding `ws` makes the comparison sound: its address cannot be reused by a newer
            // socket while this handler exists.
            if (ec || gen != self->generation_ || ws != self->ws_ || self->state_ != HubState::Connected) return;
            if (Clock::now() - self->lastReceived_ > Seconds(timeout)) {
                self->CloseSocket();  // the read loop ends and the reconnect begins
                return;
            }
            self->WatchKeepAlive(gen);
        });
    }

    // ---- sending ----

    void DoInvoke(const std::string& method, const std::string& arg) {
        // An invocation made while not connected is dropped without an error, not kept for later.
        if (state_ != HubState::Connected || !ws_) return;
        const uint64_t id = nextInvocationId_++;
        // After this, replies to the forgotten invocations are still accepted, but an error among
        // them can no longer name its method.
        if (pending_.size() > 4096) pending_.clear();  // a server that never answers must not grow this
        pending_.emplace(std::to_string(id), method);
        outQueue_.push_back(hub::InvocationFrame(keys_.hubName, method, arg, id));
        KickWriter();
    }

    // A WebSocket stream allows one write at a time, so writing_ guards it and the completion
    // handler starts the next frame. Frames thus leave in the order they were queued.
    void KickWriter() {
        if (writing_ || outQueue_.empty() || !ws_ || state_ != HubState::Connected) return;
        writing_ = true;
        // The socket reads from this string until the write completes, so the handler shares
        // ownership of it.
        auto frame = std::make_shared<std::string>(std::move(outQueue_.front()));
        outQueue_.pop_front();
        auto ws = ws_;
        ws->async_write(net::buffer(*frame), [self = shared_from_this(), frame, ws](beast::error_code ec, size_t) {
            self->writing_ = false;
            if (ec) return;  // the read side notices the broken socket
            self->KickWriter();
        });
    }

    // Everything below belongs to this strand: the public methods post to it, and timers and
    // sockets are built on it, so their handlers run here too. It is declared before the timers
    // because their constructors use it.
    Strand strand_;
    HubConnectionOptions options_;
    std::shared_ptr<net::ssl::context> tls_;  // made on the first start with a secure address
    MainPtr main_;
    hub::HubUrl url_;
    std::string urlError_;
    std::string lowerHub_;
    hub::SessionKeys keys_;
    hub::NegotiateReply negotiated_;
    std::string connectionId_;

    HubState state_ = HubState::Initial;
    // Number of the current run, raised by Start and by Close. Coroutines carry the value they
    // began with.
    uint64_t generation_ = 0;
    std::shared_ptr<Ws> ws_;
    RequestSlot runSlot_;
    net::steady_timer delay_;
    net::steady_timer watchdog_;
    net::steady_timer keepAliveTimer_;
    bool timedOut_ = false;
    Clock::time_point lastReceived_{};
    // Set by an error frame and read once the read loop has ended.
    std::string fatal_;

    std::deque<std::string> outQueue_;
    bool writing_ = false;
    uint64_t nextInvocationId_ = 0;
    std::unordered_map<std::string, std::string> pending_;  // invocation id -> method
    std::minstd_rand random_;
};

// ---- HubConnection ---------------------------------------------------------------------------

HubConnection::HubConnection(std::string url, std::string hubName, HubConnectionOptions options)
    : io_(options.io ? options.io : std::make_shared<HubIo>(1)), main_(std::make_shared<MainSide>()) {
    // The address is stored raw, so the object must stay where it is; the destructor clears
    // `alive` before it becomes invalid.
    main_->owner = this;
    client_ = std::make_shared<Client>(io_->Get().Next(), hub::HubUrl::Parse(url), std::move(hubName), std::move(options), main_);
}

HubConnection::~HubConnection() {
    // Cleared first, so callbacks already waiting in the inbox no longer run, OnClosed from the
    // Stop below included.
    main_->alive = false;
    std::weak_ptr<Client> weak = client_;
    // Stop is only posted, and that task holds the Client. Once client_ is let go, the weak
    // pointer shows when the last coroutine or handler has finished. The wait blocks the calling
    // thread, for five seconds at most.
    client_->Stop();
    client_.reset();
    // The IO side lets go once its cancelled waits have finished (and the abort has been sent).
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!weak.expired() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Let go last, because the Client's timers and sockets need their context while they wind
    // down. If this was the last reference, the IO threads are joined here.
    io_.reset();
}

void HubConnection::Start() { client_->Start(); }
void HubConnection::Stop() { client_->Stop(); }
void HubConnection::Reconnect() { client_->Reconnect(); }
// The name is copied because the text behind a string_view may be gone when the strand gets to it.
void HubConnection::Invoke(std::string_view method, std::string arg) { client_->Invoke(std::string(method), std::move(arg)); }
// Works on the main side directly, without the strand, so it has to be called on the main thread.
// Names ignore case, and a second handler for a name replaces the first.
void HubConnection::On(std::string_view method, Handler handler) { main_->handlers[ToLower(method)] = std::move(handler); }
void HubConnection::ClearBuffer() { client_->ClearBuffer(); }
// The state as last delivered to the main thread. Right after Stop() it still shows the old value,
// until the inbox has run the change.
HubState HubConnection::GetState() const { return main_->state; }
// Refers to the main side's own string, whose content changes when a later state change is
// delivered.
const std::string& HubConnection::ConnectionId() const { return main_->connectionId; }

}  // namespace ludo
