// The user values, the strict reading of the service's user resources, and the requests that
// the user procedures send.

#include <array>

#include <fmt/core.h>

#include "api/handlers/user.hpp"

namespace quorvel_lib::api::handlers::user {

namespace {

// Turns the service's JSON user resources into ServiceUser values and page responses, and page
// input into list query pairs and create or update bodies. Two constant tables hold the role and
// status texts, and the conversions in both directions scan them. A read passes a shape check,
// then the record reader fills a Resource, whose parts move into a ServiceUser where known texts
// become enum values; to_user_response turns those back into text. On the sending side, a role or
// status that the tables do not know is left out without an error. Nothing mutable is shared, so
// the calls need no order.
struct RoleEntry {
    ServiceUserRole role;
    std::string_view text;
};

// A new enum value needs a row here, or role_text gives an empty text for it and its name is not
// recognised on input. Texts must stay distinct, because a lookup stops at the first match.
constexpr std::array role_table {
    RoleEntry { ServiceUserRole::Admin, "admin" },
    RoleEntry { ServiceUserRole::Developer, "developer" },
    RoleEntry { ServiceUserRole::Environment, "environment" },
    RoleEntry { ServiceUserRole::Product, "product" },
    RoleEntry { ServiceUserRole::License, "license" },
    RoleEntry { ServiceUserRole::SalesAgent, "sales-agent" },
    RoleEntry { ServiceUserRole::SupportAgent, "support-agent" },
    RoleEntry { ServiceUserRole::ReadOnly, "read-only" },
    RoleEntry { ServiceUserRole::User, "user" },
};

struct StatusEntry {
    ServiceUserStatus status;
    std::string_view service;
    std::string_view page;
};

// The service column is matched when a resource is read and sent in the list query; the page
// column is matched on filter input and shown in responses. A filter "active" is thus sent as
// "ACTIVE", and "ACTIVE" in an answer reaches the page as "active".
constexpr std::array status_table {
    StatusEntry { ServiceUserStatus::Active, "ACTIVE", "active" },
    StatusEntry { ServiceUserStatus::Inactive, "INACTIVE", "inactive" },
    StatusEntry { ServiceUserStatus::Banned, "BANNED", "banned" },
};

// The attributes of a service user that the console reads; the describe-once reader gives
// the strictness: needed members present with their JSON kind, optional ones absent or null.
struct Attributes {
    std::string email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> full_name;
    // Status and role are plain text here, so an unfamiliar value does not fail the read;
    // read_service_user maps the known ones afterwards.
    std::string status;
    std::string role;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    // This and ban_reason go as far as ServiceUser; UserResponse has no member for either.
    std::optional<std::string> last_seen_at;
    std::optional<std::string> ban_reason;
    std::string created;
    std::string updated;
};

// The id stands beside the attributes in the service's JSON; read_service_user joins the two into
// one flat ServiceUser.
struct Resource {
    std::string id;
    Attributes attributes;
};

// The record reader also takes arrays in member order; a service resource is always made of
// objects, so anything else where an object belongs is a fault of the answer.
bool objects_where_expected(nlohmann::json const& resource)
{
    // The JSON library's find gives end() on a value that is not an object, so without this test
    // an array would pass below as a resource that merely lacks "attributes".
    if (!resource.is_object())
        return false;
    // A missing "attributes" passes this check and is left to the record reader, whose error
    // carries a path.
    auto attributes = resource.find("attributes");
    return attributes == resource.end() || attributes->is_object();
}

}

} // namespace quorvel_lib::api::handlers::user

// A specialization has to stand in a namespace that encloses its template, and before the first
// use that would instantiate it. That is why the user namespace closes here and opens again before
// read_service_user.
template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::Attributes> {
    using T = quorvel_lib::api::handlers::user::Attributes;
    static constexpr std::string_view name = "ServiceUserAttributes";
    // Maps the service's camelCase keys to the members: "firstName" fills first_name. The keys
    // must match the service's spelling, not the page's.
    static constexpr auto members = std::make_tuple(member("email", &T::email), member("firstName", &T::first_name),
        member("lastName", &T::last_name), member("fullName", &T::full_name), member("status", &T::status),
        member("role", &T::role), member("permissions", &T::permissions), member("metadata", &T::metadata),
        member("lastSeenAt", &T::last_seen_at), member("banReason", &T::ban_reason), member("created", &T::created),
        member("updated", &T::updated));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::Resource> {
    using T = quorvel_lib::api::handlers::user::Resource;
    static constexpr std::string_view name = "ServiceUserResource";
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("attributes", &T::attributes));
};

namespace quorvel_lib::api::handlers::user {

// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view role_text(ServiceUserRole role)
{
    for (auto const& entry : role_table)
        if (entry.role == role)
            return entry.text;
    // Each named role has a row, so this is reached only by a value outside the enum's names, such
    // as a cast integer.
    return {};
}

std::string_view status_service_text(ServiceUserStatus status)
{
    for (auto const& entry : status_table)
        if (entry.status == status)
            return entry.service;
    return {};
}

std::string_view status_page_text(ServiceUserStatus status)
{
    for (auto const& entry : status_table)
        if (entry.status == status)
            return entry.page;
    return {};
}

// Serves both the service's answers and page input, since a role has one spelling on both sides.
std::optional<ServiceUserRole> convert_to_keygen_role(std::string_view text)
{
    for (auto const& entry : role_table)
        if (entry.text == text)
            return entry.role;
    return std::nullopt;
}

// Keeps the order and the repeats of the input: "user", "owner", "user" gives User twice. The
// result is empty when no text is known.
std::vector<ServiceUserRole> filter_keygen_roles(std::vector<std::string> const& texts)
{
    std::vector<ServiceUserRole> roles;
    for (auto const& text : texts)
        if (auto role = convert_to_keygen_role(text))
            roles.push_back(*role);
    return roles;
}

// Searches the page column only, so "ACTIVE" gives none here; the service column is searched in
// read_service_user.
std::optional<ServiceUserStatus> parse_user_status(std::string_view text)
{
    for (auto const& entry : status_table)
        if (entry.page == text)
            return entry.status;
    return std::nullopt;
}

Result<ServiceUser, ServiceError> read_service_user(nlohmann::json const& resource)
{
    // With an empty path the second colon falls away, giving "invalid user resource: an object was
    // expected"; otherwise the path stands before the reason.
    auto unreadable = [](std::string const& where, std::string_view what) {
        return ServiceError::with_text(ServiceErrorKind::Json,
            fmt::format("invalid user resource: {}{}{}", where, where.empty() ? "" : ": ", what));
    };
    if (!objects_where_expected(resource))
        return fail(unreadable("", "an object was expected"));
    Resource r;
    records::ReadError err;
    if (!records::read(resource, r, &err)) {
        // Parts are joined by dots, except before the first one and before an index, which brings
        // its own bracket: "attributes", "permissions", "[0]" becomes "attributes.permissions[0]".
        std::string where;
        for (auto const& part : err.path)
            where += (where.empty() || part.starts_with("[") ? "" : ".") + part;
        return fail(unreadable(where, err.what));
    }
    auto& a = r.attributes;
    // Designated initializers must follow the declaration order of ServiceUser. Status and role
    // start out holding their string alternative, which the std::get calls below rely on.
    ServiceUser user {
        .id = std::move(r.id),
        .email = std::move(a.email),
        .first_name = std::move(a.first_name),
        .last_name = std::move(a.last_name),
        .full_name = std::move(a.full_name),
        .status = std::move(a.status),
        .role = std::move(a.role),
        .permissions = std::move(a.permissions),
        .metadata = std::move(a.metadata),
        .last_seen_at = std::move(a.last_seen_at),
        .ban_reason = std::move(a.ban_reason),
        .created = std::move(a.created),
        .updated = std::move(a.updated),
    };
    // This reference points into the variant. Assigning the enum value destroys the string, so the
    // loop must break at once; one more comparison would read a dead object.
    auto const& status = std::get<std::string>(user.status);
    for (auto const& entry : status_table)
        if (entry.service == status) {
            user.status = entry.status;
            break;
        }
    // An unknown role keeps the service's text. The conversion returns an enum value, not a view
    // of the string, so the variant can be overwritten here.
    if (auto role = convert_to_keygen_role(std::get<std::string>(user.role)))
        user.role = *role;
    return user;
}

// Takes the user by value so that its members can be moved out; the caller's own object is
// untouched unless it was moved in.
UserResponse to_user_response(ServiceUser user)
{
    // A string alternative is a status the table did not know and goes out exactly as the service
    // wrote it, while Active goes out as "active".
    auto status = std::visit([](auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            return std::move(v);
        else
            return std::string(status_page_text(v));
    }, user.status);
    auto role = std::visit([](auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            return std::move(v);
        else
            return std::string(role_text(v));
    }, user.role);
    return {
        .id = std::move(user.id),
        .email = std::move(user.email),
        .first_name = std::move(user.first_name),
        .last_name = std::move(user.last_name),
        .full_name = std::move(user.full_name),
        .status = std::move(status),
        .role = std::move(role),
        .permissions = std::move(user.permissions),
        .metadata = std::move(user.metadata),
        .created = std::move(user.created),
        .updated = std::move(user.updated),
    };
}

Result<std::vector<std::pair<std::string, std::string>>, ServiceError> list_query(ListUsersFiltersDto const& f)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (f.limit)
        pairs.emplace_back("limit", std::to_string(*f.limit));
    if (f.page_size)
        pairs.emplace_back("page[size]", std::to_string(*f.page_size));
    if (f.page_number)
        pairs.emplace_back("page[number]", std::to_string(*f.page_number));
    // A text that is not one of the page's statuses adds no pair, so the query carries no status
    // filter.
    if (f.status)
        if (auto status = parse_user_status(*f.status))
            pairs.emplace_back("status", std::string(status_service_text(*status)));
    // Tests presence, not truth: a given false is a filter of its own and is sent as "false".
    if (f.assigned)
        pairs.emplace_back("assigned", *f.assigned ? "true" : "false");
    if (f.product)
        pairs.emplace_back("product", *f.product);
    if (f.group)
        pairs.emplace_back("group", *f.group);
    // The key repeats for each known role: "admin", "owner", "user" gives two pairs, one for admin
    // and one for user.
    if (f.roles)
        for (auto role : filter_keygen_roles(*f.roles))
            pairs.emplace_back("roles[]", std::string(role_text(role)));
    // The service filters by metadata only under "metadata[key]"; a bare key would be ignored
    // by it, or would override one of the filters above.
    if (f.metadata)
        for (auto const& [key, value] : f.metadata->value.items()) {
            // Strings are taken with get because dump would add quotes. The string "5" and the
            // number 5 therefore send the same text. A null, list or object fails the whole call,
            // and the pairs gathered so far are discarded.
            std::string text;
            if (value.is_string())
                text = value.get<std::string>();
            else if (value.is_boolean())
                text = value.get<bool>() ? "true" : "false";
            else if (value.is_number())
                text = value.dump();
            else
                return fail(ServiceError::with_text(ServiceErrorKind::UrlEncoding, "unsupported value"));
            pairs.emplace_back("metadata[" + key + "]", std::move(text));
        }
    return pairs;
}

nlohmann::json create_body(CreateUserRequestDto const& input)
{
    // The nested braces matter: a list of pairs that start with a string becomes a JSON object,
    // here with the one key "email". The optional members add their keys only when set, so an
    // absent one is not sent as null.
    nlohmann::json attributes = { { "email", input.email } };
    if (input.first_name)
        attributes["firstName"] = *input.first_name;
    if (input.last_name)
        attributes["lastName"] = *input.last_name;
    if (input.role)
        if (auto role = convert_to_keygen_role(*input.role))
            attributes["role"] = role_text(*role);
    if (input.permissions)
        attributes["permissions"] = *input.permissions;
    if (input.metadata)
        attributes["metadata"] = input.metadata->value;
    return { { "data", { { "type", "users" }, { "attributes", std::move(attributes) } } } };
}

nlohmann::json update_body(std::string const& id, UpdateUserRequestDto const& input)
{
    // Starts as an explicit empty object because a default JSON value is null; an update with no
    // member set sends "attributes" as {}.
    nlohmann::json attributes = nlohmann::json::object();
    if (input.email)
        attributes["email"] = *input.email;
    if (input.first_name)
        attributes["firstName"] = *input.first_name;
    if (input.last_name)
        attributes["lastName"] = *input.last_name;
    if (input.role)
        if (auto role = convert_to_keygen_role(*input.role))
            attributes["role"] = role_text(*role);
    if (input.metadata)
        attributes["metadata"] = input.metadata->value;
    // An update document in JSON:API names its resource by type and id, so the id belongs in the
    // body too.
    return { { "data", { { "type", "users" }, { "id", id }, { "attributes", std::move(attributes) } } } };
}

} // namespace quorvel_lib::api::handlers::user
