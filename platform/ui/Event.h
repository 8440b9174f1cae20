#pragma once
// Event<Args...>: a list of listeners called in the order they were added.
// Listeners are removed by the id AddListener returned, or all at once. Emission walks a copy of
// the list, and a listener removed during an emission is not called afterwards in it, so a
// listener may remove itself or others (or add new ones, which run from the next emission).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ludo {

using ListenerId = uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    // Listeners are run-time subscriptions of their subscriber: a copied event starts empty.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    ListenerId AddListener(Fn fn) {
        auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(fn), true});
        entries_.push_back(entry);
        return entry->id;
    }
    // Removes one listener; unknown ids are ignored.
    void RemoveListener(ListenerId id) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i]->id == id) {
                entries_[i]->live = false;
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    int ListenerCount() const { return static_cast<int>(entries_.size()); }
    bool HasListeners() const { return !entries_.empty(); }

    // Calls every listener. Warning: a listener may destroy the object that owns this event;
    // Invoke itself touches no member after the copy is made.
    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto copy = entries_;
        for (auto& e : copy)
            if (e->live) e->fn(args...);
    }

private:
    struct Entry {
        ListenerId id;
        Fn fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId nextId_ = 1;
};

}  // namespace ludo
