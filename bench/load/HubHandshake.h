#pragma once
// The classic-SignalR opening of one hub connection over a Beast WebSocket, shared by the load
// generators: negotiate, connect (WebSocket), start. Blocking; for the set-up phase only.
// Bench code: Beast in this header is fine here (two generator sources include it).
#include <utility>  // before Asio: Boost 1.74 needs it under C++20

#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "core/Result.h"
#include "core/json/Json.h"

namespace ludo::load {

inline constexpr std::string_view kHubConnectionData = "%5B%7B%22name%22%3A%22event%22%7D%5D";  // [{"name":"event"}]

inline std::string UrlEncodeComponent(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// One HTTP GET on its own connection; the body, or an error.
inline Result<std::string> HttpGetBody(boost::asio::io_context& context, const boost::asio::ip::tcp::endpoint& endpoint,
                                       const std::string& target) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    try {
        beast::tcp_stream stream(context);
        stream.connect(endpoint);
        http::request<http::empty_body> req{http::verb::get, target, 11};
        req.set(http::field::host, endpoint.address().to_string() + ":" + std::to_string(endpoint.port()));
        req.keep_alive(false);
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        beast::error_code ec;
        stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        if (res.result() != http::status::ok)
            return MakeError(target.substr(0, 20) + ": HTTP " + std::to_string(res.result_int()));
        return res.body();
    } catch (const std::exception& e) {
        return MakeError(std::string(e.what()));
    }
}

// negotiate, the WebSocket connect, start: the socket is then a live hub connection.
inline Result<void> OpenHubSocket(boost::beast::websocket::stream<boost::beast::tcp_stream>& ws,
                                  const boost::asio::ip::tcp::endpoint& endpoint) {
    namespace beast = boost::beast;
    auto& context = static_cast<boost::asio::io_context&>(ws.get_executor().context());
    auto negotiate = HttpGetBody(context, endpoint,
                                 "/signalr/negotiate?clientProtocol=1.5&connectionData=" + std::string(kHubConnectionData));
    if (!negotiate) return Error{negotiate.error()};
    auto info = json::Parse(*negotiate);
    if (!info || !info->is_object() || !info->contains("ConnectionToken")) return MakeError("bad negotiate reply");
    const std::string query = "transport=webSockets&clientProtocol=1.5&connectionToken=" +
                              UrlEncodeComponent((*info)["ConnectionToken"].get<std::string>()) +
                              "&connectionData=" + std::string(kHubConnectionData);
    try {
        beast::get_lowest_layer(ws).connect(endpoint);
        beast::get_lowest_layer(ws).socket().set_option(boost::asio::ip::tcp::no_delay(true));
        ws.handshake(endpoint.address().to_string() + ":" + std::to_string(endpoint.port()),
                     "/signalr/connect?" + query + "&tid=3");
    } catch (const std::exception& e) {
        return MakeError(std::string("connect: ") + e.what());
    }
    ws.text(true);
    ws.auto_fragment(false);
    auto start = HttpGetBody(context, endpoint, "/signalr/start?" + query);
    if (!start) return Error{start.error()};
    return {};
}

}  // namespace ludo::load
