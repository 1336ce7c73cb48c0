/*
 * Carries licences both ways between the page's records and the service's JSON:API documents.
 * Outgoing input passes through to_license_create_request or to_license_update_request, which
 * check the expiry text and move the rest into a request, and document() then writes the JSON.
 * Incoming documents are decoded into LicenseData, flattened by to_record and given the page's
 * form by LicenseResponse::from. Create and update share settable_members as their one list of
 * common members, both for moving and for writing them.
 */
#include "api/handlers/license/documents.hpp"

#include <fmt/core.h>

#include "api/handlers/common/attributes.hpp"
#include "api/utils.hpp"

namespace quorvel_lib::api::handlers::license {

using nlohmann::json;

namespace {

using handlers::put;

// An expiry goes out in the service's own form; a cleared one as null (the licence then
// never expires).
void put(json& attributes, char const* name, std::optional<records::DateTime> const& value)
{
    // An empty expiry writes no member at all, unlike the Tri overload, which can also write null.
    if (value)
        attributes[name] = format_expiry(*value);
}

void put(json& attributes, char const* name, records::Tri<records::DateTime> const& value)
{
    // Three states are kept apart: a value is written as text, a null as JSON null, and an absent
    // one leaves the attribute out of the document.
    if (value.has_value())
        attributes[name] = format_expiry(value.value);
    else if (value.is_null())
        attributes[name] = nullptr;
}

// The members that a licence create and an update both carry, from the page's record to the
// service's document unchanged, each under its attribute name there: `visit(name, member of
// each object given)`. The expiry is apart, as the page's text is checked first.
template<class Visit, class... Objects>
void settable_members(Visit&& visit, Objects&... objects)
{
    // Each pack expands to one argument per object, so the visitor gets (name, value) when writing
    // one request and (name, from, to) when moving between two. A member listed here must
    // therefore exist under the same name in both dtos and both requests.
    visit("name", objects.name...);
    visit("maxMachines", objects.max_machines...);
    visit("maxProcesses", objects.max_processes...);
    visit("maxUsers", objects.max_users...);
    visit("maxCores", objects.max_cores...);
    visit("maxUses", objects.max_uses...);
    visit("protected", objects.is_protected...);
    visit("suspended", objects.suspended...);
    visit("permissions", objects.permissions...);
    visit("metadata", objects.metadata...);
}

// Moves out of the first object into the second, so the dto has to be passed before the request
// and its members are spent afterwards.
auto const carry_over = [](char const*, auto& from, auto& to) { to = std::move(from); };

// nlohmann takes a brace list of pairs that each start with a string as an object, so ("users",
// "u1") gives {"data": {"type": "users", "id": "u1"}}.
json relationship(char const* type, std::string const& id) { return { { "data", { { "type", type }, { "id", id } } } }; }

// Tells only which of the three states a member is in, so that describe() never shows the value
// itself.
template<class T>
char const* presence(records::Tri<T> const& v) { return v.has_value() ? "Some(Some(..))" : v.is_null() ? "Some(None)" : "None"; }

}

std::string format_expiry(records::DateTime instant)
{
    // For example "2025-12-31T23:59:59+00:00" loses its last six characters and goes out as
    // "2025-12-31T23:59:59Z".
    std::string text = records::format_rfc3339(instant);
    // format_rfc3339 ends in "+00:00", the form of response records.
    text.resize(text.size() - 6);
    return text + "Z";
}

json ServiceLicenseCreateRequest::document() const
{
    json attributes = json::object();
    put(attributes, "key", key);
    put(attributes, "expiry", expiry);
    // The lambda is generic so that overload resolution picks the put that fits each member's own
    // type.
    settable_members([&](char const* name, auto const& value) { put(attributes, name, value); }, *this);
    json relationships = { { "policy", relationship("policies", policy_id) } };
    // Owner and group are written only when given, while the policy relationship is part of every
    // create.
    if (owner_id)
        relationships["owner"] = relationship("users", *owner_id);
    if (group_id)
        relationships["group"] = relationship("groups", *group_id);
    return { { "data", { { "type", "licenses" }, { "attributes", std::move(attributes) }, { "relationships", std::move(relationships) } } } };
}

json ServiceLicenseUpdateRequest::document() const
{
    // Starting from json::object() keeps attributes an empty object when no member is set; a
    // default json would be null. No relationships are written, so policy, owner and group cannot
    // be changed through this document.
    json attributes = json::object();
    put(attributes, "expiry", expiry);
    settable_members([&](char const* name, auto const& value) { put(attributes, name, value); }, *this);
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
    // Parsed first, so that a bad expiry returns before anything has been moved out of the dto.
    auto expiry = TRY(parse_datetime(dto.expiry));
    ServiceLicenseCreateRequest request;
    request.policy_id = std::move(dto.policy);
    request.key = std::move(dto.key);
    request.expiry = expiry;
    settable_members(carry_over, dto, request);
    request.owner_id = std::move(dto.owner);
    request.group_id = std::move(dto.group);
    return request;
}

Result<ServiceLicenseUpdateRequest, RpcError> to_license_update_request(UpdateLicenseRequestDto&& dto)
{
    ServiceLicenseUpdateRequest request;
    // Text is parsed, or refused as a bad request, and null is passed on as null. An absent expiry
    // takes neither branch, and request.expiry stays as constructed.
    if (dto.expiry.has_value()) {
        auto expiry = records::parse_rfc3339(dto.expiry.value);
        if (!expiry)
            return fail(RpcError::bad_request("Invalid expiry date format. Use RFC3339 format (e.g., '2025-12-31T23:59:59Z')"));
        request.expiry = records::Tri<records::DateTime>::of(*expiry);
    } else if (dto.expiry.is_null()) {
        request.expiry = records::Tri<records::DateTime>::null();
    }
    settable_members(carry_over, dto, request);
    return request;
}

// The licence as the page sees it.
LicenseResponse LicenseResponse::from(LicenseRecord&& r)
{
    // The values are matched by position, so swapping two of the same type would still compile and
    // put each under the other's name.
    return LicenseResponse {
        std::move(r.id),
        std::move(r.key),
        std::move(r.name),
        r.expiry ? std::optional<std::string>(records::format_rfc3339(*r.expiry)) : std::nullopt,
        std::move(r.status),
        r.uses,
        r.max_machines,
        r.max_cores,
        r.max_uses,
        r.max_processes,
        r.max_users,
        r.is_protected,
        r.suspended,
        std::move(r.permissions),
        std::move(r.policy),
        std::move(r.metadata),
        std::move(r.account_id),
        std::move(r.product_id),
        std::move(r.group_id),
        std::move(r.owner_id),
    };
}

} // namespace quorvel_lib::api::handlers::license

namespace quorvel_lib::api::handlers::license::keygen_admin {

using nlohmann::json;
using Documents = client::jsonapi::Kind<LicenseDocuments>;

Result<LicenseData, std::string> decode_license(util::JsonView const& document) { return Documents::read_single(document); }

Result<std::vector<LicenseData>, std::string> decode_license_list(util::JsonView const& document) { return Documents::read_list(document); }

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
    // An empty metadata object is not carried over, so r.metadata keeps its initial state.
    if (!a.metadata.empty())
        r.metadata = std::move(a.metadata);
    // The related ids are taken by position: policy, account, product, group, owner. These indexes
    // must keep step with the order in which the document reader fills them.
    r.policy = std::move(data.related[0]);
    r.account_id = std::move(data.related[1]);
    r.product_id = std::move(data.related[2]);
    r.group_id = std::move(data.related[3]);
    r.owner_id = std::move(data.related[4]);
    return r;
}

} // namespace quorvel_lib::api::handlers::license::keygen_admin
