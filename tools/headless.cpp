#include "tools/headless.hpp"

namespace quorvel_lib::tools {

app::SetupHook headless_setup_hook()
{
    return [](app::AppHandle const&) -> Result<void> { return {}; };
}

} // namespace quorvel_lib::tools
