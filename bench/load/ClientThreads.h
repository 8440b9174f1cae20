#pragma once
// The load generators' client threads: one io_context each, kept running by a work guard until
// Stop. The blocking set-up (opening sockets) runs spread over threads of its own before Run.
#include <utility>  // before Asio: Boost 1.74 needs it under C++20

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include "core/Result.h"

namespace ludo::load {

// True for 127.0.0.0/8 and "localhost" only.
inline bool IsLoopback(const std::string& host) {
    if (host == "localhost") return true;
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address_v4(host, ec);
    return !ec && address.to_bytes()[0] == 127;
}

// The target as an endpoint; refused unless it is on this machine.
inline Result<boost::asio::ip::tcp::endpoint> LoopbackEndpoint(const std::string& host, uint16_t port) {
    if (!IsLoopback(host)) return MakeError("refusing " + host + ": only 127.0.0.0/8 is a target");
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) return MakeError("bad address " + host);
    return boost::asio::ip::tcp::endpoint(address, port);
}

class ClientThreads {
public:
    explicit ClientThreads(int count) {
        for (int t = 0; t < std::max(1, count); ++t) {
            contexts_.push_back(std::make_unique<boost::asio::io_context>(1));
            work_.push_back(boost::asio::make_work_guard(*contexts_.back()));
        }
    }
    ~ClientThreads() { Stop(); }

    size_t Size() const { return contexts_.size(); }
    boost::asio::io_context& Context(size_t t) { return *contexts_[t]; }

    // setUp(t) for every t at once, each on a thread of its own (before Run); the first error.
    template <class F>
    Result<void> SetUp(F&& setUp) {
        std::vector<std::string> errors(Size());
        std::vector<std::thread> openers;
        for (size_t t = 0; t < Size(); ++t)
            openers.emplace_back([&, t] {
                if (auto done = setUp(t); !done) errors[t] = done.error();
            });
        for (auto& o : openers) o.join();
        for (const auto& e : errors)
            if (!e.empty()) return MakeError("a connection failed: " + e);
        return {};
    }

    void Run() {
        for (auto& c : contexts_) threads_.emplace_back([c = c.get()] { c->run(); });
    }

    // Runs f(t) on every client thread and waits for all: also a barrier after a flag changed.
    template <class F>
    void OnEveryThread(F&& f) {
        std::vector<std::future<void>> done;
        for (size_t t = 0; t < Size(); ++t) {
            auto p = std::make_shared<std::promise<void>>();
            done.push_back(p->get_future());
            boost::asio::post(*contexts_[t], [p, t, &f] {
                f(t);
                p->set_value();
            });
        }
        for (auto& d : done) d.wait();
    }

    // Lets the threads end once their queued work is done, and joins them.
    void Stop() {
        work_.clear();
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

private:
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::vector<std::thread> threads_;
};

}  // namespace ludo::load
