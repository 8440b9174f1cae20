/*
 * Stores calls in reusable slots and orders them through a heap of due time, serial and slot.
 * Cancelling leaves the heap entry behind; it is skipped later because its slot is dead or, once
 * reused, carries another serial. RunDue compares serials with the counter at its start to hold
 * back calls added during the pass.
 */
#include "platform/time/Scheduler.h"

#include <algorithm>
#include <cassert>

namespace ludo {

Scheduler::Fn& Scheduler::Add(Owner owner, std::string_view name, double due, double period) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(calls_.size());
        calls_.emplace_back();
    }
    Call& c = calls_[slot];
    c.owner = owner;
    c.name.Set(name);
    c.due = due;
    c.period = period;
    c.live = true;
    c.running = false;
    ++live_;
    Push(slot);
    return c.fn;
}

void Scheduler::Push(uint32_t slot) {
    Call& c = calls_[slot];
    // A fresh serial makes an older heap entry for this slot fail Valid. It also breaks ties:
    // calls due at the same time run in the order they were pushed.
    c.serial = nextSerial_++;
    heap_.push_back({c.due, c.serial, slot});
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void Scheduler::Kill(uint32_t slot) {
    Call& c = calls_[slot];
    if (!c.live) return;
    c.live = false;
    --live_;
    // A running call's function is still on the stack; RunDue frees it after it returns.
    if (!c.running) {
        c.fn = nullptr;
        free_.push_back(slot);
    }
}

void Scheduler::Cancel(Owner owner, std::string_view name) {
    for (uint32_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].live && calls_[i].owner == owner && calls_[i].name == name) Kill(i);
}

void Scheduler::Cancel(Owner owner) {
    if (live_ == 0) return;
    for (uint32_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].live && calls_[i].owner == owner) Kill(i);
}

bool Scheduler::IsPending(Owner owner, std::string_view name) const {
    for (const Call& c : calls_)
        if (c.live && c.owner == owner && c.name == name) return true;
    return false;
}

bool Scheduler::IsPending(Owner owner) const {
    if (live_ == 0) return false;
    for (const Call& c : calls_)
        if (c.live && c.owner == owner) return true;
    return false;
}

void Scheduler::DropStale() const {
    while (!heap_.empty() && !Valid(heap_.front())) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        heap_.pop_back();
    }
}

void Scheduler::RunDue(double now) {
    const uint64_t limit = nextSerial_;  // calls added from here on wait for the next pass
    std::vector<Entry> later;
    while (!heap_.empty() && heap_.front().due <= now + kTimeEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Entry e = heap_.back();
        heap_.pop_back();
        if (!Valid(e)) continue;
        if (e.serial >= limit) {
            // Pushed straight back, it could reach the front again and keep this loop from ending,
            // so it waits outside the heap.
            later.push_back(e);
            continue;
        }
        Call& c = calls_[e.slot];
        const bool repeating = c.period > 0;
        if (repeating) {
            // Counted from the planned time, not from now, so the rhythm does not drift: with due
            // 1.0 and period 0.5, a pass at 1.7 fires once and leaves 1.5 for the next pass.
            c.due += c.period;
            Push(e.slot);  // new serial >= limit: a second firing waits for the next frame
        } else {
            c.live = false;  // reads as not invoking inside its own function
            --live_;
        }
        c.running = true;
        c.fn();
        Call& after = calls_[e.slot];
        after.running = false;
        // Dead as a one-shot or cancelled while running. Freeing the slot only now keeps an Add
        // inside the function from taking it and overwriting the function being run.
        if (!after.live) {
            after.fn = nullptr;
            free_.push_back(e.slot);
        }
    }
    for (const Entry& e : later) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }
}

}  // namespace ludo
