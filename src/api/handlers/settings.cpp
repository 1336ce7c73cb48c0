/*
 * Serves the account procedures by handing each request to the AccountService held in the
 * application state and turning its outcome into the page's answer. A handler that names an
 * account takes the id from the request first, then fetches the service, then acts. A failed
 * service call becomes an internal error, and a call that works but reports false becomes "not
 * found".
 */
#include "api/handlers/settings.hpp"

#include <fmt/core.h>

#include "services/account.hpp"
#include "services/keygen.hpp"
#include "util/log.hpp"

namespace quorvel_lib::api::handlers::settings {

namespace {

constexpr char const* target = "quorvel_lib::api::handlers::settings";

// Looks the service up on each call and turns a missing registration into an internal error, so
// the handlers can use the pointer without a null test of their own.
Result<std::shared_ptr<services::AccountService>, RpcError> account_service(Context& ctx)
{
    auto service = ctx.app.try_state<services::AccountService>();
    if (!service)
        return fail(RpcError::internal("AccountService is not registered"));
    return service;
}

// The token stays in the native core: the page gets every member but the token's text.
AccountConfig for_page(AccountConfig account)
{
    // Both getters pass their accounts through here. A new handler that returns an account has to
    // do the same, since the type still has its token member.
    account.token.clear();
    return account;
}

RpcError internal(Error const& e) { return RpcError::internal(e.message()); }

// Only the presence of the key is tested; an empty id is passed on for the service to look up.
Result<std::string, RpcError> account_id_of(AccountIdRequest const& request)
{
    auto it = request.members.find("account_id");
    if (it == request.members.end())
        return fail(RpcError::bad_request("account_id is required"));
    return it->second;
}

RpcError not_found(std::string const& id) { return { RpcErrorCode::NotFound, fmt::format("{} with id '{}' not found", "Account", id) }; }

}

RouterFragment create_routes()
{
    RouterFragment f;
    // The handlers that change the stored accounts are mutations, the others queries.
    f.query("get_accounts", &get_accounts)
        .query("get_active_account", &get_active_account)
        .mutation("add_account", &add_account)
        .mutation("remove_account", &remove_account)
        .mutation("switch_account", &switch_account)
        .mutation("clear_all_accounts", &clear_all_accounts)
        .query("test_current_configuration", &test_current_configuration);
    return f;
}

Result<std::vector<AccountConfig>, RpcError> get_accounts(Context& ctx, records::Null)
{
    auto service = TRY(account_service(ctx));
    std::vector<AccountConfig> out;
    for (auto& account : service->get_accounts())
        out.push_back(for_page(std::move(account)));
    return out;
}

Result<std::optional<AccountConfig>, RpcError> get_active_account(Context& ctx, records::Null)
{
    auto service = TRY(account_service(ctx));
    auto active = service->get_active_account();
    // Having no active account is a successful, empty answer and not an error.
    if (!active)
        return std::optional<AccountConfig> {};
    return std::optional<AccountConfig> { for_page(std::move(*active)) };
}

Result<SettingsResponse, RpcError> add_account(Context& ctx, AddAccountRequest request)
{
    auto service = TRY(account_service(ctx));
    if (auto r = service->add_account(request); !r)
        return fail(internal(r.error()));
    return SettingsResponse { true, "Account added successfully" };
}

Result<SettingsResponse, RpcError> remove_account(Context& ctx, AccountIdRequest request)
{
    // Taken before the service is looked up, so a request without an id is a bad request even when
    // no service is registered.
    auto id = TRY(account_id_of(request));
    auto service = TRY(account_service(ctx));
    auto removed = service->remove_account(id);
    // There are two outcomes to separate: the outer result says whether the call worked, the inner
    // bool whether the id matched an account. The outer one must be tested first, because a failed
    // result holds no bool to read.
    if (!removed)
        return fail(internal(removed.error()));
    if (!*removed)
        return fail(not_found(id));
    return SettingsResponse { true, "Account removed successfully" };
}

Result<SettingsResponse, RpcError> switch_account(Context& ctx, AccountIdRequest request)
{
    auto id = TRY(account_id_of(request));
    auto service = TRY(account_service(ctx));
    auto switched = service->switch_account(id);
    // Same order as in remove_account: the failure first, then the inner false for an id that
    // matched nothing.
    if (!switched)
        return fail(internal(switched.error()));
    if (!*switched)
        return fail(not_found(id));
    return SettingsResponse { true, "Account switched successfully" };
}

Result<SettingsResponse, RpcError> clear_all_accounts(Context& ctx, records::Null)
{
    auto service = TRY(account_service(ctx));
    if (auto r = service->clear_all_accounts(); !r)
        return fail(internal(r.error()));
    return SettingsResponse { true, "All accounts cleared successfully" };
}

Result<bool, RpcError> test_current_configuration(Context& ctx, records::Null)
{
    if (!ctx.app.try_state<services::KeygenService>())
        return fail(RpcError::internal("KeygenService is not registered"));
    log::info(target, "Testing keygen configuration...");
    return true;
}

} // namespace quorvel_lib::api::handlers::settings
