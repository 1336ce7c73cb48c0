/*
 * Keeps the map of accounts and the id of the active one under two separate store keys. Adding,
 * removing and switching read the whole map, edit that copy, write it back in one apply call and
 * only then touch the keygen client, so an early return leaves both as they were. The active
 * account is looked up by the stored id, not by the is_active flags. The public operations lock
 * operations_ first, and the private helpers rely on it being held.
 */
#include "services/account.hpp"

#include <algorithm>

#include "platform/random.hpp"
#include "records/record.hpp"
#include "services/keygen.hpp"
#include "services/store.hpp"
#include "util/log.hpp"

namespace quorvel_lib::services {

namespace {

constexpr char const* target = "quorvel_lib::services::account";
constexpr char const* accounts_key = "accounts";
constexpr char const* active_key = "active_account_id";

}

Result<std::shared_ptr<AccountService>> AccountService::register_in(app::AppHandle const& app)
{
    auto store = app.try_state<StoreService>();
    auto keygen = app.try_state<KeygenService>();
    if (!store || !keygen)
        return fail("AccountService needs StoreService and KeygenService to be registered first");
    auto service = std::make_shared<AccountService>(std::move(store), std::move(keygen));
    app.manage(service);
    return service;
}

AccountService::AccountService(std::shared_ptr<StoreService> store, std::shared_ptr<KeygenService> keygen)
    : store_(std::move(store))
    , keygen_(std::move(keygen))
{
}

// Accounts that cannot be read look like an empty map here. That is harmless only because the
// result is never written back; a change must start from accounts_for_change.
AccountMap AccountService::accounts_for_reading() { return store_->get<AccountMap>(accounts_key).value_or(AccountMap {}); }

Result<AccountMap> AccountService::accounts_for_change()
{
    auto accounts = store_->get<AccountMap>(accounts_key);
    if (accounts)
        return std::move(*accounts);
    // The store's get gives none both for a missing entry and for one of another shape, so
    // contains is what tells the two apart.
    if (store_->contains(accounts_key))
        return fail("The stored accounts cannot be read; they were left unchanged");
    return AccountMap {};
}

std::optional<std::string> AccountService::active_id(AccountMap const& accounts)
{
    auto id = store_->get<std::string>(active_key);
    if (!id || !accounts.count(*id))
        return std::nullopt;
    return id;
}

// The caller must already hold operations_: std::mutex is not recursive, so locking it again here
// would be an error.
std::optional<AccountConfig> AccountService::active_account_locked()
{
    // Without an active id the accounts are not read at all.
    auto id = store_->get<std::string>(active_key);
    if (!id)
        return std::nullopt;
    auto accounts = accounts_for_reading();
    auto it = accounts.find(*id);
    if (it == accounts.end())
        return std::nullopt;
    return it->second;
}

// Runs after the change has been stored, so a failure is only logged and the caller still reports
// success.
void AccountService::configure(AccountConfig const& account)
{
    if (auto r = keygen_->configure_from_account(account); !r)
        log::warn(target, "Failed to configure keygen for account {}: {}", account.id, r.error().message());
}

void AccountService::clear_client()
{
    if (auto r = keygen_->clear_config(); !r)
        log::warn(target, "Failed to clear keygen config: {}", r.error().message());
}

std::vector<AccountConfig> AccountService::get_accounts()
{
    std::lock_guard lock(operations_);
    // The loop runs over a temporary copy of the map, so moving accounts out of it leaves the
    // store untouched. The map yields them by key, and the stable sort keeps that order among
    // accounts with equal names.
    std::vector<AccountConfig> list;
    for (auto& [key, account] : accounts_for_reading())
        list.push_back(std::move(account));
    // std::string compares as unsigned bytes, then the shorter first.
    std::stable_sort(list.begin(), list.end(), [](auto const& a, auto const& b) { return a.name < b.name; });
    return list;
}

std::optional<AccountConfig> AccountService::get_active_account()
{
    std::lock_guard lock(operations_);
    return active_account_locked();
}

Result<std::string> AccountService::add_account(AddAccountRequest const& request)
{
    std::lock_guard lock(operations_);
    auto accounts = TRY(accounts_for_change());
    auto id = TRY(platform::uuid_v4());
    // Filled by position: the order must follow the fields of AccountConfig. Most of them are
    // strings, so two swapped values would still compile.
    AccountConfig account { id, request.name, request.account_id, request.token, request.domain, std::nullopt, {}, false };
    // A stored active id that names no account counts as none, so such a store heals here.
    bool becomes_active = !active_id(accounts);
    account.is_active = becomes_active;
    accounts[id] = account;
    // The first account in an empty store yields two changes, the active id and the map; a second
    // one yields only the map, and the client stays on the first.
    std::vector<StoreService::Change> changes;
    if (becomes_active)
        changes.push_back({ active_key, records::write(id) });
    changes.push_back({ accounts_key, records::write(accounts) });
    TRY(store_->apply(std::move(changes)));
    if (becomes_active) {
        if (auto r = keygen_->configure_from_account(account); !r)
            log::warn(target, "Failed to configure keygen for new account: {}", r.error().message());
    }
    return id;
}

Result<bool> AccountService::remove_account(std::string const& id)
{
    std::lock_guard lock(operations_);
    auto accounts = TRY(accounts_for_change());
    // Erases from the local copy only; an unknown id ends here without a write.
    if (!accounts.erase(id))
        return false;
    // Compared with the raw stored id, because active_id would find nothing now that the account
    // is gone from the map.
    auto active = store_->get<std::string>(active_key);
    bool removing_active = active && *active == id;
    std::optional<AccountConfig> elected;
    std::vector<StoreService::Change> changes;
    if (removing_active && !accounts.empty()) {
        // The successor is the account with the smallest key, not the first by name: removing
        // active "a" from "a", "b", "c" elects "b". The reference stays valid because the map is
        // not restructured afterwards.
        auto const& new_id = accounts.begin()->first;
        for (auto& [key, account] : accounts)
            account.is_active = key == new_id;
        // Copied after the flags are set, so the client is configured from the account as it is
        // stored.
        elected = accounts.begin()->second;
        changes.push_back({ active_key, records::write(new_id) });
    } else if (removing_active) {
        changes.push_back({ active_key, std::nullopt });
    }
    changes.push_back({ accounts_key, records::write(accounts) });
    // The active id and the accounts reach the file together or not at all, and the client
    // follows only what the file holds.
    TRY(store_->apply(std::move(changes)));
    // Removing an account that was not active reaches neither branch, so the client keeps its
    // configuration.
    if (elected)
        configure(*elected);
    else if (removing_active)
        clear_client();
    return true;
}

Result<bool> AccountService::switch_account(std::string const& id)
{
    std::lock_guard lock(operations_);
    auto accounts = TRY(accounts_for_change());
    auto it = accounts.find(id);
    if (it == accounts.end())
        return false;
    // Every flag is recomputed, so exactly one account ends up active whatever the flags were
    // before.
    for (auto& [key, account] : accounts)
        account.is_active = key == id;
    TRY(store_->apply({ { active_key, records::write(id) }, { accounts_key, records::write(accounts) } }));
    // Only now: a failed write leaves the client on the account the file still names.
    configure(it->second);
    return true;
}

Result<void> AccountService::clear_all_accounts()
{
    std::lock_guard lock(operations_);
    // Writes an empty map without reading the old one, so this also works when the stored accounts
    // are unreadable and changes to them are refused.
    TRY(store_->apply({ { accounts_key, records::write(AccountMap {}) }, { active_key, std::nullopt } }));
    clear_client();
    return {};
}

Result<void> AccountService::initialize_keygen_config()
{
    std::lock_guard lock(operations_);
    auto account = active_account_locked();
    if (!account) {
        log::info(target, "No active account found, keygen config not initialized");
        return {};
    }
    // A client that cannot be configured does not stop start-up: the failure is logged and the
    // result is still success.
    if (auto r = keygen_->configure_from_account(*account); r)
        log::info(target, "Keygen config initialized for account: {}", account->name);
    else
        log::warn(target, "Failed to initialize keygen config for active account: {}", r.error().message());
    return {};
}

} // namespace quorvel_lib::services
