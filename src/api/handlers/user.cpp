// The user procedures. Each makes exactly one service call with the id it is given: a user is
// never read before it is changed, and a wrong id comes back as the service's refusal.

#include "api/handlers/user.hpp"

#include "client/service_client.hpp"

namespace quorvel_lib::api::handlers::user {

using client::ServiceClient;
using records::Null;

namespace {

// The failure of a step under its context text.
template<class T>
Result<T, RpcError> step(Result<T, ServiceError>&& result, std::string_view context)
{
    if (!result)
        return fail(to_rpc_error(result.error(), context));
    // Moves the value out of the result, which is why the function takes an rvalue: the caller's
    // result is spent afterwards.
    return std::move(result).value();
}

// The common end of the calls that answer with one user: it checks the call, decodes the document
// and converts the user into the page's record. A refused call and a document that cannot be
// decoded both come back under the caller's context text.
Result<UserResponse, RpcError> one(Result<nlohmann::json, ServiceError>&& answer, std::string_view context)
{
    auto document = TRY(step(std::move(answer), context));
    return to_user_response(TRY(step(read_user_document(document), context)));
}

// Ban and unban carry an empty "meta" object and nothing else.
nlohmann::json action_body() { return { { "meta", nlohmann::json::object() } }; }

Result<std::vector<UserResponse>, RpcError> list_users(Context&, std::optional<ListUsersFiltersDto> filters)
{
    // One text covers getting the client, the request and the decoding, so the page sees the same
    // context whichever of them fails.
    constexpr std::string_view context = "Failed to fetch users";
    auto client = TRY(step(ServiceClient::current(), context));
    // Without filters the query is empty. One request is made and its answer is the whole result;
    // no further pages are followed.
    auto document = TRY(step(client.get({ "users" }, filters ? list_query(*filters) : client::QueryPairs {}), context));
    auto users = TRY(step(read_user_list(document), context));
    std::vector<UserResponse> out;
    out.reserve(users.size());
    for (auto& user : users)
        out.push_back(to_user_response(std::move(user)));
    return out;
}

Result<UserResponse, RpcError> get_user(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to fetch user";
    // TRY leaves the function when there is no client, so nothing is sent in that case.
    return one(TRY(step(ServiceClient::current(), context)).get({ "users", std::move(id) }), context);
}

Result<UserResponse, RpcError> create_user(Context&, CreateUserRequestDto input)
{
    constexpr std::string_view context = "Failed to create user";
    return one(TRY(step(ServiceClient::current(), context)).post({ "users" }, create_body(input)), context);
}

Result<UserResponse, RpcError> update_user(Context&, std::tuple<std::string, UpdateUserRequestDto> input)
{
    constexpr std::string_view context = "Failed to update user";
    // The id and the record arrive as one tuple, id first; both names refer into input and are not
    // copies.
    auto& [id, record] = input;
    auto client = TRY(step(ServiceClient::current(), context));
    // The id is copied into the path, not moved, because update_body reads it as well. The order
    // in which the two arguments are evaluated is unspecified, so a move could empty the id before
    // the body is built.
    return one(client.patch({ "users", id }, update_body(id, record)), context);
}

Result<Null, RpcError> delete_user(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to delete user";
    auto client = TRY(step(ServiceClient::current(), context));
    // No user is decoded from this call; only its success counts, so it does not go through the
    // helper that reads a document.
    if (auto done = client.remove({ "users", std::move(id) }); !done)
        return fail(to_rpc_error(done.error(), context));
    return Null {};
}

Result<UserResponse, RpcError> ban_user(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to ban user";
    // The path is given as separate segments: the id "u1" gives users, u1, actions, ban. The
    // answer is decoded as a user, so a reply without a readable one is reported as a failed ban.
    return one(TRY(step(ServiceClient::current(), context)).post({ "users", std::move(id), "actions", "ban" }, action_body()), context);
}

Result<UserResponse, RpcError> unban_user(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to unban user";
    // Differs from ban_user only in the last path segment and the context text, and reads its
    // answer the same way.
    return one(TRY(step(ServiceClient::current(), context)).post({ "users", std::move(id), "actions", "unban" }, action_body()), context);
}

}

RouterFragment create_routes()
{
    RouterFragment f;
    // The two reads are queries and everything that changes a user is a mutation, ban and unban
    // included. The page calls the procedures by these names, so renaming one means changing its
    // callers too.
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
