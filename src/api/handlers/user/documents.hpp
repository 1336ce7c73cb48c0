#pragma once
// The service's user documents: its role and status values, the user as the service reports
// it, the list query and the create and update documents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "api/handlers/user/records.hpp"
#include "client/url.hpp"
#include "records/datetime.hpp"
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
Result<ServiceUser, ServiceError> read_service_user(util::JsonView const& resource);
Result<ServiceUser, ServiceError> read_user_document(util::JsonView const& document);
Result<std::vector<ServiceUser>, ServiceError> read_user_list(util::JsonView const& document);
UserResponse to_user_response(ServiceUser user);

// The list query pairs, in their fixed order.
client::QueryPairs list_query(ListUsersFiltersDto const& filters);
nlohmann::json create_body(CreateUserRequestDto const& input);
nlohmann::json update_body(std::string const& id, UpdateUserRequestDto const& input);

} // namespace quorvel_lib::api::handlers::user
