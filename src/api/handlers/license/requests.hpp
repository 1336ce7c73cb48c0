#pragma once
// The service's licence create and update requests and the JSON:API documents they send.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "api/handlers/license/records.hpp"
#include "records/datetime.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::license {

struct ServiceLicenseCreateRequest {
    std::string policy_id;
    std::optional<std::string> name;
    std::optional<std::string> key;
    std::optional<records::DateTime> expiry;
    std::optional<std::int32_t> max_machines;
    std::optional<std::int32_t> max_processes;
    std::optional<std::int32_t> max_users;
    std::optional<std::int32_t> max_cores;
    std::optional<std::int32_t> max_uses;
    std::optional<bool> is_protected;
    std::optional<bool> suspended;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    std::optional<std::string> owner_id;
    std::optional<std::string> group_id;

    // {"data": {"type": "licenses", "attributes": {...given...}, "relationships": {...}}}
    nlohmann::json document() const;
};

struct ServiceLicenseUpdateRequest {
    std::optional<std::string> name;
    std::optional<records::DateTime> expiry;
    records::Tri<std::int32_t> max_machines;
    records::Tri<std::int32_t> max_processes;
    records::Tri<std::int32_t> max_users;
    records::Tri<std::int32_t> max_cores;
    records::Tri<std::int32_t> max_uses;
    std::optional<bool> is_protected;
    std::optional<bool> suspended;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;

    // {"data": {"type": "licenses", "attributes": {...}}}: removed limits as null.
    nlohmann::json document() const;

    // Each member by name with whether it is given, removed or absent; never its value.
    std::string describe() const;
};

// Validates the expiry (the 400 of parse_datetime) and copies the given members.
Result<ServiceLicenseCreateRequest, RpcError> to_license_create_request(CreateLicenseRequestDto&&);

// An instant in UTC as the service's documents take it: RFC 3339 ending in "Z".
std::string format_expiry(records::DateTime);

} // namespace quorvel_lib::api::handlers::license
