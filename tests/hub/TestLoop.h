#pragma once
// Drives the main-thread inbox the way the frame loop does, with a watchdog that fails a hung
// test instead of letting it block the suite.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/time/Inbox.h"

namespace ludo::testing {

// Drains Inbox::Main() until `done` holds; false when the watchdog (seconds) ran out first.
inline bool RunUntil(const std::function<bool()>& done, double watchdogSeconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(watchdogSeconds);
    for (;;) {
        Inbox::Main().Drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Inbox::Main().WaitFor(std::chrono::milliseconds(20));
    }
}

// Drains for a while (to show that something does NOT happen).
inline void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
}

}  // namespace ludo::testing
