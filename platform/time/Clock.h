#pragma once
// Clock: where the frame loop reads the time. RealClock follows the machine's steady clock;
// VirtualClock moves only when told to, so tests and simulations never sleep.
#include <chrono>

namespace ludo {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; never goes backwards.
    virtual double Now() const = 0;
    virtual bool IsVirtual() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    bool IsVirtual() const override { return false; }

private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
public:
    double Now() const override { return now_; }
    bool IsVirtual() const override { return true; }
    // Moves the clock forward by `seconds` (negative values are ignored).
    void AdvanceBy(double seconds) {
        if (seconds > 0) now_ += seconds;
    }
    // Sets the clock to `seconds` when that is not in the past.
    void AdvanceTo(double seconds) {
        if (seconds > now_) now_ = seconds;
    }

private:
    double now_ = 0;
};

}  // namespace ludo
