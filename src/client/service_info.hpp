#pragma once
// The service-information request: GET "ping" by the request conventions, without
// "Keygen-Version". Statuses 400 to 599 are failures; anything else is an answer.

#include <map>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "client/config.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client {

struct ServiceInfo {
    std::optional<std::string> timestamp;    // "date", else "x-timestamp"
    std::optional<std::string> api_version;  // "keygen-version", else "x-api-version", else "api-version"
    std::string message;                     // the body as text, white space trimmed
    std::map<std::string, std::string> headers; // lower-case names; values of visible ASCII and tabs only
};

Result<ServiceInfo, api::ServiceError> request_service_info(ServiceClientConfig const&);

} // namespace quorvel_lib::client
