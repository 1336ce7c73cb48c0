#pragma once
// The start-up of the console: the plugin chain, the application context, the set-up hook and
// the event loop.

#include <functional>
#include <optional>
#include <vector>

#include "app/app.hpp"
#include "context/application_context.hpp"
#include "platform/environment.hpp"
#include "shell/shell.hpp"
#include "util/result.hpp"

namespace quorvel_lib {

// Reads the platform and the build into the environment, then runs the console. Returns only
// when the event loop ends; a fatal start-up failure ends the process.
void run();

// The plugins that come from elsewhere; absent ones are left out of the chain.
struct ChainPlugins {
    std::optional<app::Plugin> crash_reporting;
    std::optional<app::Plugin> analytics;
    std::optional<app::Plugin> updater;
};

// Crash reporting, analytics, logging, opener, updater, dialogs, the RPC bridge: in this order.
std::vector<app::Plugin> plugin_chain(ChainPlugins);

using InitializeServices = std::function<Result<void>(app::AppHandle const&)>;
using SpawnUpdate = std::function<void(app::AppHandle)>;

// Registers the services; on success starts the update task without waiting for it.
app::SetupHook setup_hook(InitializeServices, SpawnUpdate);

// Builds the context on a thread of its own with an 8 MiB stack; none when building failed.
std::optional<context::ApplicationContext> build_context_on_thread();

// The exit status: 0 after the event loop ended, 101 when the context could not be built,
// 1 when the shell could not run or the set-up hook failed.
int run_with(platform::RuntimeEnvironment, std::vector<app::Plugin>, app::SetupHook, shell::RunHooks = {});

} // namespace quorvel_lib
