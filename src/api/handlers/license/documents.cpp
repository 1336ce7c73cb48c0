#include "api/handlers/license/documents.hpp"

#include <fmt/core.h>

#include "api/handlers/common/attributes.hpp"
#include "api/utils.hpp"

namespace quorvel_lib::api::handlers::license {

using nlohmann::json;

namespace {

using handlers::put;

// An expiry goes out in the service's own form.
void put(json& attributes, char const* name, std::optional<records::DateTime> const& value)
{
    if (value)
        attributes[name] = format_expiry(*value);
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

namespace quorvel_lib::api::handlers::license::keygen_admin {

using nlohmann::json;
using Documents = client::jsonapi::Kind<LicenseDocuments>;

Result<LicenseData, std::string> decode_license(json const& document) { return Documents::read_single(document); }

Result<std::vector<LicenseData>, std::string> decode_license_list(json const& document) { return Documents::read_list(document); }

LicenseRecord to_record(LicenseData&& data)
{
    auto& a = data.attributes;
    LicenseRecord r;
    r.id = std::move(data.id);
    r.key = std::move(a.key);
    r.name = std::move(a.name);
    r.expiry = a.expiry;
    r.status = std::move(a.status);
    r.uses = a.uses;
    r.max_machines = a.max_machines;
    r.max_cores = a.max_cores;
    r.max_uses = a.max_uses;
    r.max_processes = a.max_processes;
    r.max_users = a.max_users;
    r.is_protected = a.is_protected;
    r.suspended = a.suspended;
    r.permissions = std::move(a.permissions);
    if (!a.metadata.value.empty())
        r.metadata = std::move(a.metadata);
    r.policy = std::move(data.related[0]);
    r.account_id = std::move(data.related[1]);
    r.product_id = std::move(data.related[2]);
    r.group_id = std::move(data.related[3]);
    r.owner_id = std::move(data.related[4]);
    return r;
}

} // namespace quorvel_lib::api::handlers::license::keygen_admin
