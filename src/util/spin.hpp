#pragma once
// A short busy wait before blocking: a thread that is handed work again within a few tens of
// microseconds (a burst of requests) skips the wake-up latency of a condition variable.

#include <chrono>
#include <thread>

namespace quorvel_lib {

template<class Ready>
bool spin_until(Ready ready, std::chrono::microseconds budget = std::chrono::microseconds(50))
{
    auto const deadline = std::chrono::steady_clock::now() + budget;
    for (unsigned i = 0;; ++i) {
        if (ready())
            return true;
        if ((i & 63) == 63) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::yield();
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace quorvel_lib
