#pragma once
// Scheduler: named calls of an owner after a delay, once or repeating, on scaled time.
// Reached through Engine (Invoke, InvokeRepeating, CancelInvoke); the engine runs due calls once
// per frame. A call added while calls are being run fires no earlier than the next frame, and a
// repeating call fires at most once per frame (a long frame does not burst). Main thread only.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/TimeTypes.h"

namespace ludo {

class Scheduler {
public:
    using Fn = std::function<void()>;

    // Adds a call due at scaled time `due`; period > 0 makes it repeat every `period` seconds.
    void Add(Owner owner, std::string_view name, double due, double period, Fn fn) {
        Add(owner, name, due, period) = std::move(fn);
    }
    // The same, handing back the call's empty function for the caller to fill in place (before
    // the next RunDue): scheduling a lambda then builds no temporary std::function.
    Fn& Add(Owner owner, std::string_view name, double due, double period);
    // Ends pending calls of the owner with that name (or all of the owner's with the other form).
    void Cancel(Owner owner, std::string_view name);
    void Cancel(Owner owner);
    bool IsPending(Owner owner, std::string_view name) const;
    bool IsPending(Owner owner) const;
    // Runs every call due at scaled time `now` that was added before this pass started.
    void RunDue(double now);
    // Scaled time of the earliest pending call, kNever when none.
    double NextDue() const {
        if (heap_.empty()) return kNever;
        if (!Valid(heap_.front())) DropStale();
        return heap_.empty() ? kNever : heap_.front().due;
    }
    int PendingCount() const { return live_; }

private:
    // A call's name: short names (all the product's) are copied into the call itself, so
    // scheduling one neither allocates nor runs std::string's general assign.
    class CallName {
    public:
        void Set(std::string_view name) {
            if (name.size() <= kShort) {
                std::memcpy(short_, name.data(), name.size());
                size_ = static_cast<uint8_t>(name.size());
                if (!long_.empty()) long_.clear();
            } else {
                long_.assign(name.data(), name.size());
                size_ = kLong;
            }
        }
        std::string_view View() const {
            return size_ == kLong ? std::string_view(long_) : std::string_view(short_, size_);
        }
        bool operator==(std::string_view other) const { return View() == other; }

    private:
        static constexpr size_t kShort = 31;
        static constexpr uint8_t kLong = 0xFF;
        char short_[kShort];
        uint8_t size_ = 0;
        std::string long_;
    };
    struct Call {
        Owner owner = nullptr;
        CallName name;
        Fn fn;
        double due = 0;
        double period = 0;
        uint64_t serial = 0;
        bool live = false;
        bool running = false;
    };
    struct Entry {
        double due;
        uint64_t serial;
        uint32_t slot;
    };
    static bool Later(const Entry& a, const Entry& b) {
        return a.due > b.due || (a.due == b.due && a.serial > b.serial);
    }
    void Push(uint32_t slot);
    void DropStale() const;  // pops cancelled calls off the top of the heap
    void Kill(uint32_t slot);
    bool Valid(const Entry& e) const { return calls_[e.slot].live && calls_[e.slot].serial == e.serial; }

    std::deque<Call> calls_;  // deque: references stay valid while calls add calls
    std::vector<uint32_t> free_;
    mutable std::vector<Entry> heap_;
    uint64_t nextSerial_ = 1;
    int live_ = 0;
};

}  // namespace ludo
