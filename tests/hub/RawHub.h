#pragma once
// A bare HTTP and WebSocket client for the server tests: sends exactly the targets and frames a
// test writes (forged tokens, broken JSON, oversize frames) and shows the raw answers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::testing {

struct RawReply {
    int status = 0;  // 0 when no reply came
    std::string body;
    std::string contentType;
};
RawReply RawRequest(uint16_t port, std::string_view method, const std::string& target);

struct RawSession {
    std::string token;         // percent-encoded, ready for a query
    std::string connectionId;
};
// Negotiates with hub "event"; an empty token when negotiation failed.
RawSession RawNegotiate(uint16_t port);
// "transport=webSockets&clientProtocol=2.1&connectionToken=…&connectionData=…"
std::string RawQuery(const RawSession& s);

class RawSocket {
public:
    RawSocket();
    ~RawSocket();
    // 101 when the socket opened, else the HTTP status of the refusal (0 = no connection).
    int Open(uint16_t port, const std::string& target);
    bool Send(std::string_view text);
    // The next text frame; nothing when the socket closed or no frame came in time.
    std::optional<std::string> Read(double timeoutSeconds = 5);
    // The next frame that is not a keep-alive "{}".
    std::optional<std::string> ReadNonKeepAlive(double timeoutSeconds = 5);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::testing
