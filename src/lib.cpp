#include "lib.hpp"

#include <fmt/core.h>
#include <glib.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "api/mod.hpp"
#include "build_config.hpp"
#include "plugins/logger.hpp"
#include "shell/dialog.hpp"
#include "shell/opener.hpp"
#include "shell/shell.hpp"
#include "util/log.hpp"

namespace quorvel_lib {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// Until the platform layer lands: GLib's per-user data directory and the systemd machine id.
platform::RuntimeEnvironment read_environment()
{
    platform::RuntimeEnvironment env;
    env.data_dir = std::filesystem::path(g_get_user_data_dir()) / "studio.halvenby.quorvel";
    env.log_dir = env.data_dir / "logs";
    for (char const* file : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
        std::ifstream in(file);
        std::string id;
        if (std::getline(in, id) && !id.empty()) {
            env.machine_id = id;
            break;
        }
    }
    if (!env.machine_id)
        env.machine_id_error = "no machine identifier in /etc/machine-id";
    env.public_api_url = build_config::public_api_url;
    env.sentry_dsn = build_config::sentry_dsn;
    env.mixpanel_token = build_config::mixpanel_token;
    env.mixpanel_endpoint = build_config::mixpanel_endpoint;
    env.update_endpoint = build_config::update_endpoint;
    env.update_pubkey = build_config::update_pubkey;
    std::error_code ec;
    env.executable_path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return env;
}

} // namespace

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

app::SetupHook setup_hook(InitializeServices initialize, SpawnUpdate spawn_update)
{
    return [initialize = std::move(initialize), spawn_update = std::move(spawn_update)](app::AppHandle const& app) -> Result<void> {
        if (initialize) {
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
    auto body = +[](void* data) -> void* {
        pthread_setname_np(pthread_self(), "app-context");
        try {
            static_cast<Job*>(data)->result = context::build_application_context();
        } catch (...) {
            // Exhausted memory while building: reported by the caller.
        }
        return nullptr;
    };
    int started = pthread_create(&thread, &attr, body, &job);
    pthread_attr_destroy(&attr);
    if (started != 0)
        return std::nullopt;
    pthread_join(thread, nullptr);
    return std::move(job.result);
}

int run_with(platform::RuntimeEnvironment env, std::vector<app::Plugin> plugins, app::SetupHook hook)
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
    if (auto r = shell::run(*ctx, builder, std::move(env)); !r) {
        std::fprintf(stderr, "quorvel: error while running the application: %s\n", r.error().message().c_str());
        return 1;
    }
    return 0;
}

void run()
{
    // Crash reporting starts here, before anything else (its client and plugin come with the
    // crash-reporting module).
    auto env = read_environment();
    ChainPlugins pieces;
    // pieces.crash_reporting, pieces.analytics and pieces.updater: the crash-reporting,
    // analytics and self-update plugins join the chain here.
    auto hook = setup_hook(
        // services::factory::initialize_services registers the four services here.
        [](app::AppHandle const&) -> Result<void> { return {}; },
        // services::spawn_startup_update starts the one-shot update task here.
        [](app::AppHandle) { });
    int status = run_with(std::move(env), plugin_chain(std::move(pieces)), std::move(hook));
    if (status != 0)
        std::exit(status);
    // The crash reporter's handle is released and its client closed here.
}

} // namespace quorvel_lib
