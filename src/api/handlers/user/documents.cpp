// The user values, the strict reading of the service's user resources, and the requests that
// the user procedures send.

#include <array>

#include <fmt/core.h>

#include "api/handlers/common/attributes.hpp"
#include "api/handlers/common/resource_documents.hpp"
#include "api/handlers/common/value_tables.hpp"
#include "api/handlers/user/documents.hpp"
#include "client/jsonapi.hpp"

namespace quorvel_lib::api::handlers::user {

namespace {

// Defines what is particular to users for the shared document reader and builds the list query and
// the create and update bodies. UserDocuments describes the resource, and Reader combines it with
// to_service_user, which moves the parsed parts into a ServiceUser and maps known role and status
// texts to enum values. The two constant tables serve the conversions in both directions, and
// role_table also decides which roles a user list may ask for. The create and update bodies share
// put_shared for the members they have in common.
struct RoleEntry {
    ServiceUserRole role;
    std::string_view text;
    // Whether a user can hold the role. The service also names the roles of its other
    // bearers (environments, products, licences), which no user has, and documents only the
    // user roles as a filter of its user list.
    bool of_users;
};

// Six of the nine roles are marked as user roles. The row order is also the order in which
// list_query sends them when it falls back to all user roles.
constexpr std::array role_table {
    RoleEntry { ServiceUserRole::Admin, "admin", true },
    RoleEntry { ServiceUserRole::Developer, "developer", true },
    RoleEntry { ServiceUserRole::Environment, "environment", false },
    RoleEntry { ServiceUserRole::Product, "product", false },
    RoleEntry { ServiceUserRole::License, "license", false },
    RoleEntry { ServiceUserRole::SalesAgent, "sales-agent", true },
    RoleEntry { ServiceUserRole::SupportAgent, "support-agent", true },
    RoleEntry { ServiceUserRole::ReadOnly, "read-only", true },
    RoleEntry { ServiceUserRole::User, "user", true },
};

// A role without a row counts as one that no user holds, so list_query would drop it.
bool of_users(ServiceUserRole role)
{
    return lookup(role_table, &RoleEntry::role, role, &RoleEntry::of_users).value_or(false);
}

struct StatusEntry {
    ServiceUserStatus status;
    std::string_view service;
    std::string_view page;
};

// The service column is matched on reading and sent in the list query; the page column is matched
// on filter input and shown in responses.
constexpr std::array status_table {
    StatusEntry { ServiceUserStatus::Active, "ACTIVE", "active" },
    StatusEntry { ServiceUserStatus::Inactive, "INACTIVE", "inactive" },
    StatusEntry { ServiceUserStatus::Banned, "BANNED", "banned" },
};

// Status and role are read as text so that an unknown value can survive; to_service_user replaces
// the known ones.
struct Attributes {
    std::string email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> full_name;
    std::string status;
    std::string role;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    std::optional<std::string> last_seen_at;
    std::optional<std::string> ban_reason;
    std::string created;
    std::string updated;
};

// The compile-time description of a user document that the shared templates take as their
// parameter. A further attribute needs a member in Attributes, an entry in the tuple below and a
// move in to_service_user.
struct UserDocuments {
    using Attributes = user::Attributes;
    static constexpr std::string_view envelope_struct = "UserEnvelope";
    static constexpr std::string_view list_envelope_struct = "UserListEnvelope";
    static constexpr std::string_view data_struct = "UserData";
    static constexpr std::string_view attributes_struct = "UserAttributes";
    static constexpr std::string_view relationships_struct = "UserRelationships";
    static constexpr std::array<std::string_view, 0> relationships {};
    // The keys are the service's camelCase names, the members the local ones: "banReason" fills
    // ban_reason.
    static constexpr auto attributes = std::make_tuple(records::member("email", &Attributes::email),
        records::member("firstName", &Attributes::first_name), records::member("lastName", &Attributes::last_name),
        records::member("fullName", &Attributes::full_name), records::member("status", &Attributes::status),
        records::member("role", &Attributes::role), records::member("permissions", &Attributes::permissions),
        records::member("metadata", &Attributes::metadata), records::member("lastSeenAt", &Attributes::last_seen_at),
        records::member("banReason", &Attributes::ban_reason), records::member("created", &Attributes::created),
        records::member("updated", &Attributes::updated));
    static constexpr size_t attributes_min = 12;
};

// Takes the parsed resource as an rvalue and empties it, so texts and metadata move instead of
// being copied.
ServiceUser to_service_user(client::jsonapi::Resource<UserDocuments>&& data)
{
    auto& a = data.attributes;
    // The initializers must keep the declaration order of ServiceUser. Status and role first hold
    // strings, which the two std::get calls below need; on any other alternative std::get throws.
    ServiceUser user {
        .id = std::move(data.id),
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
    // The lookup reads the string inside the variant and is finished before the assignment
    // replaces that string. With no match the service's text stays.
    if (auto status = lookup(status_table, &StatusEntry::service, std::get<std::string>(user.status), &StatusEntry::status))
        user.status = *status;
    if (auto role = convert_to_keygen_role(std::get<std::string>(user.role)))
        user.role = *role;
    return user;
}

using Reader = ResourceDocuments<UserDocuments, &to_service_user>;

}

std::string_view role_text(ServiceUserRole role)
{
    // The empty view stands for a value without a row; each named role has one.
    return lookup(role_table, &RoleEntry::role, role, &RoleEntry::text).value_or(std::string_view {});
}

std::string_view status_service_text(ServiceUserStatus status)
{
    return lookup(status_table, &StatusEntry::status, status, &StatusEntry::service).value_or(std::string_view {});
}

std::string_view status_page_text(ServiceUserStatus status)
{
    return lookup(status_table, &StatusEntry::status, status, &StatusEntry::page).value_or(std::string_view {});
}

std::optional<ServiceUserRole> convert_to_keygen_role(std::string_view text)
{
    // Searches all nine rows, including roles that no user holds, so "product" is recognised here;
    // list_query removes such roles itself.
    return lookup(role_table, &RoleEntry::text, text, &RoleEntry::role);
}

std::vector<ServiceUserRole> filter_keygen_roles(std::vector<std::string> const& texts)
{
    return known_values(texts, &convert_to_keygen_role);
}

std::optional<ServiceUserStatus> parse_user_status(std::string_view text)
{
    // Goes by the page column, so a filter has to say "banned"; "BANNED" gives none.
    return lookup(status_table, &StatusEntry::page, text, &StatusEntry::status);
}

// This reader and the two below go through the same Reader, so a user is converted by
// to_service_user whether it comes alone, in a document or in a list.
Result<ServiceUser, ServiceError> read_service_user(util::JsonView const& resource) { return Reader::resource(resource); }

Result<ServiceUser, ServiceError> read_user_document(util::JsonView const& document) { return Reader::single(document); }

Result<std::vector<ServiceUser>, ServiceError> read_user_list(util::JsonView const& document) { return Reader::list(document); }

UserResponse to_user_response(ServiceUser user)
{
    // Each call pairs the variant with the text function for its enum alternative. Status needs
    // the page spelling, while a role has only one.
    auto status = text_of(user.status, &status_page_text);
    auto role = text_of(user.role, &role_text);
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

client::QueryPairs list_query(ListUsersFiltersDto const& f)
{
    // The paging pairs come first, taken from the same filters; the filters below are appended
    // after them in a fixed order.
    client::QueryPairs pairs = paging_query(f);
    // An unrecognised status adds no pair, so the query then has no status filter.
    if (f.status)
        if (auto status = parse_user_status(*f.status))
            pairs.emplace_back("status", status_service_text(*status));
    // Tests presence, so a given false is still sent. The value goes in as a bool, not as text
    // made here.
    if (f.assigned)
        pairs.emplace_back("assigned", *f.assigned);
    if (f.product)
        pairs.emplace_back("product", *f.product);
    if (f.group)
        pairs.emplace_back("group", *f.group);
    // Unasked, the service lists only users of the role "user"; the console lists every
    // user, so without a usable role filter it asks for every user role there is. A role no
    // user can hold is dropped like an unknown one.
    auto roles = f.roles ? filter_keygen_roles(*f.roles) : std::vector<ServiceUserRole> {};
    // Has to run before the test for emptiness. A filter of only "product" becomes empty here and
    // so falls back to all user roles, while "product" with "admin" sends admin alone.
    std::erase_if(roles, [](ServiceUserRole role) { return !of_users(role); });
    if (roles.empty())
        for (auto const& entry : role_table)
            if (entry.of_users)
                roles.push_back(entry.role);
    // One pair per role under a repeated key. Without a filter that makes six pairs: admin,
    // developer, sales-agent, support-agent, read-only and user.
    for (auto role : roles)
        pairs.emplace_back("roles[]", role_text(role));
    // The service filters by metadata only under "metadata[key]"; a bare key would be ignored
    // by it, or would override one of the filters above. A value that cannot be one pair (null,
    // list, object) is refused by the query writer before anything is sent.
    if (f.metadata) {
        // items() only refers to the tree, so the tree needs a name that outlives the loop; called
        // on a temporary, it would leave the loop reading a destroyed object.
        auto metadata = f.metadata->exact_tree();
        for (auto const& [key, value] : metadata.items())
            pairs.emplace_back("metadata[" + key + "]", value);
    }
    return pairs;
}

namespace {

// The members that create and update send alike.
template<class Input>
void put_shared(nlohmann::json& attributes, Input const& input)
{
    // Works for both inputs because they name these members alike. Email and permissions stay with
    // the callers: create writes email unconditionally, and only create sends permissions.
    put(attributes, "firstName", input.first_name);
    put(attributes, "lastName", input.last_name);
    // The role is written from the table, not from the input, so an unknown text leaves the key
    // out. The check for user roles belongs to list_query and is not made here.
    if (auto const& given_role = given(input.role))
        if (auto role = convert_to_keygen_role(*given_role))
            attributes["role"] = role_text(*role);
    put(attributes, "metadata", input.metadata);
}

}

nlohmann::json create_body(CreateUserRequestDto const& input)
{
    // The outer braces hold a list of key and value pairs, which the JSON library turns into an
    // object. It must be an object before put_shared adds its keys.
    nlohmann::json attributes = { { "email", input.email } };
    put_shared(attributes, input);
    put(attributes, "permissions", input.permissions);
    return { { "data", { { "type", "users" }, { "attributes", std::move(attributes) } } } };
}

nlohmann::json update_body(std::string const& id, UpdateUserRequestDto const& input)
{
    // A default JSON value is null, so the empty object is made explicitly; an update that adds no
    // key still carries {} as its attributes.
    nlohmann::json attributes = nlohmann::json::object();
    put(attributes, "email", given(input.email));
    put_shared(attributes, input);
    // Unlike the create document, this one names an existing resource, so the id stands beside the
    // type as JSON:API asks.
    return { { "data", { { "type", "users" }, { "id", id }, { "attributes", std::move(attributes) } } } };
}

} // namespace quorvel_lib::api::handlers::user
