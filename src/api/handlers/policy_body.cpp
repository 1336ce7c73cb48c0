#include "api/handlers/policy_body.hpp"

#include "api/handlers/policy_values.hpp"

namespace quorvel_lib::api::handlers::policy {

namespace {

using Json = nlohmann::json;

template<class T>
void put(Json& attributes, char const* name, std::optional<T> const& value)
{
    if (value)
        attributes[name] = *value;
}

void put(Json& attributes, char const* name, std::optional<records::JsonObject> const& value)
{
    if (value)
        attributes[name] = value->value;
}

// A null number removes the service's limit; an absent one leaves it.
void put(Json& attributes, char const* name, records::Tri<std::int32_t> const& value)
{
    if (value.has_value())
        attributes[name] = value.value;
    else if (value.is_null())
        attributes[name] = nullptr;
}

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
    put(a, "strict", r.strict);
    put(a, "floating", r.floating);
    put(a, "requireHeartbeat", r.require_heartbeat);
    put(a, "heartbeatDuration", r.heartbeat_duration);
    put(a, "heartbeatCullStrategy", r.heartbeat_cull_strategy);
    put(a, "heartbeatResurrectionStrategy", r.heartbeat_resurrection_strategy);
    put(a, "heartbeatBasis", r.heartbeat_basis);
    put_strategy(a, "machineUniquenessStrategy", r.machine_uniqueness_strategy, parse_uniqueness_strategy);
    put_strategy(a, "componentUniquenessStrategy", r.component_uniqueness_strategy, parse_uniqueness_strategy);
    put_strategy(a, "machineMatchingStrategy", r.machine_matching_strategy, parse_matching_strategy);
    put_strategy(a, "componentMatchingStrategy", r.component_matching_strategy, parse_matching_strategy);
    put_strategy(a, "expirationStrategy", r.expiration_strategy, parse_expiration_strategy);
    put(a, "expirationBasis", r.expiration_basis);
    put(a, "renewalBasis", r.renewal_basis);
    put_strategy(a, "authenticationStrategy", r.authentication_strategy, parse_authentication_strategy);
    put_strategy(a, "machineLeasingStrategy", r.machine_leasing_strategy, parse_leasing_strategy);
    put_strategy(a, "processLeasingStrategy", r.process_leasing_strategy, parse_leasing_strategy);
    put_strategy(a, "overageStrategy", r.overage_strategy, parse_overage_strategy);
    put_strategy(a, "transferStrategy", r.transfer_strategy, parse_transfer_strategy);
    put(a, "maxMachines", r.max_machines);
    put(a, "maxProcesses", r.max_processes);
    put(a, "maxCores", r.max_cores);
    put(a, "maxUses", r.max_uses);
    put(a, "protected", r.protected_);
    put(a, "requireCheckIn", r.require_check_in);
    put(a, "checkInInterval", r.check_in_interval);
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
    put(a, "name", r.name);
    put_shared(a, r);
    return { { "data", { { "type", "policies" }, { "attributes", std::move(a) } } } };
}

} // namespace quorvel_lib::api::handlers::policy
