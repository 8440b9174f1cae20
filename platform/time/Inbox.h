#pragma once
// Inbox: the one hand-over point from IO threads to the main thread.
// IO threads (hub client, HTTP client) Post() completions; the frame loop Drain()s them in order
// at the start of each frame. Thread rule: Post and Wake from any thread, Drain and WaitFor on
// the main thread only. Callbacks run on the main thread, so code above platform takes no locks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ludo {

class Inbox {
public:
    using Task = std::function<void()>;

    // The process-wide inbox that the frame loop drains.
    static Inbox& Main() {
        static Inbox inbox;
        return inbox;
    }

    void Post(Task task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            pending_.store(tasks_.size(), std::memory_order_release);
        }
        cv_.notify_one();
    }

    // Runs every task posted before the call; tasks posted while draining wait for the next drain.
    // Returns how many ran.
    int Drain() {
        // Most frames find nothing: skip the lock and the batch (a deque allocates when built).
        if (pending_.load(std::memory_order_acquire) == 0) return 0;
        std::deque<Task> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
            pending_.store(0, std::memory_order_release);
        }
        for (auto& t : batch) t();
        return static_cast<int>(batch.size());
    }

    bool Empty() const { return pending_.load(std::memory_order_acquire) == 0; }

    // Blocks until a task is posted or the timeout passes; true when tasks are waiting.
    bool WaitFor(std::chrono::duration<double> timeout) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return !tasks_.empty(); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    std::atomic<size_t> pending_{0};  // tasks_.size(), readable without the lock
};

}  // namespace ludo
