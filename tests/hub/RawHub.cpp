#include "tests/hub/RawHub.h"

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "platform/hub/HubProtocol.h"

namespace ludo::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// A failure at any step throws and is swallowed here, so the caller sees the default status 0.
RawReply RawRequest(uint16_t port, std::string_view method, const std::string& target) {
    RawReply reply;
    try {
        net::io_context ioc;
        beast::tcp_stream stream(ioc);
        stream.expires_after(std::chrono::seconds(5));
        stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        // The target goes out as given, so a broken escape such as %zz reaches the server
        // unchanged. 11 means HTTP/1.1.
        http::request<http::string_body> req{http::string_to_verb(std::string(method)), target, 11};
        req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        reply.status = static_cast<int>(res.result_int());
        reply.body = res.body();
        reply.contentType = std::string(res[http::field::content_type]);
    } catch (const std::exception&) {
    }
    return reply;
}

RawSession RawNegotiate(uint16_t port) {
    RawReply r = RawRequest(port, "GET", "/signalr/negotiate?clientProtocol=2.1&connectionData=" +
                                             UrlEncode(R"([{"name":"event"}])"));
    RawSession s;
    // With exceptions turned off, bad JSON gives a discarded value. That is not an object, so the
    // session returned is empty.
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (r.status != 200 || !j.is_object()) return s;
    // Encoded once, here; RawQuery() appends it as it is, and a second encoding would spoil it.
    s.token = UrlEncode(j.value("ConnectionToken", ""));
    s.connectionId = j.value("ConnectionId", "");
    return s;
}

std::string RawQuery(const RawSession& s) {
    return "transport=webSockets&clientProtocol=2.1&connectionToken=" + s.token +
           "&connectionData=" + UrlEncode(R"([{"name":"event"}])");
}

struct RawSocket::Impl {
    // Declared before the stream that uses it, so it is destroyed after it.
    net::io_context ioc;
    websocket::stream<beast::tcp_stream> ws{ioc};
    beast::flat_buffer buffer;
    bool open = false;
};

RawSocket::RawSocket() : impl_(std::make_unique<Impl>()) {}
RawSocket::~RawSocket() {
    beast::error_code ec;
    // Drops the TCP connection without a WebSocket close handshake, so the server sees a client
    // that vanished.
    beast::get_lowest_layer(impl_->ws).socket().close(ec);
}

int RawSocket::Open(uint16_t port, const std::string& target) {
    auto& ws = impl_->ws;
    beast::error_code ec;
    beast::get_lowest_layer(ws).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return 0;
    // The asynchronous handshake keeps the refusal's response (the blocking one drops it).
    websocket::response_type res;
    ws.async_handshake(res, "127.0.0.1:" + std::to_string(port), target, [&](beast::error_code e) { ec = e; });
    // An io_context that has run out of work stays stopped, and run() would return at once without
    // this.
    impl_->ioc.restart();
    impl_->ioc.run();
    if (ec) return static_cast<int>(res.result_int());
    ws.text(true);
    impl_->open = true;
    return 101;
}

bool RawSocket::Send(std::string_view text) {
    if (!impl_->open) return false;
    beast::error_code ec;
    impl_->ws.write(net::buffer(text.data(), text.size()), ec);
    return !ec;
}

std::optional<std::string> RawSocket::Read(double timeoutSeconds) {
    if (!impl_->open) return std::nullopt;
    auto& i = *impl_;
    bool done = false;
    beast::error_code result;
    i.ws.async_read(i.buffer, [&](beast::error_code ec, size_t) {
        done = true;
        result = ec;
    });
    i.ioc.restart();
    i.ioc.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(timeoutSeconds)));
    if (!done) {
        // The pending read still refers to done and result on this stack frame. Closing the socket
        // aborts it, and running the context again lets its handler finish before they go away.
        beast::error_code ec;
        beast::get_lowest_layer(i.ws).socket().close(ec);
        i.ioc.restart();
        i.ioc.run();
        i.open = false;
        return std::nullopt;
    }
    if (result) {
        i.open = false;
        return std::nullopt;
    }
    std::string text = beast::buffers_to_string(i.buffer.data());
    // Without this the next message would be appended to this one.
    i.buffer.consume(i.buffer.size());
    return text;
}

std::optional<std::string> RawSocket::ReadNonKeepAlive(double timeoutSeconds) {
    for (;;) {
        // The timeout applies to each read, so keep-alives can stretch the total wait beyond it.
        auto f = Read(timeoutSeconds);
        if (!f || *f != "{}") return f;
    }
}

}  // namespace ludo::testing
