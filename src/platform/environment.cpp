/*
 * Gathers platform lookups and build constants into one value that later start-up steps read
 * instead of asking the system again.
 */
#include "platform/environment.hpp"

#include "build_config.hpp"
#include "platform/dirs.hpp"
#include "platform/machine_id.hpp"

namespace quorvel_lib::platform {

RuntimeEnvironment read_platform_environment()
{
    RuntimeEnvironment env;
    env.data_dir = user_data_dir();
    env.log_dir = user_log_dir();
    // Exactly one of machine_id and machine_id_error is assigned.
    if (auto id = read_machine_id())
        env.machine_id = std::move(id.value());
    else
        env.machine_id_error = id.error().message();
    env.public_api_url = build_config::public_api_url;
    env.sentry_dsn = build_config::sentry_dsn;
    env.mixpanel_token = build_config::mixpanel_token;
    env.mixpanel_endpoint = build_config::mixpanel_endpoint;
    env.update_endpoint = build_config::update_endpoint;
    env.update_pubkey = build_config::update_pubkey;
    std::error_code ec;
    // The error_code overload yields an empty path on failure instead of throwing.
    env.executable_path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return env;
}

} // namespace quorvel_lib::platform
