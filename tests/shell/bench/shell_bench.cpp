// quorvel_shell_bench: the median round trip of an RPC call from the page through the real
// shell and transport to the native core and back. Run under a display (tests/shell/bench.sh
// starts it under Xvfb); prints one line of figures.

#include <cstdio>
#include <string>

#include <glib.h>

#include "api/mod.hpp"
#include "context/application_context.hpp"
#include "shell/shell.hpp"

namespace quorvel_lib::context {
EmbeddedAssetSet const& bench_assets();
}

using namespace quorvel_lib;

int main()
{
    auto ctx = context::build_application_context();
    ctx.assets = &context::bench_assets();
    app::ApplicationBuilder builder;
    builder.plugin(api::create_rpc_plugin());
    platform::RuntimeEnvironment env;
    env.data_dir = g_get_tmp_dir();
    int status = 1;
    shell::RunHooks hooks;
    hooks.on_built = [&status](app::AppHandle const& app) {
        app.bus().listen("bench:result", [&status](std::string_view payload) {
            std::printf("rpc round trip page -> core -> page: %.*s\n", static_cast<int>(payload.size()), payload.data());
            status = 0;
            shell::quit();
        });
        g_timeout_add_seconds(60, [](gpointer) -> gboolean {
            std::fprintf(stderr, "quorvel_shell_bench: no result within 60 s\n");
            shell::quit();
            return G_SOURCE_REMOVE;
        }, nullptr);
    };
    if (auto r = shell::run(ctx, builder, env, hooks); !r) {
        std::fprintf(stderr, "quorvel_shell_bench: %s\n", r.error().message().c_str());
        return 1;
    }
    std::fflush(stdout);
    std::_Exit(status);
}
