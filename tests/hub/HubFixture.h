#pragma once
// A real server on 127.0.0.1 (any free port) with the echo host, and hub clients wired to a spy
// that records what they report on the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/hub/HubConnection.h"
#include "server/hub/WebServer.h"
#include "tests/hub/EchoHost.h"
#include "tests/hub/TestLoop.h"

namespace ludo::testing {

struct ClientSpy {
    std::vector<HubState> states;
    std::vector<std::string> errors;
    std::vector<std::string> received;  // arguments of "EventResponse"
    int connected = 0, closed = 0, reconnecting = 0, reconnected = 0;

    void Attach(HubConnection& c) {
        c.OnStateChanged = [this](HubState, HubState now) { states.push_back(now); };
        c.OnError = [this](const std::string& e) { errors.push_back(e); };
        c.OnConnected = [this] { connected++; };
        c.OnClosed = [this] { closed++; };
        c.OnReconnecting = [this] { reconnecting++; };
        c.OnReconnected = [this] { reconnected++; };
        c.On("EventResponse", [this](std::vector<std::string> args) {
            if (!args.empty()) received.push_back(args[0]);
        });
    }
    bool ErrorContains(const std::string& text) const {
        for (auto& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
};

class HubFixture : public ::testing::Test {
protected:
    // Short times so that drops, keep-alive losses and give-ups happen within a test.
    static server::ServerOptions FastOptions() {
        server::ServerOptions o;
        o.threads = 4;
        o.keepAliveSeconds = 0.5;
        o.disconnectTimeoutSeconds = 3;
        o.disconnectThresholdSeconds = 0.5;
        return o;
    }

    void StartServer(server::ServerOptions options = FastOptions()) {
        server_ = std::make_unique<server::WebServer>(std::move(options));
        host_ = std::make_unique<EchoHost>(*server_);
        auto port = server_->Start();
        ASSERT_TRUE(port.ok()) << port.error();
        port_ = *port;
    }

    std::string Url(const std::string& path = "//signalr") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::unique_ptr<HubConnection> MakeClient(const std::string& url, ClientSpy& spy) {
        HubConnectionOptions o;
        o.reconnectDelaySeconds = 0.05;
        auto c = std::make_unique<HubConnection>(url, "Event", o);
        spy.Attach(*c);
        return c;
    }

    // Starts the client and runs until it connected (true) or closed (false).
    bool Connect(HubConnection& c, const ClientSpy& spy) {
        const int connected = spy.connected, closed = spy.closed;
        c.Start();
        RunUntil([&] { return spy.connected > connected || spy.closed > closed; });
        return spy.connected > connected;
    }

    void TearDown() override {
        if (server_) server_->Stop();
        server_.reset();
        host_.reset();
    }

    std::unique_ptr<server::WebServer> server_;
    std::unique_ptr<EchoHost> host_;
    uint16_t port_ = 0;
};

}  // namespace ludo::testing
