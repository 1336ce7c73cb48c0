/*
 * Supplies a set-up hook that registers the services on the app; a failure is logged here and also
 * returned to the caller.
 */
#include "tools/headless.hpp"

#include "services/factory.hpp"
#include "util/log.hpp"

namespace quorvel_lib::tools {

app::SetupHook headless_setup_hook()
{
    return [](app::AppHandle const& app) -> Result<void> {
        if (auto r = services::factory::initialize_services(app); !r) {
            log::error("quorvel_lib", "Failed to initialize services: {}", r.error().message());
            return r;
        }
        return {};
    };
}

} // namespace quorvel_lib::tools
