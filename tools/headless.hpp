#pragma once
// The set-up hook of the headless tools: the same service registration as the console,
// without the window and without the start-up update task.

#include "app/app.hpp"

namespace quorvel_lib::tools {

app::SetupHook headless_setup_hook();

} // namespace quorvel_lib::tools
