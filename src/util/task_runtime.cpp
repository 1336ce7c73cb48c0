#include "util/task_runtime.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvel_lib {

namespace {

constexpr auto idle_lifetime = std::chrono::seconds(20);

struct Pool {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<TaskRuntime::Task> tasks;
    size_t idle = 0;

    void worker()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            bool got = ready.wait_for(lock, idle_lifetime, [&] { return !tasks.empty(); });
            --idle;
            if (!got)
                return;
            auto task = std::move(tasks.front());
            tasks.pop_front();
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
        // Each idle worker takes one queued task; start a worker for every task beyond them.
        start_worker = p.tasks.size() > p.idle;
    }
    if (start_worker)
        std::thread([&p] { p.worker(); }).detach();
    else
        p.ready.notify_one();
}

} // namespace quorvel_lib
