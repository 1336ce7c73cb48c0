#include "api/handlers/license/requests.hpp"

#include <fmt/core.h>

#include "api/utils.hpp"

namespace quorvel_lib::api::handlers::license {

using nlohmann::json;

namespace {

template<class T>
void put(json& attributes, char const* name, std::optional<T> const& value)
{
    if (value)
        attributes[name] = *value;
}

void put(json& attributes, char const* name, std::optional<records::DateTime> const& value)
{
    if (value)
        attributes[name] = format_expiry(*value);
}

void put(json& attributes, char const* name, std::optional<records::JsonObject> const& value)
{
    if (value)
        attributes[name] = value->value;
}

void put(json& attributes, char const* name, records::Tri<std::int32_t> const& value)
{
    if (value.has_value())
        attributes[name] = value.value;
    else if (value.is_null())
        attributes[name] = nullptr;
}

json relationship(char const* type, std::string const& id) { return { { "data", { { "type", type }, { "id", id } } } }; }

template<class T>
char const* presence(std::optional<T> const& v) { return v ? "Some(..)" : "None"; }
char const* presence(records::Tri<std::int32_t> const& v) { return v.has_value() ? "Some(Some(..))" : v.is_null() ? "Some(None)" : "None"; }

}

std::string format_expiry(records::DateTime instant)
{
    std::string text = records::format_rfc3339(instant);
    // format_rfc3339 ends in "+00:00", the form of response records.
    text.resize(text.size() - 6);
    return text + "Z";
}

json ServiceLicenseCreateRequest::document() const
{
    json attributes = json::object();
    put(attributes, "name", name);
    put(attributes, "key", key);
    put(attributes, "expiry", expiry);
    put(attributes, "maxMachines", max_machines);
    put(attributes, "maxProcesses", max_processes);
    put(attributes, "maxUsers", max_users);
    put(attributes, "maxCores", max_cores);
    put(attributes, "maxUses", max_uses);
    put(attributes, "protected", is_protected);
    put(attributes, "suspended", suspended);
    put(attributes, "permissions", permissions);
    put(attributes, "metadata", metadata);
    json relationships = { { "policy", relationship("policies", policy_id) } };
    if (owner_id)
        relationships["owner"] = relationship("users", *owner_id);
    if (group_id)
        relationships["group"] = relationship("groups", *group_id);
    return { { "data", { { "type", "licenses" }, { "attributes", std::move(attributes) }, { "relationships", std::move(relationships) } } } };
}

json ServiceLicenseUpdateRequest::document() const
{
    json attributes = json::object();
    put(attributes, "name", name);
    put(attributes, "expiry", expiry);
    put(attributes, "maxMachines", max_machines);
    put(attributes, "maxProcesses", max_processes);
    put(attributes, "maxUsers", max_users);
    put(attributes, "maxCores", max_cores);
    put(attributes, "maxUses", max_uses);
    put(attributes, "protected", is_protected);
    put(attributes, "suspended", suspended);
    put(attributes, "permissions", permissions);
    put(attributes, "metadata", metadata);
    return { { "data", { { "type", "licenses" }, { "attributes", std::move(attributes) } } } };
}

std::string ServiceLicenseUpdateRequest::describe() const
{
    return fmt::format("ServiceLicenseUpdateRequest {{ name: {}, expiry: {}, max_machines: {}, max_processes: {}, max_users: {}, "
                       "max_cores: {}, max_uses: {}, protected: {}, suspended: {}, permissions: {}, metadata: {} }}",
        presence(name), presence(expiry), presence(max_machines), presence(max_processes), presence(max_users), presence(max_cores),
        presence(max_uses), presence(is_protected), presence(suspended), presence(permissions), presence(metadata));
}

Result<ServiceLicenseCreateRequest, RpcError> to_license_create_request(CreateLicenseRequestDto&& dto)
{
    auto expiry = TRY(parse_datetime(dto.expiry));
    ServiceLicenseCreateRequest request;
    request.policy_id = std::move(dto.policy);
    request.name = std::move(dto.name);
    request.key = std::move(dto.key);
    request.expiry = expiry;
    request.max_machines = dto.max_machines;
    request.max_cores = dto.max_cores;
    request.max_uses = dto.max_uses;
    request.max_processes = dto.max_processes;
    request.max_users = dto.max_users;
    request.is_protected = dto.is_protected;
    request.suspended = dto.suspended;
    request.permissions = std::move(dto.permissions);
    request.metadata = std::move(dto.metadata);
    request.owner_id = std::move(dto.owner);
    request.group_id = std::move(dto.group);
    return request;
}

} // namespace quorvel_lib::api::handlers::license
