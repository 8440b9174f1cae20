#pragma once
// The classic SignalR wire rules of the server side, as pure functions: which command a path
// names, the negotiated protocol version, connectionData checks, connection tokens, message ids,
// and the text of every frame the server writes. No sockets here; safe from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "server/hub/HubHost.h"

namespace ludo::server::signalr {

enum class Command { Negotiate, Connect, Reconnect, Start, Abort, Ping, Send, Poll, Unknown };

// The command of a normalised path under `basePath` ("/signalr/negotiate" -> Negotiate), matched
// by its last segment without regard to case; nothing when the path is not under the base.
std::optional<Command> MatchCommand(std::string_view path, std::string_view basePath);

// Clamps the client's protocol into [1.2, 2.0]; 1.2 when absent or unreadable ("2.1" -> "2.0").
std::string ResolveProtocolVersion(const std::string* clientProtocol);

enum class Transport { WebSockets, LongPolling, ServerSentEvents, ForeverFrame, Unknown };
Transport ParseTransport(const std::string* name);  // case-insensitive; Unknown when absent

struct RequestError {
    int status;
    std::string message;
};

// Checks a decoded connectionData value: a JSON array of {"name"|"Name": hub} naming only known
// hubs, each once. Absent is fine (a plain connection). Unknown or repeated hubs give 500 (as the
// reference server does), text that is not such an array gives 400.
std::optional<RequestError> CheckConnectionData(const std::string* connectionData, std::string_view hubName);

// A new random connection id in GUID "d" format.
Result<std::string> NewConnectionId();

// Connection tokens: Base64 of the connection id's 16 bytes followed by a 16-byte HMAC-SHA256 tag
// under a server secret, so a client cannot make up or alter one.
class TokenSigner {
public:
    explicit TokenSigner(std::string secret) : secret_(std::move(secret)) {}
    std::string Mint(std::string_view connectionId) const;
    // The connection id of a genuine token; nothing for anything else.
    std::optional<std::string> Verify(std::string_view token) const;

private:
    std::string secret_;
};

// Message ids (the "C" cursor) are "d-<hex sequence number>" per connection.
std::string MessageId(uint64_t sequence);
std::optional<uint64_t> ParseMessageId(std::string_view messageId);

// A client-to-server hub invocation {"H","M","A","I"}.
struct Invocation {
    std::string hub;
    std::string method;
    std::string id;  // "I" as text, whether it was sent as a number or a string
    std::vector<std::string> args;  // strings as their text, other values as JSON text
};
Result<Invocation> ParseInvocation(std::string_view frame);

std::string InitFrame(uint64_t sequence);  // {"C":"…","S":1,"M":[]}
std::string ClientCallFrame(uint64_t sequence, std::string_view hub, std::string_view method, std::string_view arg);
// Several calls in one frame, in order: {"C":"…","M":[{"H":hub,"M":…,"A":[…]},…]}.
std::string ClientCallsFrame(uint64_t sequence, std::string_view hub, const std::vector<ClientCall>& calls);
std::string ResultFrame(const std::string& id, const InvokeResult& result);  // {"I":"<id>"[,"R"|"E"]}
inline constexpr std::string_view kKeepAliveFrame = "{}";

struct NegotiateInfo {
    std::string url;  // base path, starts with '/'
    std::string connectionToken;
    std::string connectionId;
    double keepAliveTimeoutSeconds;  // 0 = keep-alive off (sent as null)
    double disconnectTimeoutSeconds;
    double transportConnectTimeoutSeconds;
    std::string protocolVersion;
};
std::string NegotiateReply(const NegotiateInfo& info);

inline constexpr std::string_view kStartedReply = R"({"Response":"started"})";
inline constexpr std::string_view kPongReply = R"({"Response":"pong"})";

}  // namespace ludo::server::signalr
