// The user procedures. Each makes exactly one service call with the id it is given: a user is
// never read before it is changed, and a wrong id comes back as the service's refusal.

#include "api/handlers/user/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/user/documents.hpp"

namespace quorvel_lib::api::handlers::user {

namespace {

struct UserKind {
    using Response = UserResponse;
    using ListInput = ListUsersFiltersDto;
    using CreateInput = CreateUserRequestDto;
    using UpdateInput = UpdateUserRequestDto;
    static constexpr std::string_view collection = "users";
    static constexpr KindNames names { "user", "users" };
    static constexpr bool reads_before_change = false;

    static constexpr auto read_document = &read_user_document;
    static constexpr auto read_list_document = &read_user_list;
    static constexpr auto to_response = &to_user_response;
    static constexpr auto list_query = &user::list_query;
    static constexpr auto create_body = &user::create_body;
    static constexpr auto update_body = &user::update_body;
};

using Calls = RecordCalls<UserKind>;

// Ban and unban carry an empty "meta" object and nothing else.
nlohmann::json action_body() { return { { "meta", nlohmann::json::object() } }; }

Result<UserResponse, RpcError> ban_user(Context&, std::string id) { return Calls::act(std::move(id), "ban", action_body(), "Failed to ban user"); }

Result<UserResponse, RpcError> unban_user(Context&, std::string id)
{
    return Calls::act(std::move(id), "unban", action_body(), "Failed to unban user");
}

}

RouterFragment create_routes() { return usual_procedures<UserKind>(as_mutation("ban", &ban_user), as_mutation("unban", &unban_user)); }

} // namespace quorvel_lib::api::handlers::user
