#pragma once
// An unbounded first-in first-out queue: producers never wait; the consumer waits for the
// next item and learns when the queue is closed and drained.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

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
        }
        ready_.notify_one();
        return true;
    }

    // Waits for the next item; nullopt once closed and empty.
    std::optional<T> pop()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (items_.empty())
            return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    void close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

} // namespace quorvel_lib
