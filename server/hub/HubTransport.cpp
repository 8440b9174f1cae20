// Hub connections and their WebSocket sessions: frames in and out, keep-alives, replay after a
// reconnect, and the end of a connection (abort, disconnect time-out, server abort).
#include "server/hub/ServerInternals.h"

namespace ludo::server {

namespace {

using Clock = std::chrono::steady_clock;

// Takes fractions, so 0.5 becomes 500 ms; the cast is explicit because the clock counts in whole
// ticks.
std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// One immutable string shared by the queues of all sessions, so a beat allocates no new text.
const Frame& KeepAliveFrame() {
    static const Frame frame = std::make_shared<const std::string>(signalr::kKeepAliveFrame);
    return frame;
}

}  // namespace

// ---- WsSession -------------------------------------------------------------------------------

// One WebSocket of a hub connection. Lives on the connection's executor. At most one write is in
// flight; later frames wait in the queue, and a client that lets the queue grow past the limit
// is dropped (it can reconnect and get the replay).
// NextLayer is the plain socket or the TLS stream (whose handshake is done already).
template <class NextLayer>
class WsSession final : public WsTransport, public std::enable_shared_from_this<WsSession<NextLayer>> {
public:
    // keepAlive_ reads conn_, not the moved-from parameter, so conn_ must stay declared before it.
    WsSession(std::shared_ptr<HubConn> conn, NextLayer next)
        : conn_(std::move(conn)), ws_(std::move(next)), keepAlive_(conn_->GetExecutor()) {}

    // Frames written before the handshake has finished wait in the queue.
    void Accept(http::request<http::string_body> request) override {
        const auto& o = conn_->Server().options;
        // A TLS stream sits on a Beast TCP stream with a timer of its own; it is switched off so
        // that it cannot cut the socket while the WebSocket timeouts are in charge.
        if constexpr (!std::is_same_v<NextLayer, Socket>) beast::get_lowest_layer(ws_).expires_never();
        // Beast's own idle timer is reset on every frame; the keep-alive beat checks idleness
        // instead (see CheckIdle), which costs a clock read per frame.
        websocket::stream_base::timeout t;
        t.handshake_timeout = std::chrono::seconds(10);
        t.idle_timeout = websocket::stream_base::none();
        t.keep_alive_pings = false;
        ws_.set_option(t);
        // Pings and pongs do not end a read, so this callback is what makes a pong count as a sign
        // of life. It holds a plain this because the stream is a member; a shared pointer would
        // keep the session alive forever.
        ws_.control_callback([this](websocket::frame_type, beast::string_view) { lastHeard_ = Clock::now(); });
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "ludo-server"); }));
        ws_.read_message_max(o.maxFrameBytes);
        ws_.auto_fragment(false);
        ws_.text(true);
        // The captured self keeps the session alive until the handshake ends, as in the other
        // asynchronous calls below.
        ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) {
            if (ec) {
                self->Close();
                return;
            }
            // Close may have run while the handshake was under way.
            if (self->closed_) return;
            self->accepted_ = true;
            self->lastHeard_ = Clock::now();
            if (!self->queue_.empty()) self->DoWrite();
            self->DoRead();
            self->ScheduleKeepAlive();
        });
    }

    void Write(Frame frame) override {
        if (closed_) return;
        // The session's own limit is tested first, so a frame refused by it takes nothing from the
        // budget shared by the server. The frame being sent still counts, as OnWrite subtracts it
        // only when its write ends.
        if (queuedBytes_ + frame->size() > conn_->Server().options.maxQueuedBytes ||
            !conn_->Server().sendBudget.Take(frame->size())) {
            conn_->Server().Log("hub: dropping a socket that does not keep up with its messages");
            Close();
            return;
        }
        queuedBytes_ += frame->size();
        queue_.push_back(std::move(frame));
        // Before the handshake or during a write the frame just waits; the accept handler or
        // OnWrite sends it later.
        if (accepted_ && !writing_) DoWrite();
    }

    // Abrupt close: pending reads and writes end with an error and the session is released.
    void Close() override {
        if (closed_) return;
        // Set before anything else, so a nested call returns at once.
        closed_ = true;
        keepAlive_.cancel();
        beast::error_code ec;
        auto& socket = RawSocket();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        // Comes last: it may make HubConn drop its reference and start the disconnect timer.
        conn_->OnTransportClosed(this);
    }

    bool Closed() const override { return closed_; }

    // Gives back what was taken for frames still queued; those already written were given back in
    // OnWrite.
    ~WsSession() { conn_->Server().sendBudget.Give(queuedBytes_); }

private:
    Socket& RawSocket() {
        if constexpr (std::is_same_v<NextLayer, Socket>) return beast::get_lowest_layer(ws_);
        else return beast::get_lowest_layer(ws_).socket();
    }

    void DoRead() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec || conn_->Server().stopping) {
            Close();
            return;
        }
        if (closed_) return;
        lastHeard_ = Clock::now();
        auto data = buffer_.data();
        std::string_view text(static_cast<const char*>(data.data()), data.size());
        // text points into buffer_, so the bytes are consumed only after OnFrame has returned. The
        // call can also close this session, hence the check before the next read.
        conn_->OnFrame(this->shared_from_this(), text);
        buffer_.consume(buffer_.size());
        if (!closed_) DoRead();
    }

    void DoWrite() {
        writing_ = true;
        // The buffer only refers to the frame's bytes, so the frame must stay at the front of the
        // queue until OnWrite removes it.
        ws_.async_write(net::buffer(*queue_.front()),
                        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnWrite(ec); });
    }

    void OnWrite(beast::error_code ec) {
        writing_ = false;
        // The accounting comes before the error check, so a failed write returns its bytes too and
        // the destructor does not count them again.
        queuedBytes_ -= queue_.front()->size();
        conn_->Server().sendBudget.Give(queue_.front()->size());
        queue_.pop_front();
        if (ec) {
            Close();
            return;
        }
        if (!queue_.empty() && !closed_) DoWrite();
    }

    // "{}" on a fixed beat whatever else is sent: some clients only count these.
    void ScheduleKeepAlive() {
        const double every = conn_->Server().options.keepAliveSeconds;
        // Zero or less turns the beat off, and the idle check that runs on it.
        if (every <= 0) return;
        keepAlive_.expires_after(Seconds(every));
        keepAlive_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || self->closed_) return;
            self->Write(KeepAliveFrame());
            if (self->CheckIdle()) self->ScheduleKeepAlive();
        });
    }

    // A peer that vanished without closing (a phone that lost its network) is found here: after
    // half the idle window without a frame it gets a ping, after the whole window it is closed.
    // Clients normally send nothing, but every WebSocket client answers a ping.
    bool CheckIdle() {
        const auto& o = conn_->Server().options;
        // With a 30 s time-out and a 10 s beat the window is max(30, 40) = 40 s: the first beat
        // after more than 20 s of quiet sends a ping, the first after more than 40 s closes the
        // socket.
        const auto window = Seconds(std::max(o.disconnectTimeoutSeconds, 4 * o.keepAliveSeconds));
        const auto quiet = Clock::now() - lastHeard_;
        if (quiet > window) {
            Close();
            return false;
        }
        // Beast allows one outstanding ping at a time. The flag clears when the ping has been
        // sent, not when it is answered, so a later beat may ping again.
        if (quiet > window / 2 && !pinging_) {
            pinging_ = true;
            ws_.async_ping({}, [self = this->shared_from_this()](beast::error_code) { self->pinging_ = false; });
        }
        return true;
    }

    // HubConn holds the session through transport_ and the session holds HubConn here;
    // OnTransportClosed breaks that circle.
    std::shared_ptr<HubConn> conn_;
    websocket::stream<NextLayer> ws_;
    beast::flat_buffer buffer_;
    Timer keepAlive_;
    std::deque<Frame> queue_;
    size_t queuedBytes_ = 0;
    Clock::time_point lastHeard_{};
    bool pinging_ = false;
    bool accepted_ = false;
    bool writing_ = false;
    bool closed_ = false;
};

// Callers get the WsTransport interface, so the template and its two socket kinds stay within this
// source.
std::shared_ptr<WsTransport> MakeWsSession(std::shared_ptr<HubConn> conn, Socket socket) {
    return std::make_shared<WsSession<Socket>>(std::move(conn), std::move(socket));
}

std::shared_ptr<WsTransport> MakeWsSession(std::shared_ptr<HubConn> conn, TlsStream stream) {
    return std::make_shared<WsSession<TlsStream>>(std::move(conn), std::move(stream));
}

// ---- ConnectionTable -------------------------------------------------------------------------

std::shared_ptr<HubConn> ConnectionTable::Find(const std::string& id) const {
    Shard& s = ShardOf(id);
    std::lock_guard lock(s.mutex);
    auto it = s.map.find(id);
    return it == s.map.end() ? nullptr : it->second;
}

// When the id is taken the existing connection stays and is returned, so callers must go on with
// the result, not with what they passed in.
std::shared_ptr<HubConn> ConnectionTable::Insert(const std::string& id, std::shared_ptr<HubConn> conn) {
    Shard& s = ShardOf(id);
    std::lock_guard lock(s.mutex);
    auto [it, added] = s.map.emplace(id, std::move(conn));
    if (added) count_.fetch_add(1, std::memory_order_relaxed);
    return it->second;
}

void ConnectionTable::Remove(const std::string& id, const HubConn* expected) {
    Shard& s = ShardOf(id);
    std::lock_guard lock(s.mutex);
    auto it = s.map.find(id);
    // The pointer test keeps a connection from removing another one stored under the same id.
    if (it != s.map.end() && it->second.get() == expected) {
        s.map.erase(it);
        count_.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Hands the connections over so that they can be ended without a shard lock held; End calls
// Remove, which takes that lock itself.
std::vector<std::shared_ptr<HubConn>> ConnectionTable::TakeAll() {
    std::vector<std::shared_ptr<HubConn>> all;
    for (auto& s : shards_) {
        std::lock_guard lock(s.mutex);
        for (auto& [id, conn] : s.map) all.push_back(std::move(conn));
        s.map.clear();
    }
    // The maps are empty now, so a later Remove finds nothing and does not lower the count a
    // second time.
    count_.store(0);
    return all;
}

// ---- HubConn ---------------------------------------------------------------------------------

HubConn::HubConn(WebServer::Impl& server, net::io_context& context, std::string id, std::string remoteAddress)
    : server_(server),
      id_(std::move(id)),
      remoteAddress_(std::move(remoteAddress)),
      executor_(context.get_executor()),
      disconnectTimer_(executor_) {}

// Separate from the constructor because shared_from_this works only once a shared pointer owns the
// object.
void HubConn::Begin() { ArmDisconnectTimer(); }

void HubConn::ArmDisconnectTimer() {
    const auto& o = server_.options;
    // Setting a new expiry cancels a wait still pending, so arming again restarts the full time.
    disconnectTimer_.expires_after(Seconds(o.disconnectTimeoutSeconds + o.disconnectThresholdSeconds));
    disconnectTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        // A handler already queued when the timer is cancelled still runs without an error, so a
        // transport that has since arrived must be checked for.
        if (ec || self->transport_ || self->ended_) return;
        self->End(false, true);
    });
}

void HubConn::Attach(std::shared_ptr<WsTransport> session, http::request<http::string_body> request, bool reconnect,
                     std::optional<uint64_t> messageId) {
    if (ended_) {
        session->Close();
        return;
    }
    // The session becomes the transport before the handshake, so that nothing sent from now on
    // can go to the old socket or miss the new one.
    OnTransportOpen(session, reconnect, messageId);
    session->Accept(std::move(request));
}

void HubConn::OnTransportOpen(const std::shared_ptr<WsTransport>& session, bool reconnect,
                              std::optional<uint64_t> messageId) {
    if (ended_) {
        session->Close();
        return;
    }
    // A new socket replaces the old one (a client may connect again without closing the first).
    const bool cameBack = reconnect || everOpened_;
    everOpened_ = true;
    if (transport_) {
        // Moved out first, so OnTransportClosed sees that the closing session is no longer current
        // and leaves the timer alone.
        auto old = std::move(transport_);
        old->Close();
    }
    transport_ = session;
    disconnectTimer_.cancel();
    if (!reconnect) {
        // A fresh connect starts from the current sequence number and gets no replay.
        session->Write(std::make_shared<const std::string>(signalr::InitFrame(lastSequence_)));
    } else if (messageId && *messageId <= lastSequence_) {
        // With lastSequence_ 9, frames 6 to 9 kept and messageId 7, this resends 8 and 9. An id
        // above lastSequence_ gets nothing.
        for (const auto& b : replay_)
            if (b.sequence > *messageId) session->Write(b.frame);
    }
    // The writes above can close the session when they pass its limit; the host then hears nothing
    // of this return.
    if (cameBack && connectedRaised_ && transport_ == session)
        if (HubHost* host = server_.Host()) host->OnReconnected(id_);
}

void HubConn::OnTransportClosed(const WsTransport* session) {
    // A replaced session may report its end late and must not clear its successor.
    if (transport_.get() != session) return;
    transport_.reset();
    if (!ended_) ArmDisconnectTimer();
}

void HubConn::RaiseConnected() {
    if (connectedRaised_) return;
    // Set before the call, so a nested call cannot raise it twice.
    connectedRaised_ = true;
    if (HubHost* host = server_.Host()) host->OnConnected(id_);
}

void HubConn::MarkStarted() {
    if (!ended_) RaiseConnected();
}

void HubConn::OnFrame(const std::shared_ptr<WsTransport>& session, std::string_view text) {
    if (ended_) return;
    auto inv = signalr::ParseInvocation(text);
    if (!inv) {
        // Without a parsed invocation there is no id to answer, so the frame is only logged.
        server_.Log("hub: ignored a frame: " + inv.error());
        return;
    }
    InvokeResult result;
    HubHost* host = server_.Host();
    if (!EqualsIgnoreCase(inv->hub, server_.options.hubName)) {
        result = InvokeResult::Failure("'" + inv->hub + "' Hub could not be resolved.");
    } else if (!host) {
        result = InvokeResult::Failure("There was an error invoking Hub method '" + inv->hub + "." + inv->method + "'.");
    } else {
        // Covers clients that never sent "start"; otherwise it does nothing.
        RaiseConnected();
        try {
            result = host->OnInvoke(id_, inv->method, std::move(inv->args));
        } catch (const std::exception& e) {
            // The exception's text goes to the log, while the client gets a general message.
            server_.Log("hub: method '" + inv->method + "' failed: " + e.what());
            result = InvokeResult::Failure("There was an error invoking Hub method '" + inv->hub + "." + inv->method + "'.");
        }
    }
    // Sends calls queued by the handler ahead of its result, without waiting for the posted flush.
    FlushCalls();
    // The answer goes to the socket that asked, even if another has replaced it, and is not kept
    // for replay.
    session->Write(std::make_shared<const std::string>(signalr::ResultFrame(inv->id, result)));
}

void HubConn::QueueCalls(std::vector<ClientCall> calls) {
    if (ended_ || calls.empty()) return;
    if (pending_.empty()) pending_ = std::move(calls);
    else pending_.insert(pending_.end(), std::make_move_iterator(calls.begin()), std::make_move_iterator(calls.end()));
    // One posted flush serves all calls queued before it runs, so they leave in one frame under
    // one sequence number.
    if (flushPosted_) return;
    flushPosted_ = true;
    net::post(executor_, [self = shared_from_this()] {
        self->flushPosted_ = false;
        self->FlushCalls();
    });
}

void HubConn::FlushCalls() {
    if (ended_ || pending_.empty()) return;
    const auto& o = server_.options;
    // Counted even with no socket attached; the frame can then reach the client through the
    // replay.
    const uint64_t sequence = ++lastSequence_;
    auto frame = std::make_shared<const std::string>(signalr::ClientCallsFrame(sequence, o.hubName, pending_));
    const size_t calls = pending_.size();
    pending_.clear();
    if (o.replayMessages > 0) {
        replay_.push_back({sequence, frame, calls});
        replayBytes_ += frame->size();
        replayCalls_ += calls;
        // The newest frame stays even if it alone is over a limit. With a limit of 100 calls and
        // frames of 60, 30 and 20, the total of 110 drops the 60 and leaves 50.
        while (replay_.size() > 1 && (replayCalls_ > o.replayMessages || replayBytes_ > o.replayBytes)) {
            replayBytes_ -= replay_.front().frame->size();
            replayCalls_ -= replay_.front().calls;
            replay_.pop_front();
        }
    }
    if (transport_) transport_->Write(std::move(frame));
}

void HubConn::DropTransport() {
    if (transport_) {
        // The copy keeps the session alive while Close leads OnTransportClosed to reset
        // transport_. The connection itself lives on until the timer runs out.
        auto t = transport_;
        t->Close();
    }
}

void HubConn::End(bool stopCalled, bool notifyHost) {
    if (ended_) return;
    // Set first, so that closing the transport below does not arm the timer again and later calls
    // do nothing.
    ended_ = true;
    // The table's reference goes here, so the caller must hold its own until End returns, as the
    // timer handler does with self.
    server_.table.Remove(id_, this);
    disconnectTimer_.cancel();
    if (transport_) {
        auto t = std::move(transport_);
        t->Close();
    }
    pending_.clear();
    replay_.clear();
    replayBytes_ = 0;
    replayCalls_ = 0;
    // The host hears of an end only if it was told of the start.
    if (notifyHost && connectedRaised_)
        if (HubHost* host = server_.Host()) host->OnDisconnected(id_, stopCalled);
}

}  // namespace ludo::server
