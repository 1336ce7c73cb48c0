#include "api/handlers/policy/documents.hpp"

#include "api/handlers/common/attributes.hpp"
#include "api/handlers/common/resource_reader.hpp"
#include "api/handlers/policy/strategies.hpp"

namespace quorvel_lib::api::handlers::policy {

Result<ServicePolicy, ServiceError> read_service_policy(util::JsonView const& resource)
{
    using Text = std::string;
    using Int = std::int32_t;
    ResourceReader r(resource, "policy");
    ServicePolicy sp;
    auto& p = sp.values;
    p.id = r.id();
    p.name = r.required<Text>("name");
    if (auto d = r.optional<std::int64_t>("duration"))
        p.duration = WideInteger { *d };
    p.strict = r.required<bool>("strict");
    p.floating = r.required<bool>("floating");
    p.require_heartbeat = r.required<bool>("requireHeartbeat");
    if (auto d = r.optional<std::int64_t>("heartbeatDuration"))
        p.heartbeat_duration = WideInteger { *d };
    p.heartbeat_cull_strategy = r.optional<Text>("heartbeatCullStrategy");
    p.heartbeat_resurrection_strategy = r.optional<Text>("heartbeatResurrectionStrategy");
    p.heartbeat_basis = r.optional<Text>("heartbeatBasis");
    p.machine_uniqueness_strategy = r.optional<Text>("machineUniquenessStrategy");
    p.component_uniqueness_strategy = r.optional<Text>("componentUniquenessStrategy");
    p.machine_matching_strategy = r.optional<Text>("machineMatchingStrategy");
    p.component_matching_strategy = r.optional<Text>("componentMatchingStrategy");
    p.expiration_strategy = r.required<Text>("expirationStrategy");
    p.expiration_basis = r.optional<Text>("expirationBasis");
    p.renewal_basis = r.optional<Text>("renewalBasis");
    p.authentication_strategy = r.required<Text>("authenticationStrategy");
    p.machine_leasing_strategy = r.required<Text>("machineLeasingStrategy");
    p.process_leasing_strategy = r.required<Text>("processLeasingStrategy");
    p.overage_strategy = r.required<Text>("overageStrategy");
    p.transfer_strategy = r.required<Text>("transferStrategy");
    p.max_machines = r.optional<Int>("maxMachines");
    p.max_processes = r.optional<Int>("maxProcesses");
    p.max_cores = r.optional<Int>("maxCores");
    p.max_uses = r.optional<Int>("maxUses");
    p.encrypted = r.required<bool>("encrypted");
    p.protected_ = r.required<bool>("protected");
    p.require_check_in = r.required<bool>("requireCheckIn");
    p.check_in_interval = r.optional<Text>("checkInInterval");
    p.check_in_interval_count = r.optional<Int>("checkInIntervalCount");
    p.use_pool = r.required<bool>("usePool");
    p.max_licenses = r.optional<Int>("maxLicenses");
    p.max_users = r.optional<Int>("maxUsers");
    p.metadata = r.optional<records::JsonObject>("metadata");
    p.created = r.required<Text>("created");
    p.updated = r.required<Text>("updated");
    p.product_id = r.related_id("product");
    if (auto done = r.finish(); !done)
        return std::move(done).release_error();
    return sp;
}

namespace {

template<class E>
void to_display(std::string& text) { text = display_from_service<E>(text); }

template<class E>
void to_display(std::optional<std::string>& text)
{
    if (text)
        to_display<E>(*text);
}

}

PolicyResponse to_response(ServicePolicy policy)
{
    auto out = std::move(policy.values);
    to_display<PolicyUniquenessStrategy>(out.machine_uniqueness_strategy);
    to_display<PolicyUniquenessStrategy>(out.component_uniqueness_strategy);
    to_display<PolicyMatchingStrategy>(out.machine_matching_strategy);
    to_display<PolicyMatchingStrategy>(out.component_matching_strategy);
    to_display<PolicyExpirationStrategy>(out.expiration_strategy);
    to_display<PolicyAuthenticationStrategy>(out.authentication_strategy);
    to_display<PolicyLeasingStrategy>(out.machine_leasing_strategy);
    to_display<PolicyLeasingStrategy>(out.process_leasing_strategy);
    to_display<PolicyOverageStrategy>(out.overage_strategy);
    to_display<PolicyTransferStrategy>(out.transfer_strategy);
    return out;
}

namespace {

using Json = nlohmann::json;

// An unrecognised strategy text is left out, never an error.
template<class Parse>
void put_strategy(Json& attributes, char const* name, std::optional<std::string> const& text, Parse parse)
{
    if (!text)
        return;
    if (auto value = parse(*text))
        attributes[name] = std::string(service_text(*value));
}

// The attributes that create and update share, with the same names and forms.
template<class R>
void put_shared(Json& a, R const& r)
{
    put(a, "duration", r.duration);
    put(a, "strict", given(r.strict));
    put(a, "floating", given(r.floating));
    put(a, "requireHeartbeat", given(r.require_heartbeat));
    put(a, "heartbeatDuration", r.heartbeat_duration);
    put(a, "heartbeatCullStrategy", given(r.heartbeat_cull_strategy));
    put(a, "heartbeatResurrectionStrategy", given(r.heartbeat_resurrection_strategy));
    put(a, "heartbeatBasis", given(r.heartbeat_basis));
    put_strategy(a, "machineUniquenessStrategy", given(r.machine_uniqueness_strategy), parse_uniqueness_strategy);
    put_strategy(a, "componentUniquenessStrategy", given(r.component_uniqueness_strategy), parse_uniqueness_strategy);
    put_strategy(a, "machineMatchingStrategy", given(r.machine_matching_strategy), parse_matching_strategy);
    put_strategy(a, "componentMatchingStrategy", given(r.component_matching_strategy), parse_matching_strategy);
    put_strategy(a, "expirationStrategy", given(r.expiration_strategy), parse_expiration_strategy);
    put(a, "expirationBasis", given(r.expiration_basis));
    put(a, "renewalBasis", given(r.renewal_basis));
    put_strategy(a, "authenticationStrategy", given(r.authentication_strategy), parse_authentication_strategy);
    put_strategy(a, "machineLeasingStrategy", given(r.machine_leasing_strategy), parse_leasing_strategy);
    put_strategy(a, "processLeasingStrategy", given(r.process_leasing_strategy), parse_leasing_strategy);
    put_strategy(a, "overageStrategy", given(r.overage_strategy), parse_overage_strategy);
    put_strategy(a, "transferStrategy", given(r.transfer_strategy), parse_transfer_strategy);
    put(a, "maxMachines", r.max_machines);
    put(a, "maxProcesses", r.max_processes);
    put(a, "maxCores", r.max_cores);
    put(a, "maxUses", r.max_uses);
    put(a, "protected", given(r.protected_));
    put(a, "requireCheckIn", given(r.require_check_in));
    put(a, "checkInInterval", given(r.check_in_interval));
    put(a, "checkInIntervalCount", r.check_in_interval_count);
    put(a, "maxUsers", r.max_users);
    put(a, "metadata", r.metadata);
}

}

Json create_policy_body(CreatePolicyRequestDto const& r)
{
    Json a = Json::object();
    a["name"] = r.name;
    put_shared(a, r);
    put(a, "encrypted", r.encrypted);
    put(a, "usePool", r.use_pool);
    put(a, "maxLicenses", r.max_licenses);
    Json product = { { "data", { { "type", "products" }, { "id", r.product_id } } } };
    return { { "data", { { "type", "policies" }, { "attributes", std::move(a) }, { "relationships", { { "product", std::move(product) } } } } } };
}

Json update_policy_body(UpdatePolicyRequestDto const& r)
{
    Json a = Json::object();
    put(a, "name", given(r.name));
    put_shared(a, r);
    return { { "data", { { "type", "policies" }, { "attributes", std::move(a) } } } };
}

client::QueryPairs list_query(ListPoliciesRequestDto const& input)
{
    client::QueryPairs query = paging_query(input);
    if (input.product_id)
        query.emplace_back("product", *input.product_id);
    return query;
}

} // namespace quorvel_lib::api::handlers::policy
