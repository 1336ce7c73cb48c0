#pragma once
// An unbounded first-in first-out queue: producers never wait; the consumer waits for the
// next item and learns when the queue is closed and drained.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "util/spin.hpp"

namespace quorvel_lib {

template<class T>
class UnboundedQueue {
public:
    // False when the queue is closed: the item was not taken.
    bool push(T item)
    {
        {
            std::lock_guard lock(mutex_);
            if (closed_)
                return false;
            items_.push_back(std::move(item));
            size_.store(items_.size(), std::memory_order_release);
        }
        ready_.notify_one();
        return true;
    }

    // Waits for the next item; nullopt once closed and empty.
    std::optional<T> pop()
    {
        spin_until([&] { return size_.load(std::memory_order_acquire) != 0 || closed_flag_.load(std::memory_order_acquire); });
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (items_.empty())
            return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        size_.store(items_.size(), std::memory_order_release);
        return item;
    }

    void close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            closed_flag_.store(true, std::memory_order_release);
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
    std::atomic<std::size_t> size_ { 0 };
    std::atomic<bool> closed_flag_ { false };
};

} // namespace quorvel_lib
