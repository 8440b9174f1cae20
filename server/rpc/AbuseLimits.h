#pragma once
// AbuseLimits: counters in fixed time windows that keep one number, one connection or one source
// address from taking more than its share of what costs the server or a user something (messages
// sent, key derivations, code guesses, sign-ups).
//
// A limit names a count per window; a key is a kind and a subject ("otp-sent/source/127.0.0.1").
// TakeAll checks every asked limit first and counts in all of them only when every one has room,
// so a refusal by one counter costs the others nothing; it stops at the first full one, so ask the
// sender's own limits (connection, source) before those of what it names (a number). IsSpent/Add serve failure counters:
// refuse while spent, count when a try fails.
//
// Memory: at most `maxKeys` counters; finished windows are pruned when the table fills, and past
// that a new key is refused (the limits of overall traffic still apply), never grown without end.
// Threading: every method is safe from any thread (one mutex, held only for the table work).
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json/Json.h"

namespace ludo::server {

// At most Count events in any window of WindowSeconds (fixed windows from the first event).
// Count 0 switches the limit off.
struct RateLimit {
    int Count = 0;
    int WindowSeconds = 3600;
};
LUDO_RECORD(RateLimit, Count, WindowSeconds)

class AbuseLimits {
public:
    struct Ask {
        std::string key;
        RateLimit limit;
    };

    explicit AbuseLimits(size_t maxKeys = 200000) : maxKeys_(maxKeys) {}

    // True, and counted in each, when every limit has room; false and nothing counted otherwise.
    // Asks whose key is empty (an unknown source) or whose limit is off are skipped.
    bool TakeAll(const std::vector<Ask>& asks, std::int64_t now);
    // True when the key's window is full.
    bool IsSpent(const Ask& ask, std::int64_t now);
    // Counts one event (a failure) without checking.
    void Add(const Ask& ask, std::int64_t now);

    size_t KeyCount() const;

    // One key derivation for an anonymous request at a time, so that a flood of them holds at
    // most one worker: try_lock it, and answer "busy" when another is running.
    std::mutex& DerivationSlot() { return derivation_; }

private:
    struct Window {
        std::int64_t start = 0;
        std::int64_t end = 0;
        int count = 0;
    };
    Window* Find(const Ask& ask, std::int64_t now, bool create);
    void Prune(std::int64_t now);

    mutable std::mutex mutex_;
    std::mutex derivation_;
    std::unordered_map<std::string, Window> windows_;
    const size_t maxKeys_;
};

// "kind/subject", or empty when the subject is unknown (so that limit is skipped).
std::string LimitKey(std::string_view kind, std::string_view subject);

}  // namespace ludo::server
