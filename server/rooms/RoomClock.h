#pragma once
// RoomClock: time and timers of the room logic, in seconds. The room service runs it on its
// logic thread over Asio timers; tests and simulations use ManualRoomClock, whose time moves
// only when they say so, so a seat's time-to-live or a referee's turn timer can be played
// through without waiting.
//
// Threading: a RoomClock belongs to one thread; callbacks run on it, never inside Schedule.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace ludo::server {

using RoomTimerId = std::uint64_t;  // 0 is never a live timer

class RoomClock {
public:
    virtual ~RoomClock() = default;
    // Seconds on a steady clock; only differences mean anything.
    virtual double Now() const = 0;
    // Runs `callback` once, `delaySeconds` from now (negative counts as 0).
    virtual RoomTimerId Schedule(double delaySeconds, std::function<void()> callback) = 0;
    // Stops a timer that has not run yet; an unknown or finished id is ignored.
    virtual void Cancel(RoomTimerId id) = 0;
};

// Virtual time: Advance moves it and runs every timer that falls due, in due order (timers due
// at the same moment in the order they were scheduled), including timers scheduled meanwhile.
class ManualRoomClock final : public RoomClock {
public:
    double Now() const override { return now_; }

    RoomTimerId Schedule(double delaySeconds, std::function<void()> callback) override {
        const RoomTimerId id = ++lastId_;
        timers_.emplace(std::make_pair(now_ + (delaySeconds > 0 ? delaySeconds : 0), id), std::move(callback));
        return id;
    }

    void Cancel(RoomTimerId id) override {
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->first.second == id) {
                timers_.erase(it);
                return;
            }
        }
    }

    void Advance(double seconds) {
        const double until = now_ + (seconds > 0 ? seconds : 0);
        while (!timers_.empty() && timers_.begin()->first.first <= until) {
            auto node = timers_.extract(timers_.begin());
            now_ = node.key().first;
            node.mapped()();
        }
        now_ = until;
    }

    size_t PendingTimers() const { return timers_.size(); }

private:
    double now_ = 0;
    RoomTimerId lastId_ = 0;
    std::map<std::pair<double, RoomTimerId>, std::function<void()>> timers_;
};

}  // namespace ludo::server
