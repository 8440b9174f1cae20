/*
 * Keeps one counter per key in a map. TakeAll, IsSpent and Add take the lock and reach their
 * counter through Find, which opens, renews or looks up a window and calls Prune only when a new
 * key meets a full table. Find and Prune therefore expect the mutex to be held.
 */
#include "server/rpc/AbuseLimits.h"

namespace ludo::server {

namespace {

bool Active(const AbuseLimits::Ask& ask) { return !ask.key.empty() && ask.limit.Count > 0 && ask.limit.WindowSeconds > 0; }

}  // namespace

std::string LimitKey(std::string_view kind, std::string_view subject) {
    if (subject.empty()) return {};
    std::string key(kind);
    key += '/';
    key += subject;
    return key;
}

AbuseLimits::Window* AbuseLimits::Find(const Ask& ask, std::int64_t now, bool create) {
    auto it = windows_.find(ask.key);
    if (it != windows_.end()) {
        // With a 60 second window opened at 100, an event at 159 still counts in it and one at 160
        // opens a new one. A clock set back before 100 also starts afresh, so a key isn't held
        // until a distant end.
        if (now >= it->second.end || now < it->second.start) it->second = {now, now + ask.limit.WindowSeconds, 0};
        return &it->second;
    }
    if (!create) return nullptr;
    if (windows_.size() >= maxKeys_) Prune(now);
    if (windows_.size() >= maxKeys_) return nullptr;
    return &windows_.emplace(ask.key, Window{now, now + ask.limit.WindowSeconds, 0}).first->second;
}

void AbuseLimits::Prune(std::int64_t now) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (now >= it->second.end) it = windows_.erase(it);
        else ++it;
    }
}

bool AbuseLimits::TakeAll(const std::vector<Ask>& asks, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // These pointers survive later inserts, as a rehash doesn't move map elements, and Prune
    // spares them because Find has just ensured that their windows are current.
    std::vector<Window*> found;
    found.reserve(asks.size());
    for (const auto& ask : asks) {
        if (!Active(ask)) {
            found.push_back(nullptr);
            continue;
        }
        Window* w = Find(ask, now, true);
        if (!w || w->count >= ask.limit.Count) return false;  // a full table refuses new keys
        found.push_back(w);
    }
    for (Window* w : found)
        if (w) ++w->count;
    return true;
}

bool AbuseLimits::IsSpent(const Ask& ask, std::int64_t now) {
    if (!Active(ask)) return false;
    std::lock_guard lock(mutex_);
    Window* w = Find(ask, now, false);
    return w && w->count >= ask.limit.Count;
}

void AbuseLimits::Add(const Ask& ask, std::int64_t now) {
    if (!Active(ask)) return;
    std::lock_guard lock(mutex_);
    if (Window* w = Find(ask, now, true)) ++w->count;
}

size_t AbuseLimits::KeyCount() const {
    std::lock_guard lock(mutex_);
    return windows_.size();
}

}  // namespace ludo::server
