#pragma once
// Keeps the user's service accounts in the settings file and decides which one is active;
// whenever the active account changes, the licensing-service client is configured for it.
//
// Every operation holds one lock from its first read to its last step, the client
// configuration included, so two operations never interleave and the stored accounts and the
// configured client always agree.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "services/account_config.hpp"
#include "util/result.hpp"

namespace quorvel_lib::services {

class StoreService;
class KeygenService;

using AccountMap = std::map<std::string, AccountConfig>;

class AccountService {
public:
    // Needs StoreService and KeygenService in the managed state.
    static Result<std::shared_ptr<AccountService>> register_in(app::AppHandle const&);

    AccountService(std::shared_ptr<StoreService>, std::shared_ptr<KeygenService>);

    // Sorted by name, byte by byte.
    std::vector<AccountConfig> get_accounts();
    std::optional<AccountConfig> get_active_account();
    // The new account's id.
    Result<std::string> add_account(AddAccountRequest const&);
    // False when no stored account has the id.
    Result<bool> remove_account(std::string const& id);
    Result<bool> switch_account(std::string const& id);
    Result<void> clear_all_accounts();
    Result<void> initialize_keygen_config();

private:
    // The stored accounts for a change: empty when none are stored, an error when something is
    // stored that does not read as accounts (writing a map over it would lose them).
    Result<AccountMap> accounts_for_change();
    AccountMap accounts_for_reading();
    // The active id only when it names a stored account.
    std::optional<std::string> active_id(AccountMap const&);
    std::optional<AccountConfig> active_account_locked();
    void configure(AccountConfig const&);
    void clear_client();

    std::mutex operations_;
    std::shared_ptr<StoreService> store_;
    std::shared_ptr<KeygenService> keygen_;
};

} // namespace quorvel_lib::services
