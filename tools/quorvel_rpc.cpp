// quorvel-rpc: the real core with the event bus on standard input and output, for tests.
//
//   quorvel-rpc --data-dir DIR --machine-id TEXT [--public-api-url URL]
//
// One request JSON object per line in; every answer payload as one JSON line out; log records
// on standard error. Exits once standard input is closed and every request is answered.

#include <cstdio>
#include <iostream>
#include <unistd.h>
#include <mutex>
#include <string>

#include "api/mod.hpp"
#include "api/rpc_transport.hpp"
#include "app/app.hpp"
#include "build_config.hpp"
#include "plugins/logger.hpp"
#include "tools/environment_options.hpp"
#include "tools/headless.hpp"

using namespace quorvel_lib;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quorvel-rpc --data-dir DIR --machine-id TEXT [--public-api-url URL]\n");
    return 2;
}

}

int main(int argc, char** argv)
{
    platform::RuntimeEnvironment env;
    env.public_api_url = build_config::public_api_url;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (!quorvel_tools::read_environment_option(arg, value, env))
            return usage();
    }
    if (env.data_dir.empty() || !env.machine_id)
        return usage();
    env.log_dir = env.data_dir / "logs";

    // Answers own standard output; anything else the core prints there goes to standard error.
    FILE* answers = fdopen(::dup(STDOUT_FILENO), "w");
    if (!answers || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;

    app::ApplicationBuilder builder;
    builder.plugin(plugins::logger::create_plugin_with({ .console = stderr }));
    builder.plugin(api::create_rpc_plugin());
    builder.setup(tools::headless_setup_hook());

    auto app = builder.build(env);
    if (!app) {
        std::fprintf(stderr, "quorvel-rpc: %s\n", app.error().full().c_str());
        return 1;
    }
    std::mutex out;
    app->bus().listen(std::string(api::rpc_transport::response_event), [&out, answers](std::string_view payload) {
        std::lock_guard lock(out);
        std::fwrite(payload.data(), 1, payload.size(), answers);
        std::fputc('\n', answers);
        std::fflush(answers);
    });
    if (auto r = builder.run_setup(*app); !r) {
        std::fprintf(stderr, "quorvel-rpc: %s\n", r.error().message().c_str());
        return 1;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        (void)app->bus().emit(api::rpc_transport::request_event, line);
    }
    app->try_state<api::rpc_transport::InFlight>()->wait_idle();
    std::fflush(answers);
    std::fflush(stdout);
    std::_Exit(0);
}
