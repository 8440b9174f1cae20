// RoomService: the logic thread, its Asio clock, and the hand-over of every call to it.
#include <utility>  // before Asio: Boost 1.74 needs it under C++20 (see STACK.md)

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <unordered_map>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/rooms/RoomService.h"

namespace ludo::server {

namespace asio = boost::asio;

namespace {

// RoomClock over Asio timers of the logic thread. After each timer's callback the service
// sends what it queued.
class AsioRoomClock final : public RoomClock {
public:
    // `afterCallback` runs on the logic thread after each timer callback; Impl passes FlushSoon,
    // so timer work is sent the same way as posted work.
    AsioRoomClock(asio::io_context& context, std::function<void()> afterCallback)
        : context_(context), afterCallback_(std::move(afterCallback)) {}

    ~AsioRoomClock() override {
        for (auto& [id, timer] : timers_) timer->cancel();
    }

    // Seconds on the steady clock, whose zero point is arbitrary: only differences between two
    // readings mean anything, and changes to the wall clock don't move them.
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Ids count up from 1, so 0 can stand for "no timer", as in RoomPlayer::expiry. The callback
    // never runs inside this call, even with no delay.
    RoomTimerId Schedule(double delaySeconds, std::function<void()> callback) override {
        const RoomTimerId id = ++lastId_;
        auto timer = std::make_unique<asio::steady_timer>(context_);
        // A negative delay becomes 0 and is due at once; 0.25 becomes 250 ms in the clock's own
        // ticks.
        timer->expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(delaySeconds > 0 ? delaySeconds : 0)));
        timer->async_wait([this, id, callback = std::move(callback)](const boost::system::error_code& ec) {
            // Cancelling or destroying the timer completes the wait with an error, which ends here
            // without a callback.
            if (ec) return;
            // A timer can expire and have its handler queued just before Cancel runs, and cancel()
            // no longer reaches it then. The missing map entry is what stops the callback in that
            // case. Erasing first also means the callback sees its own timer as gone and may
            // schedule others freely.
            if (timers_.erase(id) == 0) return;
            callback();
            afterCallback_();
        });
        timers_.emplace(id, std::move(timer));
        return id;
    }

    void Cancel(RoomTimerId id) override {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second->cancel();
        timers_.erase(it);
    }

private:
    // Must outlive the timers, which is why Impl declares its context before the clock.
    asio::io_context& context_;
    std::function<void()> afterCallback_;
    RoomTimerId lastId_ = 0;
    std::unordered_map<RoomTimerId, std::unique_ptr<asio::steady_timer>> timers_;
};

}  // namespace

// Holds what the logic thread works on. Callers touch only `stopped`, `thread` and the context's
// queue; the registry, the clock and `flushPosted` are used without locks because only posted
// handlers and timer callbacks reach them while the thread runs.
struct RoomService::Impl {
    Impl(const RoomPluginRegistry& plugins, RoomServiceOptions o)
        : options(std::move(o)),
          work(asio::make_work_guard(context)),
          clock(context, [this] { FlushSoon(); }),
          registry(clock, plugins, options.registry) {}

    void Flush() {
        // With nothing queued the sink isn't called; without a sink the messages are discarded
        // here.
        auto messages = registry.TakeMessages();
        if (!messages.empty() && options.sink) options.sink(std::move(messages));
    }

    // Sends what the steps queued once the steps already waiting have run too: a busy thread
    // hands each connection the calls of several steps together, an idle one sends at once.
    void FlushSoon() {
        // With requests A, B and C already waiting, A posts the flush behind C; B and C find the
        // flag set, and one sink call carries what all three queued.
        if (flushPosted) return;
        flushPosted = true;
        asio::post(context, [this] {
            // Cleared before Flush, so an exception from the sink can't leave the flag set and
            // suppress every later flush.
            flushPosted = false;
            Flush();
        });
    }

    // Runs `fn` on the logic thread, then sends what it queued.
    template <class F>
    void Run(F&& fn) {
        // After Stop the call is dropped silently. Before Start it is accepted and waits in the
        // context until the thread runs.
        if (stopped.load(std::memory_order_acquire)) return;
        asio::post(context, [this, fn = std::forward<F>(fn)]() mutable {
            fn(registry);
            FlushSoon();
        });
    }

    // Posts `fn` and blocks the caller until the logic thread has answered. It requests no flush,
    // unlike Run, so `fn` should be a query that queues no messages.
    template <class T, class F>
    T Ask(F&& fn, T fallback) {
        // Before Start no thread would answer, so the fallback is returned instead of waiting.
        if (stopped.load(std::memory_order_acquire) || !thread.joinable()) return fallback;
        auto promise = std::make_shared<std::promise<T>>();
        auto answer = promise->get_future();
        asio::post(context, [this, promise, fn = std::forward<F>(fn)] { promise->set_value(fn(registry)); });
        try {
            return answer.get();
        } catch (const std::future_error&) {
            return fallback;  // stopped before it ran
        }
    }

    // Member order matters: the registry uses the clock, and the clock and work guard use the
    // context, so each is built after what it needs and destroyed before it.
    RoomServiceOptions options;
    // The hint 1 tells Asio that a single thread runs this context; other threads may still post
    // to it.
    asio::io_context context{1};
    // Without this guard run() would return, and the thread end, the first time the queue was
    // empty.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    AsioRoomClock clock;
    RoomRegistry registry;
    std::thread thread;
    std::atomic<bool> stopped{false};
    bool flushPosted = false;  // logic thread only
};

// Builds everything but starts no thread; calls made now wait for Start.
RoomService::RoomService(const RoomPluginRegistry& plugins, RoomServiceOptions options)
    : impl_(std::make_unique<Impl>(plugins, std::move(options))) {}

// The thread uses Impl through a reference, so it must be joined before `impl_` is freed.
RoomService::~RoomService() { Stop(); }

// Does nothing when already started, and nothing after Stop: a stopped service can't be started
// again.
void RoomService::Start() {
    Impl& s = *impl_;
    if (s.thread.joinable() || s.stopped) return;
    s.thread = std::thread([&s] {
        // An exception from a handler leaves run(). Asio allows calling run() again without a
        // restart, so the loop carries on with the handlers still queued; a normal return means
        // the context was stopped.
        for (;;) {
            try {
                s.context.run();
                return;
            } catch (const std::exception& e) {
                // A plug-in bug costs that one call, not the rooms.
                if (s.options.registry.log) s.options.registry.log(std::string("rooms: a call failed: ") + e.what());
            }
        }
    });
}

void RoomService::Stop() {
    Impl& s = *impl_;
    // The exchange lets one caller through, so the explicit Stop and the destructor's don't both
    // join. Setting the flag first also turns new calls away before the context stops.
    if (s.stopped.exchange(true)) return;
    s.work.reset();
    // The handler now running finishes; those still queued are not run.
    s.context.stop();
    if (s.thread.joinable()) s.thread.join();
}

// The arguments are taken by value and moved into the closure, since the caller has returned by
// the time it runs.
void RoomService::ConnectUser(std::string connectionId, std::string signedInUserId, Actor actor) {
    impl_->Run([c = std::move(connectionId), u = std::move(signedInUserId), a = std::move(actor)](RoomRegistry& r) {
        r.ConnectUser(c, u, a);
    });
}

void RoomService::HandleRequest(std::string connectionId, RoomHubMethod method, RoomRequest request) {
    impl_->Run([c = std::move(connectionId), method, q = std::move(request)](RoomRegistry& r) {
        r.HandleRequest(c, method, q);
    });
}

// The caller doesn't wait for the outcome, so a refusal by the registry shows only in the log.
void RoomService::HandleEvent(std::string connectionId, ReceivedEnvelope event) {
    impl_->Run([this, c = std::move(connectionId), e = std::move(event)](RoomRegistry& r) {
        auto done = r.HandleEvent(c, e);
        if (!done && impl_->options.registry.log)
            impl_->options.registry.log("rooms: refused an event on connection " + c + ": " + done.error());
    });
}

void RoomService::HandleBroadcast(std::string connectionId, ReceivedBroadcast broadcast) {
    impl_->Run([this, c = std::move(connectionId), b = std::move(broadcast)](RoomRegistry& r) {
        auto done = r.HandleBroadcast(c, b);
        if (!done && impl_->options.registry.log)
            impl_->options.registry.log("rooms: refused a broadcast on connection " + c + ": " + done.error());
    });
}

void RoomService::ConnectionEnded(std::string connectionId) {
    impl_->Run([c = std::move(connectionId)](RoomRegistry& r) { r.ConnectionEnded(c); });
}

void RoomService::RunInRoom(std::string roomId, std::function<void(RoomContext&)> work) {
    impl_->Run([id = std::move(roomId), w = std::move(work)](RoomRegistry& r) { r.RunInRoom(id, w); });
}

// Answers false while the service isn't running, which a caller can't tell from "no seat".
bool RoomService::HasSeat(std::string_view userId, std::string_view roomId) {
    return impl_->Ask<bool>([u = std::string(userId), id = std::string(roomId)](RoomRegistry& r) { return r.HasSeat(u, id); },
                            false);
}

void RoomService::Inspect(const std::function<void(const RoomRegistry&)>& look) {
    // Ask has to carry a value back, so the void `look` is wrapped to return a bool that nobody
    // reads. When the service isn't running, `look` isn't called.
    impl_->Ask<bool>(
        [&look](RoomRegistry& r) {
            look(r);
            return true;
        },
        false);
}

// The counts are text, so the fallback is "0" for both.
OnlinePlayers RoomService::OnlineCounts() {
    return impl_->Ask<OnlinePlayers>([](RoomRegistry& r) { return r.Counts(); }, OnlinePlayers{"0", "0"});
}

int RoomService::WaitingAt(std::string_view lobbyName) {
    return impl_->Ask<int>([name = std::string(lobbyName)](RoomRegistry& r) { return r.WaitingAt(name); }, 0);
}

}  // namespace ludo::server
