#include "api/handlers/policy_document.hpp"

#include "api/handlers/policy_values.hpp"
#include "api/handlers/product_resource_reader.hpp"

namespace quorvel_lib::api::handlers::policy {

Result<ServicePolicy, ServiceError> read_service_policy(nlohmann::json const& resource)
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

} // namespace quorvel_lib::api::handlers::policy
