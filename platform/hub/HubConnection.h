#pragma once
// HubConnection: a classic ASP.NET SignalR 2 client for one hub, over WebSocket.
//
// Negotiates, opens the socket and waits for the server's init frame, sends "start", then keeps
// the connection: a keep-alive watch (no frame for KeepAliveTimeout = lost), "reconnect" with the
// last message id after a drop (retried every reconnectDelaySeconds until DisconnectTimeout has
// passed, then Closed), and "abort" on Stop. It does not reconnect from Closed by itself: that
// policy belongs to the layer above.
//
// Threading: construct, call and destroy on the main thread. Every notification and server call
// is delivered on the main thread through Inbox::Main() (the IO thread never runs user code), so
// handlers take no locks. Invoke may also be called from other threads. GetState() is the main
// thread's view: it changes when the matching OnStateChanged is delivered. A handler may destroy
// the connection; nothing of it is touched afterwards.
//
// Not for: hub call results (calls are fire and forget; a server error for one is reported
// through OnError), transports other than WebSocket. An https or wss address speaks TLS, the
// server's certificate checked against the system's trust store (or tlsCaFile) and its name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ludo {

enum class HubState { Initial = 0, Authenticating = 1, Negotiating = 2, Connecting = 3, Connected = 4, Reconnecting = 5, Closed = 6 };
const char* HubStateName(HubState state);

// IO threads that many connections can share (load tools hold thousands of connections). A
// connection without one makes its own single thread.
class HubIo {
public:
    explicit HubIo(int threads = 1);
    ~HubIo();  // joins the threads; destroy after the connections that use it
    HubIo(const HubIo&) = delete;
    HubIo& operator=(const HubIo&) = delete;

    struct Impl;
    Impl& Get() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

struct HubConnectionOptions {
    double reconnectDelaySeconds = 2;   // wait after a drop, and between reconnect attempts
    double requestTimeoutSeconds = 10;  // negotiate and start requests
    double abortTimeoutSeconds = 1;     // the abort request sent by Stop
    std::shared_ptr<HubIo> io;          // shared IO threads; null = own thread
    bool requireTls = false;            // refuse http/ws addresses (the settings forbid plain http)
    std::string tlsCaFile;              // PEM certificates to trust instead of the system's store
};

class HubConnection {
public:
    using Handler = std::function<void(std::vector<std::string> args)>;

    // `url` like "http://host:port//signalr" (sent as written); `hubName` like "Event".
    HubConnection(std::string url, std::string hubName, HubConnectionOptions options = {});
    ~HubConnection();  // stops (with abort), waits for the IO side to let go
    HubConnection(const HubConnection&) = delete;
    HubConnection& operator=(const HubConnection&) = delete;

    // Opens the connection; does nothing unless the state is Initial or Closed.
    void Start();
    // Closes the socket and tells the server (abort); the state becomes Closed.
    void Stop();
    // Drops a connected socket and reconnects; does nothing in any other state (a connection or
    // reconnection is already under way, or the connection is closed).
    void Reconnect();
    // Calls a hub method with one string argument. Fire and forget; dropped silently unless
    // connected.
    void Invoke(std::string_view method, std::string arg);
    // Handler for a server-to-client method (name compared without regard to case); replaces an
    // earlier one of the same name.
    void On(std::string_view method, Handler handler);
    // Drops invocations queued on the IO side and not yet written.
    void ClearBuffer();

    HubState GetState() const;
    const std::string& ConnectionId() const;  // empty until connected

    // Notifications, on the main thread.
    std::function<void()> OnConnected;
    std::function<void()> OnClosed;
    std::function<void(const std::string& text)> OnError;
    std::function<void()> OnReconnecting;
    std::function<void()> OnReconnected;
    std::function<void(HubState oldState, HubState newState)> OnStateChanged;

    struct MainSide;
    class Client;

private:
    std::shared_ptr<HubIo> io_;
    std::shared_ptr<MainSide> main_;
    std::shared_ptr<Client> client_;
};

}  // namespace ludo
