#include "util/task_runtime.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "util/spin.hpp"

namespace quorvel_lib {

namespace {

constexpr auto idle_lifetime = std::chrono::seconds(20);

struct Pool {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<TaskRuntime::Task> tasks;
    size_t idle = 0;
    std::atomic<size_t> queued { 0 };
    std::atomic<int> spinning { 0 };

    void worker()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            // One worker spins at a time; the rest sleep, so a large idle pool costs nothing.
            if (tasks.empty()) {
                if (spinning.fetch_add(1) == 0) {
                    lock.unlock();
                    spin_until([&] { return queued.load(std::memory_order_acquire) != 0; });
                    lock.lock();
                }
                spinning.fetch_sub(1);
            }
            bool got = ready.wait_for(lock, idle_lifetime, [&] { return !tasks.empty(); });
            --idle;
            if (!got)
                return;
            auto task = std::move(tasks.front());
            tasks.pop_front();
            queued.store(tasks.size(), std::memory_order_release);
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }
};

Pool& pool()
{
    // Never destroyed: detached workers may still hold it while the process exits.
    static Pool* instance = new Pool;
    return *instance;
}

}

void TaskRuntime::spawn(Task task)
{
    auto& p = pool();
    bool start_worker;
    {
        std::lock_guard lock(p.mutex);
        p.tasks.push_back(std::move(task));
        p.queued.store(p.tasks.size(), std::memory_order_release);
        // Each idle worker takes one queued task; start a worker for every task beyond them.
        start_worker = p.tasks.size() > p.idle;
    }
    if (start_worker)
        std::thread([&p] { p.worker(); }).detach();
    else
        p.ready.notify_one();
}

} // namespace quorvel_lib
