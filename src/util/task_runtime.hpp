#pragma once
// Runs detached tasks concurrently with no cap: an idle worker takes the next task, and when
// none is idle a new worker is started, so a slow task never delays a fast one. Workers that
// stay idle for a while end by themselves.

#include <functional>

namespace quorvel_lib {

class TaskRuntime {
public:
    using Task = std::function<void()>;
    static void spawn(Task);
};

} // namespace quorvel_lib
