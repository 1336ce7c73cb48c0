#pragma once
// The process-wide configuration of every call to the licensing service. It is replaced whole
// (never edited member by member) whenever the active account changes; every service call
// takes a copy at its start and keeps it to its end.

#include <cstdint>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client {

inline constexpr char const* api_version = "1.7";
inline constexpr char const* api_prefix = "v1";
inline constexpr char const* console_user_agent = "Quorvel/1.0.0";

struct ServiceClientConfig {
    std::string api_url;
    std::string api_version = client::api_version;
    std::string api_prefix = client::api_prefix;
    std::string account;
    std::optional<std::string> environment;
    std::optional<std::string> user_agent;
    std::string product;
    std::string package;
    std::optional<std::string> license_key;
    std::optional<std::string> public_key;
    std::optional<std::string> platform;
    std::optional<std::int64_t> max_clock_drift = 5;
    std::optional<bool> verify_keygen_signature = true;
    std::optional<std::string> token;

    // The defaults, whose api_url is the service's public address.
    static ServiceClientConfig defaults();

    // Every member by name and value; the token shows only whether one is present.
    std::string render_masked() const;
};

// The service's public address: a build-time setting that the runtime environment may point
// elsewhere (tests use a loopback stand-in). Set once at start-up, before any request.
void set_public_api_url(std::string url);
std::string public_api_url();

Result<void, api::ServiceError> set_client_config(ServiceClientConfig config);
Result<ServiceClientConfig, api::ServiceError> get_client_config();

} // namespace quorvel_lib::client
