// The listener and the HTTP sessions: route table requests, the SignalR HTTP commands, and the
// hand-over of upgraded sockets to their hub connection's IO thread.
#include "server/hub/ServerInternals.h"

#include <limits>

#include "core/crypto/Random.h"

namespace ludo::server {

namespace {

constexpr size_t kHeaderLimit = 16 * 1024;

std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// A route path ending in "/*" takes every path below it ("/uploads/*" -> "/uploads/a.png");
// any other route path must match exactly.
bool RoutePathMatches(std::string_view route, std::string_view path) {
    if (route.size() >= 2 && route.substr(route.size() - 2) == "/*") {
        const std::string_view prefix = route.substr(0, route.size() - 1);
        return path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix;
    }
    return route == path;
}

HttpResponse ProtocolError(int status, std::string text) { return HttpResponse::Text(status, std::move(text)); }

}  // namespace

// The server's TLS settings: TLS 1.2 and later, the certificate chain and key from PEM files.
Result<net::ssl::context> MakeTlsContext(const std::string& certFile, const std::string& keyFile) {
    if (certFile.empty() || keyFile.empty()) return MakeError("TLS needs both the certificate and the key file");
    net::ssl::context tls(net::ssl::context::tls_server);
    tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 | net::ssl::context::no_sslv3 |
                    net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
    beast::error_code ec;
    tls.use_certificate_chain_file(certFile, ec);
    if (ec) return MakeError("TLS certificate " + certFile + ": " + ec.message());
    tls.use_private_key_file(keyFile, net::ssl::context::pem, ec);
    if (ec) return MakeError("TLS key " + keyFile + ": " + ec.message());
    if (SSL_CTX_check_private_key(tls.native_handle()) != 1) return MakeError("the TLS key does not match the certificate");
    return tls;
}

// ---- HttpSession -----------------------------------------------------------------------------

// One accepted socket speaking HTTP/1.1, one request at a time. Lives on the IO thread that
// accepted it until a hub "connect"/"reconnect" moves the socket to the hub connection's thread.
// Stream is the plain TCP stream or the TLS stream over it (HttpStream, TlsStream).
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;
    using std::enable_shared_from_this<HttpSession<Stream>>::shared_from_this;

public:
    HttpSession(WebServer::Impl& server, Stream stream) : server_(server), stream_(std::move(stream)) {}

    void Run() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            if constexpr (kTls) {
                // The TLS handshake counts against the read time-out like a request would.
                self->Lowest().expires_after(Seconds(self->server_.options.httpReadTimeoutSeconds));
                self->stream_.async_handshake(net::ssl::stream_base::server, [self](beast::error_code ec) {
                    if (ec) return self->Shutdown();
                    self->DoRead();
                });
            } else {
                self->DoRead();
            }
        });
    }

    // Writes a response produced on any thread.
    void PostReply(HttpResponse response) {
        net::post(stream_.get_executor(), [self = shared_from_this(), r = std::move(response)]() mutable {
            self->Write(std::move(r));
        });
    }

private:
    void DoRead() {
        parser_.emplace();
        // The route's own limit is set once the header names the route (OnHeader).
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        parser_->header_limit(kHeaderLimit);
        Lowest().expires_after(Seconds(server_.options.httpReadTimeoutSeconds));
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
    }

    // A client that asks "Expect: 100-continue" waits for this before it sends a large body.
    void OnHeader(beast::error_code ec) {
        if (ec || server_.stopping) return OnRead(ec);
        // The body's limit is the route's: one that reads no body takes none. The bytes it may
        // hold are taken from the server-wide budget before any of it is read.
        std::string_view rawPath, rawQuery;
        const auto& header = parser_->get();
        SplitTarget(std::string_view(header.target().data(), header.target().size()), rawPath, rawQuery);
        const size_t limit = server_.BodyLimitFor(std::string_view(header.method_string().data(), header.method_string().size()),
                                                  NormalisePath(rawPath));
        const auto length = parser_->content_length();
        if (length && *length > limit) return Refuse(413, "Bad request: body limit exceeded");
        parser_->body_limit(limit);
        const size_t reserve = length ? static_cast<size_t>(*length) : limit;
        if (reserve > 0) {
            if (!server_.bodyBudget.Take(reserve)) return Refuse(503, "Server is busy! Please try again later.");
            heldBody_ = reserve;
        }
        auto expect = parser_->get()[http::field::expect];
        if (!EqualsIgnoreCase(std::string_view(expect.data(), expect.size()), "100-continue")) return ReadBody();
        auto res = std::make_shared<http::response<http::empty_body>>(http::status::continue_, parser_->get().version());
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code e, size_t) {
            if (e) return self->OnRead(e);
            self->ReadBody();
        });
    }

    void ReadBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    // Answers and closes: the body, if any, is never read.
    void Refuse(int status, std::string text) {
        keepAlive_ = false;
        Write(ProtocolError(status, std::move(text)));
    }

    void OnRead(beast::error_code ec) {
        if (server_.stopping) {
            Shutdown();
            return;
        }
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted ||
            ec == net::error::connection_reset || ec == net::error::eof) {
            Shutdown();
            return;
        }
        if (ec) {
            // Malformed request, header or body too large: answer and close.
            keepAlive_ = false;
            int status = ec == http::error::body_limit ? 413 : ec == http::error::header_limit ? 431 : 400;
            Write(ProtocolError(status, "Bad request: " + ec.message()));
            return;
        }
        Lowest().expires_never();
        request_ = parser_->release();
        keepAlive_ = request_.keep_alive();
        Handle();
    }

    void Handle() {
        std::string_view rawPath, rawQuery;
        std::string_view target(request_.target().data(), request_.target().size());
        SplitTarget(target, rawPath, rawQuery);
        path_ = NormalisePath(rawPath);
        auto query = DecodeForm(rawQuery, server_.options.maxFormFields);
        if (!query) {
            Write(ProtocolError(400, "Bad query string: " + query.error()));
            return;
        }
        query_ = std::move(*query);
        if (auto command = signalr::MatchCommand(path_, server_.hubPath)) {
            HandleHub(*command);
            return;
        }
        HandleRoute();
    }

    const std::string* Query(std::string_view name) const {
        for (const auto& [k, v] : query_)
            if (k == name) return &v;
        return nullptr;
    }

    // ---- SignalR commands ----

    void HandleHub(signalr::Command command) {
        using signalr::Command;
        using signalr::Transport;
        if (auto bad = signalr::CheckConnectionData(Query("connectionData"), server_.options.hubName)) {
            Write(ProtocolError(bad->status, bad->message));
            return;
        }
        if (command == Command::Negotiate) return Negotiate();
        if (command == Command::Ping) return Write(HttpResponse::Json(std::string(signalr::kPongReply)));
        if (command == Command::Unknown) return Write(ProtocolError(404, "Not found."));

        const Transport transport = signalr::ParseTransport(Query("transport"));
        const bool known = command == Command::Abort ? transport != Transport::Unknown : transport == Transport::WebSockets;
        if (!known) return Write(ProtocolError(400, "Protocol error: Unknown transport."));
        const std::string* token = Query("connectionToken");
        if (!token || token->empty()) return Write(ProtocolError(400, "Protocol error: Missing connection token."));
        auto id = server_.signer.Verify(*token);
        if (!id) return Write(ProtocolError(400, "The ConnectionId is in the incorrect format."));

        switch (command) {
            case Command::Connect:
            case Command::Reconnect: return Upgrade(*id, command == Command::Reconnect);
            case Command::Start: return Start(*id);
            case Command::Abort: return Abort(*id);
            default: return Write(ProtocolError(400, "Protocol error: Unknown transport."));
        }
    }

    void Negotiate() {
        auto id = signalr::NewConnectionId();
        if (!id) return Write(ProtocolError(500, "Could not create a connection id."));
        const auto& o = server_.options;
        signalr::NegotiateInfo info{server_.hubPath,
                                    server_.signer.Mint(*id),
                                    *id,
                                    o.keepAliveSeconds > 0 ? 2 * o.keepAliveSeconds : 0,
                                    o.disconnectTimeoutSeconds,
                                    o.transportConnectTimeoutSeconds,
                                    signalr::ResolveProtocolVersion(Query("clientProtocol"))};
        Write(HttpResponse::Json(signalr::NegotiateReply(info)));
    }

    void Start(const std::string& id) {
        auto conn = server_.table.Find(id);
        if (!conn) return Write(HttpResponse::Json(std::string(signalr::kStartedReply)));
        // Answer after OnConnected has run so the host's first sends precede the client's start.
        net::post(conn->GetExecutor(), [conn, self = shared_from_this()] {
            conn->MarkStarted();
            self->PostReply(HttpResponse::Json(std::string(signalr::kStartedReply)));
        });
    }

    void Abort(const std::string& id) {
        if (auto conn = server_.table.Find(id)) net::post(conn->GetExecutor(), [conn] { conn->End(true, true); });
        Write(HttpResponse::Text(200, ""));
    }

    void Upgrade(const std::string& id, bool reconnect) {
        if (!websocket::is_upgrade(request_)) return Write(ProtocolError(400, "Not a valid web socket request."));
        std::shared_ptr<HubConn> conn = server_.table.Find(id);
        if (!conn && reconnect) return Write(ProtocolError(403, "Forbidden: the connection has ended."));
        if (!conn) {
            if (server_.table.Size() >= server_.options.maxConnections)
                return Write(ProtocolError(503, "Too many connections."));
            // Hub connections are spread over the IO threads on their own count: the requests
            // of one client (negotiate, connect, start) would otherwise land in a fixed pattern.
            beast::error_code remoteError;
            auto remote = Lowest().socket().remote_endpoint(remoteError);
            auto fresh = std::make_shared<HubConn>(server_, server_.NextHubContext(), id,
                                                   remoteError ? std::string() : remote.address().to_string());
            conn = server_.table.Insert(id, fresh);
            if (conn == fresh) net::post(conn->GetExecutor(), [conn] { conn->Begin(); });
        }
        std::optional<uint64_t> messageId;
        if (const std::string* m = Query("messageId")) messageId = signalr::ParseMessageId(*m);

        if constexpr (kTls) {
            // A TLS session cannot move between threads: with TLS the server runs one IO thread,
            // so the connection is on this session's context already (WebServer::Start).
            net::post(conn->GetExecutor(), [conn, s = std::move(stream_), r = std::move(request_), reconnect, messageId]() mutable {
                conn->Attach(MakeWsSession(conn, std::move(s)), std::move(r), reconnect, messageId);
            });
        } else {
            // Move the socket onto the connection's context: from here on the connection owns it.
            beast::error_code ec;
            Socket socket = stream_.release_socket();
            const auto protocol = socket.local_endpoint(ec).protocol();
            if (ec) return;
            const auto fd = socket.release(ec);
            if (ec) return;
            Socket moved(conn->GetExecutor());
            moved.assign(protocol, fd, ec);
            if (ec) return;
            net::post(conn->GetExecutor(), [conn, s = std::move(moved), r = std::move(request_), reconnect, messageId]() mutable {
                conn->Attach(MakeWsSession(conn, std::move(s)), std::move(r), reconnect, messageId);
            });
        }
    }

    // ---- route table ----

    void HandleRoute() {
        const RouteEntry* match = nullptr;
        bool pathKnown = false;
        const std::string method(request_.method_string());
        for (const auto& r : server_.routes) {
            if (!RoutePathMatches(r.path, path_)) continue;
            pathKnown = true;
            if (EqualsIgnoreCase(r.method, method)) {
                match = &r;
                break;
            }
        }
        if (!match) return Write(ProtocolError(pathKnown ? 405 : 404, pathKnown ? "Method not allowed." : "Not found."));

        HttpRequest req;
        req.method = method;
        req.target = std::string(request_.target());
        req.path = path_;
        req.query = std::move(query_);
        for (const auto& f : request_) req.headers.emplace_back(ToLower(std::string(f.name_string())), std::string(f.value()));
        req.body = std::move(request_.body());
        beast::error_code ec;
        auto remote = Lowest().socket().remote_endpoint(ec);
        if (!ec) req.remoteAddress = remote.address().to_string();

        // A body is decoded (and its route run) off the IO thread when the server has workers.
        if (!req.body.empty() && server_.options.offload) {
            auto guard = std::make_shared<ReplyGuard>(shared_from_this(), server_);
            server_.options.offload([guard, match, limits = server_.options.maxFormFields, r = std::move(req)]() mutable {
                RunRoute(*match, std::move(r), limits, [guard](HttpResponse a) { guard->Send(std::move(a)); });
            });
            return;
        }
        if (match->asyncHandler) {
            auto guard = std::make_shared<ReplyGuard>(shared_from_this(), server_);
            RunRoute(*match, std::move(req), server_.options.maxFormFields,
                     [guard](HttpResponse r) { guard->Send(std::move(r)); });
            return;
        }
        RunRoute(*match, std::move(req), server_.options.maxFormFields,
                 [self = shared_from_this()](HttpResponse r) { self->Write(std::move(r)); });
    }

    // Decodes the body by its content type, then runs the route; `reply` is called once.
    static void RunRoute(const RouteEntry& route, HttpRequest req, size_t maxFields, const WebServer::Reply& reply) {
        if (const std::string* contentType = req.Header("content-type")) {
            std::string_view ct = *contentType;
            if (EqualsIgnoreCase(ct.substr(0, ct.find(';')), "application/x-www-form-urlencoded")) {
                auto form = DecodeForm(req.body, maxFields);
                if (!form) return reply(ProtocolError(400, "Bad form body: " + form.error()));
                req.form = std::move(*form);
            } else if (auto boundary = MultipartBoundary(ct)) {
                auto parts = ParseMultipart(req.body, *boundary, maxFields);
                if (!parts) return reply(ProtocolError(400, "Bad multipart body: " + parts.error()));
                for (auto& p : *parts) {
                    if (p.fileName.empty())
                        req.form.emplace_back(std::move(p.name), std::move(p.data));
                    else
                        req.files.push_back(std::move(p));
                }
                req.body.clear();  // the parts hold their own copies
                req.body.shrink_to_fit();
            }
        }
        if (route.asyncHandler) return route.asyncHandler(std::move(req), reply);
        HttpResponse response;
        try {
            response = route.handler(req);
        } catch (const std::exception& e) {
            response = ProtocolError(500, "Internal server error.");
        }
        reply(std::move(response));
    }

    // ---- writing ----

    void Write(HttpResponse r) {
        // The request's bytes are done with; the reply's are held until written.
        ReleaseHeld();
        if (!r.body.empty() && !server_.sendBudget.Take(r.body.size())) {
            keepAlive_ = false;
            r = ProtocolError(503, "Server is busy! Please try again later.");
        } else {
            heldReply_ = r.body.size();
        }
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status),
                                                                        request_.version() ? request_.version() : 11);
        res->set(http::field::server, "ludo-server");
        res->set(http::field::content_type, r.contentType);
        res->set("X-Content-Type-Options", "nosniff");
        for (auto& [k, v] : r.headers) res->set(k, v);
        res->body() = std::move(r.body);
        res->keep_alive(keepAlive_);
        res->prepare_payload();
        Lowest().expires_after(Seconds(server_.options.httpReadTimeoutSeconds));
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
            self->ReleaseHeld();
            if (ec || !self->keepAlive_) {
                self->Shutdown();
                return;
            }
            self->DoRead();
        });
    }

    void ReleaseHeld() {
        if (heldBody_ > 0) server_.bodyBudget.Give(heldBody_);
        if (heldReply_ > 0) server_.sendBudget.Give(heldReply_);
        heldBody_ = heldReply_ = 0;
    }

    void Shutdown() {
        beast::error_code ec;
        Lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
        Lowest().close();
    }

    HttpStream& Lowest() { return beast::get_lowest_layer(stream_); }

    // The reply of an asynchronous route: once, from any thread; a reply that is never given
    // becomes a 500 when the last copy of the callback goes away.
    // It may come after Stop or after the server is gone: it then does nothing. The parked map's
    // mutex is held while the session is touched, and Stop holds it while it tears down, so a
    // reply never posts into (or releases a session of) an io_context being destroyed.
    class ReplyGuard {
    public:
        ReplyGuard(const std::shared_ptr<HttpSession<Stream>>& session, WebServer::Impl& server)
            : session_(session), server_(server.self.lock()) {
            server.Park(session);
        }
        ~ReplyGuard() { Send(ProtocolError(500, "The request was not answered.")); }
        void Send(HttpResponse r) {
            if (done_.exchange(true) || !server_) return;
            std::lock_guard lock(server_->parkedMutex);
            auto s = session_.lock();
            if (s && server_->parked.erase(s.get()) > 0) s->PostReply(std::move(r));
        }

    private:
        std::weak_ptr<HttpSession<Stream>> session_;
        std::shared_ptr<WebServer::Impl> server_;
        std::atomic<bool> done_{false};
    };

    WebServer::Impl& server_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
    std::string path_;
    FormFields query_;
    size_t heldBody_ = 0;   // bytes of the body budget this request holds
    size_t heldReply_ = 0;  // bytes of the send budget its reply holds
    bool keepAlive_ = true;

public:
    ~HttpSession() { ReleaseHeld(); }
};

// ---- WebServer::Impl -------------------------------------------------------------------------

WebServer::Impl::Impl(ServerOptions o) : options(std::move(o)), signer(""),
      bodyBudget(options.maxBufferedBytes / 2),
      sendBudget(options.maxBufferedBytes - options.maxBufferedBytes / 2) {
    if (options.tokenSecret.empty()) {
        auto secret = RandomBytes(32);
        options.tokenSecret = secret ? std::move(*secret) : std::string();
    }
    signer = signalr::TokenSigner(options.tokenSecret);
    hubPath = NormalisePath(options.hubPath);
    if (hubPath.empty() || hubPath.front() != '/') hubPath.insert(hubPath.begin(), '/');
    while (hubPath.size() > 1 && hubPath.back() == '/') hubPath.pop_back();
}

size_t WebServer::Impl::BodyLimitFor(std::string_view method, const std::string& path) const {
    if (signalr::MatchCommand(path, hubPath)) return 0;
    for (const auto& r : routes)
        if (RoutePathMatches(r.path, path) && EqualsIgnoreCase(r.method, method)) return r.maxBodyBytes;
    return 0;
}

void WebServer::Impl::Park(std::shared_ptr<void> session) {
    std::lock_guard lock(parkedMutex);
    const void* key = session.get();
    parked.emplace(key, std::move(session));
}


void WebServer::Impl::DoAccept() {
    acceptor->async_accept(NextContext().get_executor(), [this](beast::error_code ec, Socket socket) {
        if (ec == net::error::operation_aborted || stopping || !acceptor->is_open()) return;
        if (ec) {
            // Out of descriptors and the like: pause briefly instead of spinning.
            Log("http: accept failed: " + ec.message());
            acceptRetry->expires_after(std::chrono::milliseconds(50));
            acceptRetry->async_wait([this](beast::error_code e) {
                if (!e) DoAccept();
            });
            return;
        }
        socket.set_option(tcp::no_delay(true), ec);
        if (tls)
            std::make_shared<HttpSession<TlsStream>>(*this, TlsStream(HttpStream(std::move(socket)), *tls))->Run();
        else
            std::make_shared<HttpSession<HttpStream>>(*this, HttpStream(std::move(socket)))->Run();
        DoAccept();
    });
}

// ---- WebServer -------------------------------------------------------------------------------

WebServer::WebServer(ServerOptions options) : impl_(std::make_shared<Impl>(std::move(options))) { impl_->self = impl_; }

WebServer::~WebServer() { Stop(); }

void WebServer::SetHubHost(HubHost* host) { impl_->host = host; }

void WebServer::Route(std::string method, std::string path, Handler handler) {
    impl_->routes.push_back({std::move(method), NormalisePath(path), std::move(handler), {}, impl_->options.maxBodyBytes});
}

void WebServer::RouteAsync(std::string method, std::string path, AsyncHandler handler) {
    impl_->routes.push_back({std::move(method), NormalisePath(path), {}, std::move(handler), impl_->options.maxBodyBytes});
}

void WebServer::SetBodyLimit(std::string_view method, std::string_view path, size_t maxBodyBytes) {
    const std::string normal = NormalisePath(path);
    for (auto& r : impl_->routes)
        if (r.path == normal && EqualsIgnoreCase(r.method, method)) r.maxBodyBytes = maxBodyBytes;
}

std::string WebServer::RemoteAddress(const std::string& connectionId) const {
    std::string address;
    impl_->table.Visit(connectionId, [&](const std::shared_ptr<HubConn>& conn) { address = conn->RemoteAddress(); });
    return address;
}

size_t WebServer::BufferedBytes() const { return impl_->bodyBudget.Used() + impl_->sendBudget.Used(); }

Result<uint16_t> WebServer::Start() {
    Impl& s = *impl_;
    if (!s.contexts.empty()) return MakeError("the server is already running");
    if (s.options.tokenSecret.empty()) return MakeError("no random source for connection tokens");
    int threads = s.options.threads > 0 ? s.options.threads : static_cast<int>(std::thread::hardware_concurrency());
    if (threads <= 0) threads = 1;
    if (!s.options.tlsCertFile.empty() || !s.options.tlsKeyFile.empty()) {
        auto tls = MakeTlsContext(s.options.tlsCertFile, s.options.tlsKeyFile);
        if (!tls) return Error{tls.error()};
        s.tls.emplace(std::move(*tls));
        threads = 1;  // a TLS session stays on the thread that made it (see Upgrade)
    }
    s.stopping = false;
    for (int i = 0; i < threads; ++i) {
        s.contexts.push_back(std::make_unique<net::io_context>(1));
        s.keepRunning.push_back(net::make_work_guard(*s.contexts.back()));
    }

    beast::error_code ec;
    auto address = net::ip::make_address(s.options.address, ec);
    if (!ec) {
        tcp::endpoint endpoint(address, s.options.port);
        s.acceptor.emplace(s.contexts[0]->get_executor());
        s.acceptRetry.emplace(s.contexts[0]->get_executor());
        s.acceptor->open(endpoint.protocol(), ec);
        if (!ec) s.acceptor->set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) s.acceptor->bind(endpoint, ec);
        if (!ec) s.acceptor->listen(net::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        std::string what = ec.message();
        s.acceptRetry.reset();
        s.acceptor.reset();
        s.keepRunning.clear();
        s.contexts.clear();
        return MakeError("cannot listen on " + s.options.address + ":" + std::to_string(s.options.port) + ": " + what);
    }
    s.port = s.acceptor->local_endpoint().port();
    s.DoAccept();
    for (auto& context : s.contexts) {
        s.threads.emplace_back([&s, c = context.get()] {
            for (;;) {
                try {
                    c->run();
                    return;
                } catch (const std::exception& e) {
                    s.Log(std::string("server: an IO handler failed: ") + e.what());
                }
            }
        });
    }
    return s.port.load();
}

void WebServer::Stop() {
    Impl& s = *impl_;
    if (s.contexts.empty()) return;
    s.stopping = true;  // from here on no host callback and no route handler runs
    s.keepRunning.clear();
    for (auto& c : s.contexts) c->stop();
    for (auto& t : s.threads) t.join();
    s.threads.clear();

    // No IO thread runs from here. Late async-route replies wait on this lock until the end.
    std::lock_guard parkedLock(s.parkedMutex);
    // Close everything, then let the cancelled operations finish while every io_context still
    // exists: a handler of one context may hold an object whose socket belongs to another, and
    // must not outlive it.
    beast::error_code ec;
    s.acceptor->close(ec);
    for (auto& conn : s.table.TakeAll()) conn->End(false, false);
    s.parked.clear();
    for (int round = 0; round < 100; ++round) {
        size_t ran = 0;
        for (auto& c : s.contexts) {
            c->restart();
            ran += c->poll();
        }
        if (ran == 0) break;
    }
    s.acceptRetry.reset();
    s.acceptor.reset();
    s.contexts.clear();
}

uint16_t WebServer::Port() const { return impl_->port.load(); }

// These post while the connection's table shard is locked: Stop empties the table before it
// destroys the io_contexts, so nothing is ever posted into a context that is going away.
bool WebServer::Send(const std::string& connectionId, std::string_view method, std::string arg) {
    std::vector<ClientCall> calls;
    calls.push_back({std::string(method), std::move(arg)});
    return Send(connectionId, std::move(calls));
}

bool WebServer::Send(const std::string& connectionId, std::vector<ClientCall> calls) {
    std::shared_ptr<HubConn> inlineConn;
    const bool found = impl_->table.Visit(connectionId, [&](const std::shared_ptr<HubConn>& conn) {
        if (conn->GetExecutor().running_in_this_thread()) {
            inlineConn = conn;  // on its own IO thread already: no hop (and no lock held while queueing)
            return;
        }
        net::post(conn->GetExecutor(), [conn, c = std::move(calls)]() mutable { conn->QueueCalls(std::move(c)); });
    });
    if (inlineConn) inlineConn->QueueCalls(std::move(calls));
    return found;
}

void WebServer::Send(std::vector<ConnectionCalls> batch) {
    struct Hop {
        Executor executor;
        std::vector<const std::string*> ids;
        std::vector<std::pair<std::shared_ptr<HubConn>, std::vector<ClientCall>>> work;
    };
    std::vector<Hop> hops;  // one per IO thread, a handful at most
    for (auto& [connectionId, calls] : batch) {
        std::shared_ptr<HubConn> found;
        impl_->table.Visit(connectionId, [&](const std::shared_ptr<HubConn>& conn) { found = conn; });
        if (!found) continue;
        if (found->GetExecutor().running_in_this_thread()) {
            found->QueueCalls(std::move(calls));
            continue;
        }
        auto hop = std::find_if(hops.begin(), hops.end(), [&](const Hop& h) { return h.executor == found->GetExecutor(); });
        if (hop == hops.end()) hop = hops.insert(hops.end(), Hop{found->GetExecutor(), {}, {}});
        hop->ids.push_back(&connectionId);
        hop->work.emplace_back(std::move(found), std::move(calls));
    }
    // As above, the post happens under the table lock of a connection still live on that thread.
    for (auto& hop : hops)
        for (const std::string* id : hop.ids)
            if (impl_->table.Visit(*id, [&](const std::shared_ptr<HubConn>&) {
                    net::post(hop.executor, [work = std::move(hop.work)]() mutable {
                        for (auto& [conn, calls] : work) conn->QueueCalls(std::move(calls));
                    });
                }))
                break;
}

bool WebServer::Abort(const std::string& connectionId) {
    return impl_->table.Visit(connectionId, [](const std::shared_ptr<HubConn>& conn) {
        net::post(conn->GetExecutor(), [conn] { conn->End(false, true); });
    });
}

bool WebServer::DropTransport(const std::string& connectionId) {
    return impl_->table.Visit(connectionId, [](const std::shared_ptr<HubConn>& conn) {
        net::post(conn->GetExecutor(), [conn] { conn->DropTransport(); });
    });
}

size_t WebServer::ConnectionCount() const { return impl_->table.Size(); }

}  // namespace ludo::server
