#pragma once
// The records that the policy procedures exchange with the page. `protected` is a keyword,
// so that member is `protected_` in code and "protected" in JSON.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "api/handlers/common/changes.hpp"
#include "records/record.hpp"
#include "records/text_writer.hpp"

namespace quorvel_lib::api::handlers::policy {

// A 64-bit integer that the page reads as a plain number (durations in seconds): the
// service's value is carried whole, never narrowed.
struct WideInteger {
    std::int64_t value = 0;
    bool operator==(WideInteger const&) const = default;
};

// Strategies carry their display names; a service text no table knows is carried unchanged.
struct PolicyResponse {
    std::string id;
    std::string name;
    std::optional<WideInteger> duration;
    bool strict = false;
    bool floating = false;
    bool require_heartbeat = false;
    std::optional<WideInteger> heartbeat_duration;
    std::optional<std::string> heartbeat_cull_strategy;
    std::optional<std::string> heartbeat_resurrection_strategy;
    std::optional<std::string> heartbeat_basis;
    std::optional<std::string> machine_uniqueness_strategy;
    std::optional<std::string> component_uniqueness_strategy;
    std::optional<std::string> machine_matching_strategy;
    std::optional<std::string> component_matching_strategy;
    std::string expiration_strategy;
    std::optional<std::string> expiration_basis;
    std::optional<std::string> renewal_basis;
    std::string authentication_strategy;
    std::string machine_leasing_strategy;
    std::string process_leasing_strategy;
    std::string overage_strategy;
    std::string transfer_strategy;
    std::optional<std::int32_t> max_machines;
    std::optional<std::int32_t> max_processes;
    std::optional<std::int32_t> max_cores;
    std::optional<std::int32_t> max_uses;
    bool encrypted = false;
    bool protected_ = false;
    bool require_check_in = false;
    std::optional<std::string> check_in_interval;
    std::optional<std::int32_t> check_in_interval_count;
    bool use_pool = false;
    std::optional<std::int32_t> max_licenses;
    std::optional<std::int32_t> max_users;
    std::optional<records::JsonObject> metadata;
    std::string created;
    std::string updated;
    std::optional<std::string> product_id;
};

// Texts are held as sent; strategy texts are matched only when the request is built.
struct CreatePolicyRequestDto {
    std::string name;
    std::optional<std::int32_t> duration;
    std::optional<bool> strict;
    std::optional<bool> floating;
    std::optional<bool> require_heartbeat;
    std::optional<std::int32_t> heartbeat_duration;
    std::optional<std::string> heartbeat_cull_strategy;
    std::optional<std::string> heartbeat_resurrection_strategy;
    std::optional<std::string> heartbeat_basis;
    std::optional<std::string> machine_uniqueness_strategy;
    std::optional<std::string> component_uniqueness_strategy;
    std::optional<std::string> machine_matching_strategy;
    std::optional<std::string> component_matching_strategy;
    std::optional<std::string> expiration_strategy;
    std::optional<std::string> expiration_basis;
    std::optional<std::string> renewal_basis;
    std::optional<std::string> authentication_strategy;
    std::optional<std::string> machine_leasing_strategy;
    std::optional<std::string> process_leasing_strategy;
    std::optional<std::string> overage_strategy;
    std::optional<std::string> transfer_strategy;
    std::optional<std::int32_t> max_machines;
    std::optional<std::int32_t> max_processes;
    std::optional<std::int32_t> max_cores;
    std::optional<std::int32_t> max_uses;
    std::optional<bool> encrypted;
    std::optional<bool> protected_;
    std::optional<bool> require_check_in;
    std::optional<std::string> check_in_interval;
    std::optional<std::int32_t> check_in_interval_count;
    std::optional<bool> use_pool;
    std::optional<std::int32_t> max_licenses;
    std::optional<std::int32_t> max_users;
    std::optional<records::JsonObject> metadata;
    std::string product_id;
};

// Every member is tri-state, so that a member left out is told from one given: absent leaves
// the attribute as it is. Null removes a limit or a duration and empties the metadata; the name,
// the flags, the strategies and the other texts cannot be cleared, and a null one is refused.
// In the array form a null leaves the member as absence does.
struct UpdatePolicyRequestDto {
    records::Tri<std::string> name;
    records::Tri<std::int32_t> duration;
    records::Tri<bool> strict;
    records::Tri<bool> floating;
    records::Tri<bool> require_heartbeat;
    records::Tri<std::int32_t> heartbeat_duration;
    records::Tri<std::string> heartbeat_cull_strategy;
    records::Tri<std::string> heartbeat_resurrection_strategy;
    records::Tri<std::string> heartbeat_basis;
    records::Tri<std::string> machine_uniqueness_strategy;
    records::Tri<std::string> component_uniqueness_strategy;
    records::Tri<std::string> machine_matching_strategy;
    records::Tri<std::string> component_matching_strategy;
    records::Tri<std::string> expiration_strategy;
    records::Tri<std::string> expiration_basis;
    records::Tri<std::string> renewal_basis;
    records::Tri<std::string> authentication_strategy;
    records::Tri<std::string> machine_leasing_strategy;
    records::Tri<std::string> process_leasing_strategy;
    records::Tri<std::string> overage_strategy;
    records::Tri<std::string> transfer_strategy;
    records::Tri<std::int32_t> max_machines;
    records::Tri<std::int32_t> max_processes;
    records::Tri<std::int32_t> max_cores;
    records::Tri<std::int32_t> max_uses;
    records::Tri<bool> protected_;
    records::Tri<bool> require_check_in;
    records::Tri<std::string> check_in_interval;
    records::Tri<std::int32_t> check_in_interval_count;
    records::Tri<std::int32_t> max_users;
    records::Tri<records::JsonObject> metadata;
};

struct ListPoliciesRequestDto {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> page_size;
    std::optional<std::uint32_t> page_number;
    std::optional<std::string> page_cursor;
    std::optional<std::string> product_id;
};

} // namespace quorvel_lib::api::handlers::policy

namespace quorvel_lib::records {

template<>
struct Codec<api::handlers::policy::WideInteger> {
    static bool read(Json const& j, api::handlers::policy::WideInteger& out, ReadError& err)
    {
        return Codec<std::int64_t>::read(j, out.value, err);
    }
    static Json write(api::handlers::policy::WideInteger const& v) { return v.value; }
    static std::string ts(TypeRegistry&) { return "number"; }
};

template<>
struct TextWriter<api::handlers::policy::WideInteger> {
    static bool append(api::handlers::policy::WideInteger const& v, std::string& out) { return TextWriter<std::int64_t>::append(v.value, out); }
};

template<>
struct Describe<api::handlers::policy::PolicyResponse> {
    using T = api::handlers::policy::PolicyResponse;
    static constexpr std::string_view name = "PolicyResponse";
    static constexpr auto members = std::make_tuple(
        member("id", &T::id),
        member("name", &T::name),
        member("duration", &T::duration),
        member("strict", &T::strict),
        member("floating", &T::floating),
        member("require_heartbeat", &T::require_heartbeat),
        member("heartbeat_duration", &T::heartbeat_duration),
        member("heartbeat_cull_strategy", &T::heartbeat_cull_strategy),
        member("heartbeat_resurrection_strategy", &T::heartbeat_resurrection_strategy),
        member("heartbeat_basis", &T::heartbeat_basis),
        member("machine_uniqueness_strategy", &T::machine_uniqueness_strategy),
        member("component_uniqueness_strategy", &T::component_uniqueness_strategy),
        member("machine_matching_strategy", &T::machine_matching_strategy),
        member("component_matching_strategy", &T::component_matching_strategy),
        member("expiration_strategy", &T::expiration_strategy),
        member("expiration_basis", &T::expiration_basis),
        member("renewal_basis", &T::renewal_basis),
        member("authentication_strategy", &T::authentication_strategy),
        member("machine_leasing_strategy", &T::machine_leasing_strategy),
        member("process_leasing_strategy", &T::process_leasing_strategy),
        member("overage_strategy", &T::overage_strategy),
        member("transfer_strategy", &T::transfer_strategy),
        member("max_machines", &T::max_machines),
        member("max_processes", &T::max_processes),
        member("max_cores", &T::max_cores),
        member("max_uses", &T::max_uses),
        member("encrypted", &T::encrypted),
        member("protected", &T::protected_),
        member("require_check_in", &T::require_check_in),
        member("check_in_interval", &T::check_in_interval),
        member("check_in_interval_count", &T::check_in_interval_count),
        member("use_pool", &T::use_pool),
        member("max_licenses", &T::max_licenses),
        member("max_users", &T::max_users),
        member("metadata", &T::metadata),
        member("created", &T::created),
        member("updated", &T::updated),
        member("product_id", &T::product_id));
};

template<>
struct Describe<api::handlers::policy::CreatePolicyRequestDto> {
    using T = api::handlers::policy::CreatePolicyRequestDto;
    static constexpr std::string_view name = "CreatePolicyRequestDto";
    static constexpr auto members = std::make_tuple(
        member("name", &T::name),
        member("duration", &T::duration),
        member("strict", &T::strict),
        member("floating", &T::floating),
        member("require_heartbeat", &T::require_heartbeat),
        member("heartbeat_duration", &T::heartbeat_duration),
        member("heartbeat_cull_strategy", &T::heartbeat_cull_strategy),
        member("heartbeat_resurrection_strategy", &T::heartbeat_resurrection_strategy),
        member("heartbeat_basis", &T::heartbeat_basis),
        member("machine_uniqueness_strategy", &T::machine_uniqueness_strategy),
        member("component_uniqueness_strategy", &T::component_uniqueness_strategy),
        member("machine_matching_strategy", &T::machine_matching_strategy),
        member("component_matching_strategy", &T::component_matching_strategy),
        member("expiration_strategy", &T::expiration_strategy),
        member("expiration_basis", &T::expiration_basis),
        member("renewal_basis", &T::renewal_basis),
        member("authentication_strategy", &T::authentication_strategy),
        member("machine_leasing_strategy", &T::machine_leasing_strategy),
        member("process_leasing_strategy", &T::process_leasing_strategy),
        member("overage_strategy", &T::overage_strategy),
        member("transfer_strategy", &T::transfer_strategy),
        member("max_machines", &T::max_machines),
        member("max_processes", &T::max_processes),
        member("max_cores", &T::max_cores),
        member("max_uses", &T::max_uses),
        member("encrypted", &T::encrypted),
        member("protected", &T::protected_),
        member("require_check_in", &T::require_check_in),
        member("check_in_interval", &T::check_in_interval),
        member("check_in_interval_count", &T::check_in_interval_count),
        member("use_pool", &T::use_pool),
        member("max_licenses", &T::max_licenses),
        member("max_users", &T::max_users),
        member("metadata", &T::metadata),
        member("product_id", &T::product_id));
};

template<>
struct Describe<api::handlers::policy::UpdatePolicyRequestDto> {
    using T = api::handlers::policy::UpdatePolicyRequestDto;
    static constexpr std::string_view name = "UpdatePolicyRequestDto";
    static constexpr auto members = std::make_tuple(
        member("name", &T::name),
        member("duration", &T::duration),
        member("strict", &T::strict),
        member("floating", &T::floating),
        member("require_heartbeat", &T::require_heartbeat),
        member("heartbeat_duration", &T::heartbeat_duration),
        member("heartbeat_cull_strategy", &T::heartbeat_cull_strategy),
        member("heartbeat_resurrection_strategy", &T::heartbeat_resurrection_strategy),
        member("heartbeat_basis", &T::heartbeat_basis),
        member("machine_uniqueness_strategy", &T::machine_uniqueness_strategy),
        member("component_uniqueness_strategy", &T::component_uniqueness_strategy),
        member("machine_matching_strategy", &T::machine_matching_strategy),
        member("component_matching_strategy", &T::component_matching_strategy),
        member("expiration_strategy", &T::expiration_strategy),
        member("expiration_basis", &T::expiration_basis),
        member("renewal_basis", &T::renewal_basis),
        member("authentication_strategy", &T::authentication_strategy),
        member("machine_leasing_strategy", &T::machine_leasing_strategy),
        member("process_leasing_strategy", &T::process_leasing_strategy),
        member("overage_strategy", &T::overage_strategy),
        member("transfer_strategy", &T::transfer_strategy),
        member("max_machines", &T::max_machines),
        member("max_processes", &T::max_processes),
        member("max_cores", &T::max_cores),
        member("max_uses", &T::max_uses),
        member("protected", &T::protected_),
        member("require_check_in", &T::require_check_in),
        member("check_in_interval", &T::check_in_interval),
        member("check_in_interval_count", &T::check_in_interval_count),
        member("max_users", &T::max_users),
        member("metadata", &T::metadata));
};

template<>
struct Describe<api::handlers::policy::ListPoliciesRequestDto> {
    using T = api::handlers::policy::ListPoliciesRequestDto;
    static constexpr std::string_view name = "ListPoliciesRequestDto";
    static constexpr auto members = std::make_tuple(
        member("limit", &T::limit),
        member("page_size", &T::page_size),
        member("page_number", &T::page_number),
        added_member("page_cursor", &T::page_cursor),
        member("product_id", &T::product_id));
};

} // namespace quorvel_lib::records

// A duration, a limit and the metadata may be removed; the name, the flags, the strategies and
// the other texts always hold a value.
template<>
struct quorvel_lib::api::handlers::Clearable<quorvel_lib::api::handlers::policy::UpdatePolicyRequestDto> {
    static constexpr std::array<std::string_view, 9> members { "duration", "heartbeat_duration", "max_machines", "max_processes", "max_cores", "max_uses", "check_in_interval_count", "max_users", "metadata" };
};
