#pragma once
// WebServer: the back end's one listening port. It serves the classic SignalR endpoints of the
// hub "Event" under /signalr (negotiate, connect, reconnect, start, abort, ping; also reached as
// "//signalr/…") and a table of plain HTTP routes for every other path.
//
// Threading: Route/RouteAsync/SetHubHost before Start(); Start/Stop from one controlling thread.
// Send, Abort, DropTransport, ConnectionCount and Port are safe from any thread at any time.
// Route handlers run on an IO thread (or, for a request with a body when `offload` is set, on the
// offload's thread) and must not block: a handler that waits on storage registers with
// RouteAsync and replies from its own thread. The hub host's threading rules are
// in HubHost.h.
//
// Design for load: `threads` IO threads, each running its own io_context (its serial executor is
// the strand of every socket and hub connection placed on it, so a round trip never hops between
// threads); hub connections are spread over them round-robin. At most one write is in flight per
// socket with a queue behind it; the connection table is sharded so no global lock sits on the
// send path; client frames are read without building a JSON document.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "server/hub/HubHost.h"
#include "server/hub/Http.h"

namespace ludo::server {

struct ServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 0;  // 0 = any free port; see WebServer::Port()
    int threads = 0;    // IO threads; 0 = one per hardware thread
    std::string hubPath = "/signalr";
    std::string hubName = "Event";

    double keepAliveSeconds = 10;          // "{}" sent this often; clients are told twice this
    double disconnectTimeoutSeconds = 30;  // advertised; a dropped connection ends after this
    double disconnectThresholdSeconds = 5; // ... plus this
    double transportConnectTimeoutSeconds = 5;

    size_t maxFrameBytes = 64 * 1024;        // incoming WebSocket message limit
    size_t maxQueuedBytes = 4 * 1024 * 1024; // unsent bytes per socket before it is dropped as too slow
    size_t replayMessages = 1000;            // client calls kept per connection for "reconnect"
    size_t replayBytes = 128 * 1024;         // ... and at most this many bytes of them
    size_t maxConnections = 100000;          // live hub connections; more get 503
    // Body limit of a route that declares none (SetBodyLimit); the hub's commands take no body.
    size_t maxBodyBytes = 16 * 1024 * 1024;
    size_t maxFormFields = 64;               // fields of a form body or query, parts of a multipart body
    // Request bodies being read or handled (half of it), replies being written and hub frames
    // queued (the other half), over all sockets: a request that does not fit gets 503, a socket
    // whose frames do not fit is dropped.
    size_t maxBufferedBytes = 256 * 1024 * 1024;
    double httpReadTimeoutSeconds = 30;      // to read one request, and idle time between requests
    // Runs the decoding and the handler of a route request that carries a body, off the IO
    // threads (a large form costs time to decode); inline on the IO thread when empty.
    std::function<void(std::function<void()>)> offload;

    // TLS: PEM files of the certificate chain and the private key. With them every socket speaks
    // TLS (https, wss) and the server runs one IO thread; without them plain HTTP.
    std::string tlsCertFile;
    std::string tlsKeyFile;

    std::string tokenSecret;  // HMAC key for connection tokens; empty = random per process
    // Diagnostics, called from any IO thread (make it thread-safe); never receives tokens or bodies.
    std::function<void(std::string_view)> log;
};

class WebServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    using Reply = std::function<void(HttpResponse)>;  // callable once, from any thread
    using AsyncHandler = std::function<void(HttpRequest, Reply)>;

    explicit WebServer(ServerOptions options = {});
    ~WebServer();  // Stop()
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Non-owning; must outlive Stop(). Without a host, invocations answer an error.
    void SetHubHost(HubHost* host);
    // Exact path match after slash collapsing, or every path below a route path that ends in
    // "/*" (the handler reads HttpRequest::path); the method compared without regard to case.
    void Route(std::string method, std::string path, Handler handler);
    void RouteAsync(std::string method, std::string path, AsyncHandler handler);
    // The largest body that route takes (a larger one gets 413 before it is read).
    void SetBodyLimit(std::string_view method, std::string_view path, size_t maxBodyBytes);
    // Where the hub connection's socket comes from, as an IP address; empty when not live.
    std::string RemoteAddress(const std::string& connectionId) const;
    // Bytes held by requests, replies and queued frames right now (see maxBufferedBytes).
    size_t BufferedBytes() const;

    // Binds and starts serving; the bound port on success.
    Result<uint16_t> Start();
    // Closes the port and every socket and joins the IO threads. Host callbacks stop here: no
    // OnDisconnected is raised for connections still open.
    void Stop();
    uint16_t Port() const;

    // Queues the client call {H:"Event", M:method, A:[arg]} for a connection (kept for replay
    // when its socket is down); false when no such connection is live.
    bool Send(const std::string& connectionId, std::string_view method, std::string arg);
    // Several calls for one connection, in order (one hand-over to its IO thread).
    bool Send(const std::string& connectionId, std::vector<ClientCall> calls);
    // Calls for several connections: one hand-over to each IO thread concerned. Connections that
    // are not live are skipped.
    void Send(std::vector<ConnectionCalls> batch);
    // Ends a connection as if it had timed out: its socket closes, OnDisconnected(false) follows,
    // and the client's reconnect is refused.
    bool Abort(const std::string& connectionId);
    // Closes only the socket; the connection lives on and the client may reconnect within the
    // disconnect time-out (and gets the replayed calls).
    bool DropTransport(const std::string& connectionId);
    size_t ConnectionCount() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace ludo::server
