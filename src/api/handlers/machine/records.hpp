#pragma once
// The machine records that the page exchanges with the native side.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/error.hpp"
#include "api/handlers/machine/documents.hpp"
#include "records/datetime.hpp"
#include "api/handlers/common/changes.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::machine {

// A machine as the page sees it: its own attributes, without its relationships.
struct MachineResponse {
    std::string id;
    std::string fingerprint;
    std::optional<std::string> name;
    std::optional<std::string> platform;
    std::optional<std::string> hostname;
    std::optional<std::string> ip;
    std::optional<std::int32_t> cores;
    std::optional<records::JsonObject> metadata;
    bool require_heartbeat = false;
    std::string heartbeat_status;
    std::optional<std::int32_t> heartbeat_duration;
    records::DateTime created;
    records::DateTime updated;

    static MachineResponse from(MachineRecord&&);
};

struct MachineListFiltersDto {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> page_size;
    std::optional<std::uint32_t> page_number;
    std::optional<std::string> page_cursor;
    std::optional<std::string> license;
    std::optional<std::string> user;
    std::optional<std::string> platform;
    std::optional<std::string> name;
    std::optional<std::string> fingerprint;
    std::optional<std::string> ip;
    std::optional<std::string> hostname;
    std::optional<std::string> product;
    std::optional<std::string> owner;
    std::optional<std::string> group;
    std::optional<records::JsonObject> metadata;
};

struct CreateMachineRequestDto {
    std::string fingerprint;
    std::optional<std::string> name;
    std::optional<std::string> platform;
    std::optional<std::string> hostname;
    std::optional<std::string> ip;
    std::optional<std::int32_t> cores;
    std::optional<records::JsonObject> metadata;
    std::string license_id;
};

// Every member is tri-state: absent leaves the machine's attribute as it is, null clears it
// (the metadata to an empty object), a value sets it.
// In the array form a null leaves the member as absence does.
struct UpdateMachineRequestDto {
    records::Tri<std::string> name;
    records::Tri<std::string> platform;
    records::Tri<std::string> hostname;
    records::Tri<std::string> ip;
    records::Tri<std::int32_t> cores;
    records::Tri<records::JsonObject> metadata;
};

} // namespace quorvel_lib::api::handlers::machine

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::machine::MachineResponse> {
    using T = quorvel_lib::api::handlers::machine::MachineResponse;
    static constexpr std::string_view name = "MachineResponse";
    static constexpr auto members = std::make_tuple(
        member("id", &T::id),
        member("fingerprint", &T::fingerprint),
        member("name", &T::name),
        member("platform", &T::platform),
        member("hostname", &T::hostname),
        member("ip", &T::ip),
        member("cores", &T::cores),
        member("metadata", &T::metadata),
        member("require_heartbeat", &T::require_heartbeat),
        member("heartbeat_status", &T::heartbeat_status),
        member("heartbeat_duration", &T::heartbeat_duration),
        member("created", &T::created),
        member("updated", &T::updated));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::machine::MachineListFiltersDto> {
    using T = quorvel_lib::api::handlers::machine::MachineListFiltersDto;
    static constexpr std::string_view name = "MachineListFiltersDto";
    static constexpr auto members = std::make_tuple(
        member("limit", &T::limit),
        member("page_size", &T::page_size),
        member("page_number", &T::page_number),
        added_member("page_cursor", &T::page_cursor),
        member("license", &T::license),
        member("user", &T::user),
        member("platform", &T::platform),
        member("name", &T::name),
        member("fingerprint", &T::fingerprint),
        member("ip", &T::ip),
        member("hostname", &T::hostname),
        member("product", &T::product),
        member("owner", &T::owner),
        member("group", &T::group),
        member("metadata", &T::metadata));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::machine::CreateMachineRequestDto> {
    using T = quorvel_lib::api::handlers::machine::CreateMachineRequestDto;
    static constexpr std::string_view name = "CreateMachineRequestDto";
    static constexpr auto members = std::make_tuple(
        member("fingerprint", &T::fingerprint),
        member("name", &T::name),
        member("platform", &T::platform),
        member("hostname", &T::hostname),
        member("ip", &T::ip),
        member("cores", &T::cores),
        member("metadata", &T::metadata),
        member("license_id", &T::license_id));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::machine::UpdateMachineRequestDto> {
    using T = quorvel_lib::api::handlers::machine::UpdateMachineRequestDto;
    static constexpr std::string_view name = "UpdateMachineRequestDto";
    static constexpr auto members = std::make_tuple(
        member("name", &T::name),
        member("platform", &T::platform),
        member("hostname", &T::hostname),
        member("ip", &T::ip),
        member("cores", &T::cores),
        member("metadata", &T::metadata));
};

// Every attribute a machine update sets may be removed.
template<>
struct quorvel_lib::api::handlers::Clearable<quorvel_lib::api::handlers::machine::UpdateMachineRequestDto> {
    static constexpr std::array<std::string_view, 6> members { "name", "platform", "hostname", "ip", "cores", "metadata" };
};
