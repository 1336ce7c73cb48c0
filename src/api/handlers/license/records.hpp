#pragma once
// The licence as the console reads it from the service (LicenseRecord), as the page sees it
// (LicenseResponse), and the page's requests: list options, create and update.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/datetime.hpp"
#include "api/handlers/common/changes.hpp"
#include "records/record.hpp"

namespace quorvel_lib::api::handlers::license {

struct LicenseRecord {
    std::string id;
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
    std::optional<std::string> policy;
    std::optional<records::JsonObject> metadata; // never an empty object
    std::optional<std::string> account_id;
    std::optional<std::string> product_id;
    std::optional<std::string> group_id;
    std::optional<std::string> owner_id;
};

struct LicenseResponse {
    std::string id;
    std::optional<std::string> key;
    std::optional<std::string> name;
    std::optional<std::string> expiry; // RFC 3339 in UTC, "+00:00"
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
    std::optional<std::string> policy;
    std::optional<records::JsonObject> metadata;
    std::optional<std::string> account_id;
    std::optional<std::string> product_id;
    std::optional<std::string> group_id;
    std::optional<std::string> owner_id;

    static LicenseResponse from(LicenseRecord&&);
};

struct LicenseListOptions {
    std::optional<std::int32_t> limit;
    std::optional<std::int32_t> page_number;
    std::optional<std::int32_t> page_size;
    std::optional<std::string> page_cursor;
    std::optional<std::string> status;
    std::optional<std::string> product;
    std::optional<std::string> policy;
    std::optional<std::string> owner;
    std::optional<std::string> user;
};

struct CreateLicenseRequestDto {
    std::string policy;
    std::optional<std::string> owner;
    std::optional<std::string> group;
    std::optional<std::string> name;
    std::optional<std::string> key;
    std::optional<std::string> expiry;
    std::optional<std::int32_t> max_machines;
    std::optional<std::int32_t> max_cores;
    std::optional<std::int32_t> max_uses;
    std::optional<std::int32_t> max_processes;
    std::optional<std::int32_t> max_users;
    std::optional<bool> is_protected;
    std::optional<bool> suspended;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
};

// Every member is tri-state, so an edit sends only what the user changed: absent leaves the
// attribute as it is, null clears it (a limit is removed, the name, expiry, permissions or
// metadata emptied; a null flag, which has nothing to clear to, is refused), a value sets it.
// In the array form a null leaves the member as absence does.
struct UpdateLicenseRequestDto {
    records::Tri<std::string> name;
    records::Tri<std::string> expiry;
    records::Tri<std::int32_t> max_machines;
    records::Tri<std::int32_t> max_cores;
    records::Tri<std::int32_t> max_uses;
    records::Tri<std::int32_t> max_processes;
    records::Tri<std::int32_t> max_users;
    records::Tri<bool> is_protected;
    records::Tri<bool> suspended;
    records::Tri<std::vector<std::string>> permissions;
    records::Tri<records::JsonObject> metadata;
};

} // namespace quorvel_lib::api::handlers::license

// `protected` is a C++ keyword, so those records are described by hand.
template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::license::LicenseResponse> {
    using T = quorvel_lib::api::handlers::license::LicenseResponse;
    static constexpr std::string_view name = "LicenseResponse";
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("key", &T::key), member("name", &T::name),
        member("expiry", &T::expiry), member("status", &T::status), member("uses", &T::uses), member("max_machines", &T::max_machines),
        member("max_cores", &T::max_cores), member("max_uses", &T::max_uses), member("max_processes", &T::max_processes),
        member("max_users", &T::max_users), member("protected", &T::is_protected), member("suspended", &T::suspended),
        member("permissions", &T::permissions), member("policy", &T::policy), member("metadata", &T::metadata),
        member("account_id", &T::account_id), member("product_id", &T::product_id), member("group_id", &T::group_id),
        member("owner_id", &T::owner_id));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::license::CreateLicenseRequestDto> {
    using T = quorvel_lib::api::handlers::license::CreateLicenseRequestDto;
    static constexpr std::string_view name = "CreateLicenseRequestDto";
    static constexpr auto members = std::make_tuple(member("policy", &T::policy), member("owner", &T::owner), member("group", &T::group),
        member("name", &T::name), member("key", &T::key), member("expiry", &T::expiry), member("max_machines", &T::max_machines),
        member("max_cores", &T::max_cores), member("max_uses", &T::max_uses), member("max_processes", &T::max_processes),
        member("max_users", &T::max_users), member("protected", &T::is_protected), member("suspended", &T::suspended),
        member("permissions", &T::permissions), member("metadata", &T::metadata));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::license::UpdateLicenseRequestDto> {
    using T = quorvel_lib::api::handlers::license::UpdateLicenseRequestDto;
    static constexpr std::string_view name = "UpdateLicenseRequestDto";
    static constexpr auto members = std::make_tuple(member("name", &T::name), member("expiry", &T::expiry),
        member("max_machines", &T::max_machines), member("max_cores", &T::max_cores), member("max_uses", &T::max_uses),
        member("max_processes", &T::max_processes), member("max_users", &T::max_users), member("protected", &T::is_protected),
        member("suspended", &T::suspended), member("permissions", &T::permissions), member("metadata", &T::metadata));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::license::LicenseListOptions> {
    using T = quorvel_lib::api::handlers::license::LicenseListOptions;
    static constexpr std::string_view name = "LicenseListOptions";
    static constexpr auto members = std::make_tuple(member("limit", &T::limit), member("page_number", &T::page_number),
        member("page_size", &T::page_size), added_member("page_cursor", &T::page_cursor), member("status", &T::status),
        member("product", &T::product),
        member("policy", &T::policy), member("owner", &T::owner), member("user", &T::user));
};

// The service takes null as "none" for the name, the expiry (never expires), each limit (the
// policy's applies) and, in their empty forms, the permissions and metadata; the two flags have
// no empty state.
template<>
struct quorvel_lib::api::handlers::Clearable<quorvel_lib::api::handlers::license::UpdateLicenseRequestDto> {
    static constexpr std::array<std::string_view, 9> members { "name", "expiry", "max_machines", "max_cores", "max_uses", "max_processes", "max_users", "permissions", "metadata" };
};
