// The user procedures. Each makes exactly one service call with the id it is given: a user is
// never read before it is changed, and a wrong id comes back as the service's refusal.

#include "api/handlers/user/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/user/documents.hpp"

namespace quorvel_lib::api::handlers::user {

using records::Null;

namespace {

struct UserKind {
    using Response = UserResponse;
    static constexpr std::string_view collection = "users";
    static constexpr KindNames names { "user", "users" };

    static constexpr auto read_document = &read_user_document;
    static constexpr auto read_list_document = &read_user_list;
    static constexpr auto to_response = &to_user_response;
};

using Calls = RecordCalls<UserKind>;

// Ban and unban carry an empty "meta" object and nothing else.
nlohmann::json action_body() { return { { "meta", nlohmann::json::object() } }; }

Result<std::vector<UserResponse>, RpcError> list_users(Context&, std::optional<ListUsersFiltersDto> filters)
{
    return Calls::list(filters ? list_query(*filters) : client::QueryPairs {});
}

Result<UserResponse, RpcError> get_user(Context&, std::string id) { return Calls::get(std::move(id)); }

Result<UserResponse, RpcError> create_user(Context&, CreateUserRequestDto input) { return Calls::create(create_body(input)); }

Result<UserResponse, RpcError> update_user(Context&, std::tuple<std::string, UpdateUserRequestDto> input)
{
    auto& [id, record] = input;
    auto body = update_body(id, record);
    return Calls::change(std::move(id), std::move(body));
}

Result<Null, RpcError> delete_user(Context&, std::string id) { return Calls::remove_unread(std::move(id)); }

Result<UserResponse, RpcError> ban_user(Context&, std::string id) { return Calls::act(std::move(id), "ban", action_body(), "Failed to ban user"); }

Result<UserResponse, RpcError> unban_user(Context&, std::string id)
{
    return Calls::act(std::move(id), "unban", action_body(), "Failed to unban user");
}

}

RouterFragment create_routes()
{
    RouterFragment f;
    f.query("list_users", &list_users);
    f.query("get_user", &get_user);
    f.mutation("create_user", &create_user);
    f.mutation("update_user", &update_user);
    f.mutation("delete_user", &delete_user);
    f.mutation("ban_user", &ban_user);
    f.mutation("unban_user", &unban_user);
    return f;
}

} // namespace quorvel_lib::api::handlers::user
