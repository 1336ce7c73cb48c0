// quorvel-e2e-host: the console's page in an ordinary browser, for the browser journeys.
//
//   quorvel-e2e-host [--data-dir DIR] [--machine-id TEXT] [--public-api-url URL] [--port N]
//
// Serves the embedded page on http://127.0.0.1:PORT/ (the address is the one line written to
// standard output) and carries the page's host commands to the real core: the event bus and
// RPC bridge, the logger and the services. Analytics, crash reports and the window-show call
// are recorded and readable at /__e2e/log. Without --data-dir the data lives in a temporary
// directory removed at exit. Stops on SIGINT, SIGTERM or when standard input is closed.

#include <fmt/core.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "api/mod.hpp"
#include "api/rpc_transport.hpp"
#include "app/app.hpp"
#include "build_config.hpp"
#include "context/assets.hpp"
#include "plugins/logger.hpp"
#include "tools/e2e_host/http_host.hpp"
#include "tools/e2e_host/recorder.hpp"
#include "tools/environment_options.hpp"
#include "tools/headless.hpp"

using namespace quorvel_lib;
namespace fs = std::filesystem;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quorvel-e2e-host [--data-dir DIR] [--machine-id TEXT] [--public-api-url URL] [--port N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    platform::RuntimeEnvironment env;
    env.public_api_url = build_config::public_api_url;
    env.machine_id = "quorvel-e2e-machine";
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (quorvel_tools::read_environment_option(arg, value, env))
            continue;
        if (arg == "--port") {
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (*end || n < 0 || n > 65535)
                return usage();
            port = static_cast<int>(n);
        } else
            return usage();
    }
    fs::path temporary;
    if (env.data_dir.empty()) {
        temporary = quorvel_tools::make_temporary_directory("quorvel-e2e-host");
        if (temporary.empty())
            return 1;
        env.data_dir = temporary;
    }
    env.log_dir = env.data_dir / "logs";
    auto remove_temporary = [&] {
        std::error_code ignored;
        if (!temporary.empty())
            fs::remove_all(temporary, ignored);
    };

    // The address owns standard output; anything else the core prints goes to standard error.
    FILE* address_out = fdopen(::dup(STDOUT_FILENO), "w");
    if (!address_out || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;

    // Every thread started from here on leaves these to the sigwait below.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    auto recorder = std::make_shared<e2e::Recorder>();
    app::ApplicationBuilder builder;
    builder.plugin(e2e::create_recording_plugin(recorder));
    builder.plugin(plugins::logger::create_plugin_with({ .console = stderr }));
    builder.plugin(api::create_rpc_plugin());
    builder.setup(tools::headless_setup_hook());

    auto app = builder.build(env);
    if (!app) {
        std::fprintf(stderr, "quorvel-e2e-host: %s\n", app.error().full().c_str());
        remove_temporary();
        return 1;
    }
    std::vector<std::string> page_scripts;
    for (auto const& plugin : builder.plugins())
        for (auto const& script : plugin.page_scripts)
            page_scripts.push_back(script);
    e2e::HttpHost host(*app, context::embedded_assets(), std::move(page_scripts), recorder);
    if (auto r = builder.run_setup(*app); !r) {
        std::fprintf(stderr, "quorvel-e2e-host: %s\n", r.error().message().c_str());
        remove_temporary();
        return 1;
    }
    auto bound = host.start(port);
    if (!bound) {
        std::fprintf(stderr, "quorvel-e2e-host: %s\n", bound.error().message().c_str());
        remove_temporary();
        return 1;
    }
    std::fprintf(address_out, "%s/\n", host.origin().c_str());
    std::fflush(address_out);

    // The test driver holds standard input open for as long as it wants the host.
    std::thread([] {
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        ::kill(::getpid(), SIGTERM);
    }).detach();
    int received = 0;
    sigwait(&stop_signals, &received);

    host.stop();
    if (auto in_flight = app->try_state<api::rpc_transport::InFlight>())
        in_flight->wait_idle();
    remove_temporary();
    std::fflush(stdout);
    std::_Exit(0);
}
