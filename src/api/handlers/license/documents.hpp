#pragma once
// The service's licence documents: the resource descriptor and reading of licences, and the
// create and update requests with the JSON:API documents they send.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <array>
#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "api/handlers/license/records.hpp"
#include "client/jsonapi.hpp"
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
    records::Tri<std::string> name;
    records::Tri<records::DateTime> expiry;
    records::Tri<std::int32_t> max_machines;
    records::Tri<std::int32_t> max_processes;
    records::Tri<std::int32_t> max_users;
    records::Tri<std::int32_t> max_cores;
    records::Tri<std::int32_t> max_uses;
    records::Tri<bool> is_protected;
    records::Tri<bool> suspended;
    records::Tri<std::vector<std::string>> permissions;
    records::Tri<records::JsonObject> metadata;

    // {"data": {"type": "licenses", "attributes": {...}}}: only the members given; a cleared one
    // in the service's form of "nothing" (null, [] or {}), a cleared flag not at all.
    nlohmann::json document() const;

    // Each member by name with whether it is given, removed or absent; never its value.
    std::string describe() const;
};

// Validates the expiry (the 400 of parse_datetime) and copies the given members.
Result<ServiceLicenseCreateRequest, RpcError> to_license_create_request(CreateLicenseRequestDto&&);

// Validates the expiry (a 400 naming the expiry date) and copies the given members.
Result<ServiceLicenseUpdateRequest, RpcError> to_license_update_request(UpdateLicenseRequestDto&&);

// An instant in UTC as the service's documents take it: RFC 3339 ending in "Z".
std::string format_expiry(records::DateTime);

} // namespace quorvel_lib::api::handlers::license

namespace quorvel_lib::api::handlers::license::keygen_admin {

// --- licence documents -------------------------------------------------------------------

struct LicenseAttributes {
    std::optional<std::string> key;
    std::optional<std::string> name;
    std::optional<records::DateTime> expiry;
    std::optional<std::string> status;
    std::optional<std::int32_t> uses;
    std::optional<std::int32_t> max_machines;
    std::optional<std::int32_t> max_cores;
    std::optional<std::int32_t> max_uses;
    std::optional<std::int32_t> max_processes;
    std::optional<std::int32_t> max_users;
    std::optional<bool> is_protected;
    std::optional<bool> suspended;
    std::optional<std::vector<std::string>> permissions;
    records::JsonObject metadata;
};

struct LicenseDocuments {
    using Attributes = LicenseAttributes;
    static constexpr std::string_view envelope_struct = "LicenseResponseEnvelope";
    static constexpr std::string_view list_envelope_struct = "LicenseListEnvelope";
    static constexpr std::string_view data_struct = "LicenseData";
    static constexpr std::string_view attributes_struct = "LicenseAttributes";
    static constexpr std::string_view relationships_struct = "LicenseRelationships";
    static constexpr std::array<std::string_view, 5> relationships { "policy", "account", "product", "group", "owner" };
    static constexpr auto attributes = std::make_tuple(records::member("key", &LicenseAttributes::key),
        records::member("name", &LicenseAttributes::name), records::member("expiry", &LicenseAttributes::expiry),
        records::member("status", &LicenseAttributes::status), records::member("uses", &LicenseAttributes::uses),
        records::member("maxMachines", &LicenseAttributes::max_machines), records::member("maxCores", &LicenseAttributes::max_cores),
        records::member("maxUses", &LicenseAttributes::max_uses), records::member("maxProcesses", &LicenseAttributes::max_processes),
        records::member("maxUsers", &LicenseAttributes::max_users), records::member("protected", &LicenseAttributes::is_protected),
        records::member("suspended", &LicenseAttributes::suspended), records::member("permissions", &LicenseAttributes::permissions),
        records::member("metadata", &LicenseAttributes::metadata));
    // The array form may leave out only "metadata".
    static constexpr size_t attributes_min = 13;
};

using LicenseData = client::jsonapi::Resource<LicenseDocuments>;

Result<LicenseData, std::string> decode_license(util::JsonView const& document);
Result<std::vector<LicenseData>, std::string> decode_license_list(util::JsonView const& document);
LicenseRecord to_record(LicenseData&&);

} // namespace quorvel_lib::api::handlers::license::keygen_admin
