#pragma once
// HubHost: what the rest of the server implements to take part in the hub "Event".
//
// Threading contract (the server calls these; read before implementing one):
//   - Callbacks of one connection run one at a time, in order, on that connection's IO thread
//     (each IO thread runs its own serial executor, the connection's "strand"). Connections are
//     spread over the IO threads; callbacks of connections on other threads run concurrently, so
//     state shared between connections (rooms, users) needs its own strand or lock.
//   - Per connection the order is: OnConnected, then any number of OnInvoke / OnReconnected, then
//     exactly one OnDisconnected (unless the server is stopped first; Stop() calls nothing).
//     OnConnected comes on the client's "start" request or, for clients that never send one, just
//     before the first OnInvoke. A connection that never got that far ends without callbacks.
//   - Callbacks must not block: a blocked callback stalls every connection of its IO thread. Post
//     storage and other waiting work to your own executor and answer later with WebServer::Send.
//   - WebServer::Send/Abort/DropTransport may be called from any thread, also from inside these
//     callbacks. Send from a callback of the same connection is queued before that invocation's
//     result. Abort and DropTransport never call back into the host from inside the call.
// Not for: transport details (tokens, message ids, keep-alives); the server handles those.
#include <string>
#include <vector>

namespace ludo::server {

// The answer to one client invocation: nothing (a void method), a JSON value, or an error text.
struct InvokeResult {
    enum class Kind { Void, Value, Error };
    Kind kind = Kind::Void;
    std::string text;  // Value: JSON text of the result (must be valid JSON); Error: the message sent

    static InvokeResult Void() { return {}; }
    static InvokeResult Value(std::string json) { return {Kind::Value, std::move(json)}; }
    static InvokeResult Failure(std::string message) { return {Kind::Error, std::move(message)}; }
};

// One call of the server to a client's hub proxy: the method and its one argument.
struct ClientCall {
    std::string method;
    std::string arg;
};

// The calls for one connection, in order.
struct ConnectionCalls {
    std::string connectionId;
    std::vector<ClientCall> calls;
};

class HubHost {
public:
    virtual ~HubHost() = default;

    virtual void OnConnected(const std::string& connectionId) {}
    // The client came back over a new socket (a "reconnect", or a repeated "connect").
    virtual void OnReconnected(const std::string& connectionId) {}
    // The connection ended: stopCalled is true when the client asked ("abort"), false after a
    // disconnect time-out or WebServer::Abort.
    virtual void OnDisconnected(const std::string& connectionId, bool stopCalled) {}
    // A hub method call of hub "Event". `method` is as the client wrote it: compare it without
    // regard to case (HubMethods does). String arguments arrive as their text; any other JSON
    // argument arrives as its JSON text.
    virtual InvokeResult OnInvoke(const std::string& connectionId, const std::string& method,
                                  std::vector<std::string> args) = 0;
};

}  // namespace ludo::server
