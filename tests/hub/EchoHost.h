/*
 * Registers four methods in a table, makes itself the server's hub host and passes each invocation
 * on to that table. Life-cycle callbacks append to a list under a mutex, and the read methods take
 * the same mutex, so a test can poll while the server reports. The server must exist before the
 * host, and the host must stay alive for as long as the server may call it.
 */
#pragma once
// A hub host for the loopback tests: "Echo" answers with the client call "EventResponse" carrying
// the argument, "Stall" blocks its connection's strand for the given milliseconds (a server that
// goes silent), "Fail" throws, anything else is an unknown method. Records the life cycle.
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/hub/HubMethods.h"
#include "server/hub/WebServer.h"

namespace ludo::testing {

class EchoHost : public server::HubHost {
public:
    explicit EchoHost(server::WebServer& server) : server_(server) {
        // The answer travels as a separate client call, so the invocation itself returns nothing.
        // The handler reads args[0] without a check of its own and relies on the registered count
        // of 1.
        methods_.Add("Echo", 1, [this](const std::string& id, std::vector<std::string>& args) {
            server_.Send(id, "EventResponse", args[0]);
            return server::InvokeResult::Void();
        });
        methods_.Add("Stall", 1, [](const std::string&, std::vector<std::string>& args) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(args[0])));
            return server::InvokeResult::Void();
        });
        methods_.Add("Fail", server::HubMethods::kAnyArgumentCount,
                     [](const std::string&, std::vector<std::string>&) -> server::InvokeResult {
                         throw std::runtime_error("secret detail");
                     });
        // Joins the arguments with a bar and returns them as a JSON string: a and b give "a|b".
        // The separator depends on the text so far, so an empty first argument leaves no bar.
        methods_.Add("Args", server::HubMethods::kAnyArgumentCount, [](const std::string&, std::vector<std::string>& args) {
            std::string joined;
            for (auto& a : args) joined += (joined.empty() ? "" : "|") + a;
            return server::InvokeResult::Value(nlohmann::json(joined).dump());
        });
        server_.SetHubHost(this);
    }

    void OnConnected(const std::string& id) override { Record("connected", id); }
    void OnReconnected(const std::string& id) override { Record("reconnected", id); }
    void OnDisconnected(const std::string& id, bool stopCalled) override {
        Record(stopCalled ? "disconnected-stop" : "disconnected-timeout", id);
    }
    server::InvokeResult OnInvoke(const std::string& id, const std::string& method, std::vector<std::string> args) override {
        // Counted before the dispatch, so unknown and throwing methods count too.
        invocations++;
        return methods_.Dispatch(id, method, std::move(args));
    }

    // "connected", "reconnected", "disconnected-stop", "disconnected-timeout", in order.
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::string LastId() const {
        std::lock_guard lock(mutex_);
        return lastId_;
    }
    // Compares whole names: "disconnected" does not match "disconnected-stop".
    bool Saw(const std::string& event) const {
        std::lock_guard lock(mutex_);
        for (auto& e : events_)
            if (e == event) return true;
        return false;
    }

    // Atomic because it is raised outside the mutex.
    std::atomic<int> invocations{0};

private:
    void Record(const char* what, const std::string& id) {
        std::lock_guard lock(mutex_);
        events_.push_back(what);
        lastId_ = id;
    }
    server::WebServer& server_;
    server::HubMethods methods_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::string lastId_;
};

}  // namespace ludo::testing
