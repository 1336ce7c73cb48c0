#pragma once
// Users of the active account: their records, the service's role and status values, and the
// seven user procedures ("user." in the router).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/error.hpp"
#include "api/router.hpp"
#include "client/url.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::user {

enum class ServiceUserRole { Admin, Developer, Environment, Product, License, SalesAgent, SupportAgent, ReadOnly, User };
enum class ServiceUserStatus { Active, Inactive, Banned };

// The role's text, the same towards the service and the page ("sales-agent").
std::string_view role_text(ServiceUserRole);
// "ACTIVE" towards the service, "active" towards the page.
std::string_view status_service_text(ServiceUserStatus);
std::string_view status_page_text(ServiceUserStatus);

// Exact, case-sensitive matches of whole texts; anything else is none, never an error.
std::optional<ServiceUserRole> convert_to_keygen_role(std::string_view text);
std::vector<ServiceUserRole> filter_keygen_roles(std::vector<std::string> const& texts);
std::optional<ServiceUserStatus> parse_user_status(std::string_view text);

struct UserResponse {
    std::string id;
    std::string email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> full_name;
    std::string status;
    std::string role;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    std::string created;
    std::string updated;
};

struct CreateUserRequestDto {
    std::string email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> role;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
};

struct UpdateUserRequestDto {
    std::optional<std::string> email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> role;
    std::optional<records::JsonObject> metadata;
};

struct ListUsersFiltersDto {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> page_size;
    std::optional<std::uint32_t> page_number;
    std::optional<std::string> status;
    std::optional<bool> assigned;
    std::optional<std::string> product;
    std::optional<std::string> group;
    std::optional<std::vector<std::string>> roles;
    std::optional<records::JsonObject> metadata;
};

// A user as the service reports it. A role or status that the tables do not know is kept as
// the service's text, so one unfamiliar user never hides the others of a list.
struct ServiceUser {
    std::string id;
    std::string email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> full_name;
    std::variant<ServiceUserStatus, std::string> status;
    std::variant<ServiceUserRole, std::string> role;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    std::optional<std::string> last_seen_at;
    std::optional<std::string> ban_reason;
    std::string created;
    std::string updated;
};

// Reading of the service's user resources and documents ({"data": user} and {"data": [users]});
// a missing needed attribute or a member of the wrong JSON kind is a Json failure.
Result<ServiceUser, ServiceError> read_service_user(nlohmann::json const& resource);
Result<ServiceUser, ServiceError> read_user_document(nlohmann::json const& document);
Result<std::vector<ServiceUser>, ServiceError> read_user_list(nlohmann::json const& document);
UserResponse to_user_response(ServiceUser user);

// The list query pairs, in their fixed order.
client::QueryPairs list_query(ListUsersFiltersDto const& filters);
nlohmann::json create_body(CreateUserRequestDto const& input);
nlohmann::json update_body(std::string const& id, UpdateUserRequestDto const& input);

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::user

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::UserResponse> {
    using T = quorvel_lib::api::handlers::user::UserResponse;
    static constexpr std::string_view name = "UserResponse";
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("email", &T::email),
        member("first_name", &T::first_name), member("last_name", &T::last_name), member("full_name", &T::full_name),
        member("status", &T::status), member("role", &T::role), member("permissions", &T::permissions),
        member("metadata", &T::metadata), member("created", &T::created), member("updated", &T::updated));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::CreateUserRequestDto> {
    using T = quorvel_lib::api::handlers::user::CreateUserRequestDto;
    static constexpr std::string_view name = "CreateUserRequestDto";
    static constexpr auto members = std::make_tuple(member("email", &T::email), member("first_name", &T::first_name),
        member("last_name", &T::last_name), member("role", &T::role), member("permissions", &T::permissions),
        member("metadata", &T::metadata));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::UpdateUserRequestDto> {
    using T = quorvel_lib::api::handlers::user::UpdateUserRequestDto;
    static constexpr std::string_view name = "UpdateUserRequestDto";
    static constexpr auto members = std::make_tuple(member("email", &T::email), member("first_name", &T::first_name),
        member("last_name", &T::last_name), member("role", &T::role), member("metadata", &T::metadata));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::ListUsersFiltersDto> {
    using T = quorvel_lib::api::handlers::user::ListUsersFiltersDto;
    static constexpr std::string_view name = "ListUsersFiltersDto";
    static constexpr auto members = std::make_tuple(member("limit", &T::limit), member("page_size", &T::page_size),
        member("page_number", &T::page_number), member("status", &T::status), member("assigned", &T::assigned),
        member("product", &T::product), member("group", &T::group), member("roles", &T::roles),
        member("metadata", &T::metadata));
};
