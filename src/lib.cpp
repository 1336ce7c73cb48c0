/*
 * Start-up runs as a straight line from run(): the environment is read, crash reporting starts,
 * the plugins are collected, and run_with builds the context and enters the shell. The set-up hook
 * is only composed here; the shell gets it through the builder. Failures come back as values, and
 * run() turns a nonzero status into the process's exit code.
 */
#include "lib.hpp"

#include <fmt/core.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "api/mod.hpp"
#include "build_config.hpp"
#include "crash/init.hpp"
#include "platform/environment.hpp"
#include "plugins/logger.hpp"
#include "plugins/mixpanel.hpp"
#include "plugins/sentry.hpp"
#include "services/factory.hpp"
#include "services/startup_update.hpp"
#include "shell/dialog.hpp"
#include "shell/fatal_error.hpp"
#include "shell/opener.hpp"
#include "shell/shell.hpp"
#include "store/encrypted_store.hpp"
#include "util/log.hpp"

namespace quorvel_lib {

namespace {

// Given explicitly, the size does not depend on the process's stack limit.
constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

} // namespace

// With no optional piece present the chain still holds four plugins: logger, opener, dialog and
// RPC bridge; with all three it holds seven.
std::vector<app::Plugin> plugin_chain(ChainPlugins pieces)
{
    std::vector<app::Plugin> chain;
    if (pieces.crash_reporting)
        chain.push_back(std::move(*pieces.crash_reporting));
    if (pieces.analytics)
        chain.push_back(std::move(*pieces.analytics));
    chain.push_back(plugins::logger::create_plugin());
    chain.push_back(shell::opener::create_plugin());
    if (pieces.updater)
        chain.push_back(std::move(*pieces.updater));
    // No key-value store plugin: nothing uses it and the page has no grant to it.
    chain.push_back(shell::dialog::create_plugin());
    chain.push_back(api::create_rpc_plugin());
    return chain;
}

// Either callable may be empty, and its step is then skipped.
app::SetupHook setup_hook(InitializeServices initialize, SpawnUpdate spawn_update)
{
    return [initialize = std::move(initialize), spawn_update = std::move(spawn_update)](app::AppHandle const& app) -> Result<void> {
        if (initialize) {
            // Returning here keeps the update task from starting when the services did not come
            // up.
            if (auto r = initialize(app); !r) {
                log::error("quorvel_lib", "Failed to initialize services: {}", r.error().message());
                return r;
            }
        }
        // Detached: a slow or failing update check never delays or stops start-up.
        if (spawn_update)
            spawn_update(app);
        return {};
    };
}

std::optional<context::ApplicationContext> build_context_on_thread()
{
    struct Job {
        std::optional<context::ApplicationContext> result;
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, context_stack_size);
    pthread_t thread;
    // The unary plus turns the captureless lambda into the plain function pointer pthread_create
    // takes, so the job travels through the void pointer.
    auto body = +[](void* data) -> void* {
        pthread_setname_np(pthread_self(), "app-context");
        // An exception leaving a thread's start function would terminate the process; caught here,
        // it leaves the result empty.
        try {
            static_cast<Job*>(data)->result = context::build_application_context();
        } catch (...) {
            // Exhausted memory while building: reported by the caller.
        }
        return nullptr;
    };
    int started = pthread_create(&thread, &attr, body, &job);
    // The attributes matter only to pthread_create, so they are released on both paths, before its
    // outcome is examined.
    pthread_attr_destroy(&attr);
    if (started != 0)
        return std::nullopt;
    // The job lives on this function's stack: the join keeps it alive for the thread and makes its
    // result visible here.
    pthread_join(thread, nullptr);
    return std::move(job.result);
}

int run_with(platform::RuntimeEnvironment env, std::vector<app::Plugin> plugins, app::SetupHook hook, shell::RunHooks hooks)
{
    app::ApplicationBuilder builder;
    for (auto& p : plugins)
        builder.plugin(std::move(p));
    builder.setup(std::move(hook));

    auto ctx = build_context_on_thread();
    if (!ctx) {
        std::fputs("quorvel: building the application context failed\n", stderr);
        return 101;
    }
    // Taken before env is moved into the shell, because the error path below still needs the path.
    auto settings_file = env.data_dir / store::settings_file_name;
    if (auto r = shell::run(*ctx, builder, std::move(env), std::move(hooks)); !r) {
        std::fprintf(stderr, "quorvel: error while running the application: %s\n", r.error().message().c_str());
        shell::show_fatal_error(r.error().full(), settings_file);
        return 1;
    }
    return 0;
}

void run()
{
    auto env = platform::read_platform_environment();
    // Crash reporting comes first, before any thread exists: its reporter child is forked here.
    auto crash_guard = crash::initialize(env);

    ChainPlugins pieces;
    pieces.crash_reporting = plugins::sentry::create_plugin(crash_guard.client());
    pieces.analytics = plugins::mixpanel::create_plugin();
    // The self-updater has no host commands and no page script: the page is granted none, and
    // the start-up task reads its configuration from the environment.
    pieces.updater = app::Plugin { "updater", nullptr };
    auto hook = setup_hook(services::factory::initialize_services, services::updater::spawn_startup_update);
    int status = run_with(std::move(env), plugin_chain(std::move(pieces)), std::move(hook));
    // std::exit does not destroy local objects, so the guard is released explicitly before it can
    // be reached.
    crash_guard.release();
    if (status != 0)
        std::exit(status);
}

} // namespace quorvel_lib
