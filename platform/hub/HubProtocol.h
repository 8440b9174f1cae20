#pragma once
// The client side of the classic SignalR wire rules, as pure functions: the connection URL, the
// request targets of every command, the negotiate reply's checks, and reading and writing
// frames. No sockets here; safe from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "core/text/UrlEncoding.h"  // UrlEncode: every value in a target

namespace ludo::hub {

inline constexpr std::string_view kClientProtocol = "2.1";

// "http://127.0.0.1:5000//signalr" -> scheme http, host 127.0.0.1, port 5000, path "//signalr".
// The path is kept as written (repeated slashes too; the server collapses them), minus a trailing
// '/'. ws/wss are accepted as well; secure means https or wss.
struct HubUrl {
    std::string scheme;
    bool secure = false;
    std::string host;
    std::string port;
    std::string path;

    std::string HostHeader() const;  // host[:port] as written
    static Result<HubUrl> Parse(std::string_view url);
};

// What a client keeps between requests of one connection.
struct SessionKeys {
    std::string hubName;          // as the application wrote it; sent in lower case
    std::string connectionToken;
    std::string messageId;        // last "C"
    std::string groupsToken;      // last "G"
};

std::string ConnectionData(std::string_view hubName);  // [{"name":"event"}]
std::string NegotiateTarget(const HubUrl& url, const SessionKeys& keys);
std::string ConnectTarget(const HubUrl& url, const SessionKeys& keys, int tid);
std::string ReconnectTarget(const HubUrl& url, const SessionKeys& keys, int tid);
std::string StartTarget(const HubUrl& url, const SessionKeys& keys);
std::string AbortTarget(const HubUrl& url, const SessionKeys& keys);

struct NegotiateReply {
    std::string connectionToken;
    std::string connectionId;
    std::string protocolVersion;
    double keepAliveTimeoutSeconds = 0;  // 0 = the server sends no keep-alives
    double disconnectTimeoutSeconds = 30;
    double transportConnectTimeoutSeconds = 5;
};
// Refuses ASP.NET Core servers, servers without WebSockets and protocol versions outside [1.4, 2.1].
Result<NegotiateReply> ParseNegotiateReply(std::string_view body);

// Accepts exactly {"Response":"started"}.
Result<void> CheckStartReply(std::string_view body);

struct HubCall {
    std::string hub;
    std::string method;
    std::vector<std::string> args;  // strings as their text, other values as JSON text
};

struct ServerFrame {
    enum class Kind { KeepAlive, Result, Persistent, Error };
    Kind kind = Kind::KeepAlive;
    // Result
    std::string resultId;
    std::optional<std::string> resultError;
    // Error (a top-level "E" without an id)
    std::string error;
    // Persistent
    std::optional<std::string> messageId;
    std::optional<std::string> groupsToken;
    bool initialized = false;      // "S":1 with an "M" array
    bool shouldReconnect = false;  // "T":1
    std::vector<HubCall> calls;
};
Result<ServerFrame> ParseServerFrame(std::string_view text);

// {"H":"<hub lower case>","M":"<method>","A":["<arg>"],"I":<id>}
std::string InvocationFrame(std::string_view hubName, std::string_view method, std::string_view arg, uint64_t id);

}  // namespace ludo::hub
