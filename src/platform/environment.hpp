#pragma once
// Everything the program takes from its platform and its build, read once at start-up.
// Tests and tools build their own (temporary directories, a fixed machine id, loopback
// stand-ins for the remote services).

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel_lib::platform {

struct RuntimeEnvironment {
    std::filesystem::path data_dir;       // per-user application data
    std::filesystem::path log_dir;        // per-user application logs
    std::optional<std::string> machine_id;
    std::string machine_id_error;         // why machine_id is missing
    std::string public_api_url;           // the service's public address
    std::string sentry_dsn;
    std::string mixpanel_token;
    std::string mixpanel_endpoint;
    std::string update_endpoint;          // template with {{target}}, {{arch}}, {{current_version}}
    std::string update_pubkey;            // Base64 of the minisign public-key file
    std::filesystem::path executable_path;
};

// Reads the platform (per-user directories, machine id, the executable's path) and the
// build-time settings. Nothing fails here: what is missing stays empty, with its reason where
// a later step reports it (machine_id_error).
RuntimeEnvironment read_platform_environment();

} // namespace quorvel_lib::platform
