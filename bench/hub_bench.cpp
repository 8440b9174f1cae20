// Hub transport round trips on loopback: a bare WebSocket client sends the RPC-like call
// "OnRequestEvent" with a 400-character Base64 argument; the server's host answers with the
// client call "EventResponse" carrying it back. Measures the server transport (frame parsing,
// host dispatch, send path), not the app's main-thread hand-over.
//   BM_HubRoundTrip           one connection, one at a time: p50/p99 in microseconds
//   BM_HubRoundTripPerCore    many connections against one server IO thread: round trips/s per core
#include <utility>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "server/hub/Http.h"
#include "server/hub/WebServer.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using ludo::server::InvokeResult;

class EchoHost : public ludo::server::HubHost {
public:
    explicit EchoHost(ludo::server::WebServer& s) : server_(s) {}
    InvokeResult OnInvoke(const std::string& id, const std::string&, std::vector<std::string> args) override {
        if (!args.empty()) server_.Send(id, "EventResponse", std::move(args[0]));
        return InvokeResult::Void();
    }

private:
    ludo::server::WebServer& server_;
};

struct BenchServer {
    explicit BenchServer(int threads) {
        ludo::server::ServerOptions o;
        o.threads = threads;
        server = std::make_unique<ludo::server::WebServer>(o);
        host = std::make_unique<EchoHost>(*server);
        server->SetHubHost(host.get());
        port = server->Start().value_or(0);
    }
    std::unique_ptr<ludo::server::WebServer> server;
    std::unique_ptr<EchoHost> host;
    uint16_t port = 0;
};

BenchServer& ServerWith(int threads) {
    static std::mutex m;
    static std::vector<std::pair<int, std::unique_ptr<BenchServer>>> servers;
    std::lock_guard lock(m);
    for (auto& [t, s] : servers)
        if (t == threads) return *s;
    servers.emplace_back(threads, std::make_unique<BenchServer>(threads));
    return *servers.back().second;
}

// A blocking hub client: negotiate, connect, wait for the init frame.
class RawClient {
public:
    explicit RawClient(uint16_t port) : ws_(ioc_) {
        const std::string data = "connectionData=" + ludo::UrlEncode(R"([{"name":"event"}])");
        tcp::endpoint ep(net::ip::make_address("127.0.0.1"), port);
        beast::tcp_stream http(ioc_);
        http.connect(ep);
        http::request<http::empty_body> req{http::verb::get, "/signalr/negotiate?clientProtocol=2.1&" + data, 11};
        req.set(http::field::host, "127.0.0.1");
        http::write(http, req);
        beast::flat_buffer b;
        http::response<http::string_body> res;
        http::read(http, b, res);
        auto token = nlohmann::json::parse(res.body())["ConnectionToken"].get<std::string>();

        beast::get_lowest_layer(ws_).connect(ep);
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
        ws_.handshake("127.0.0.1", "/signalr/connect?transport=webSockets&clientProtocol=2.1&connectionToken=" +
                                       ludo::UrlEncode(token) + "&" + data);
        ws_.text(true);
        Read();  // init
    }

    // One invocation and the server call it causes (results and keep-alives skipped).
    void RoundTrip(const std::string& frame) {
        ws_.write(net::buffer(frame));
        for (;;) {
            std::string_view f = Read();
            if (f.find("\"M\":[") != std::string_view::npos) return;
        }
    }

private:
    std::string_view Read() {
        buffer_.consume(buffer_.size());
        ws_.read(buffer_);
        auto d = buffer_.data();
        return {static_cast<const char*>(d.data()), d.size()};
    }
    net::io_context ioc_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
};

std::string Frame(uint64_t id) {
    return R"({"H":"event","M":"OnRequestEvent","A":[")" + std::string(400, 'Q') + R"("],"I":)" + std::to_string(id) + "}";
}

void BM_HubRoundTrip(benchmark::State& state) {
    RawClient client(ServerWith(static_cast<int>(state.range(0))).port);
    std::vector<double> micros;
    micros.reserve(1 << 16);
    uint64_t id = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        client.RoundTrip(Frame(id++));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubRoundTrip)->Arg(1)->Arg(4)->UseRealTime();

// Each benchmark thread holds its own connection; the server has a single IO thread, so the
// total items/s is the round trips one server core sustains.
void BM_HubRoundTripPerCore(benchmark::State& state) {
    RawClient client(ServerWith(1).port);
    uint64_t id = 0;
    for (auto _ : state) client.RoundTrip(Frame(id++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubRoundTripPerCore)->Threads(8)->Threads(32)->UseRealTime();

}  // namespace
