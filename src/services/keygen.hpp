#pragma once
// The only writer of the licensing-service client configuration: installs it for the active
// account, or puts the defaults back when no account is active.

#include <memory>

#include "app/app.hpp"
#include "client/config.hpp"
#include "services/account_config.hpp"
#include "util/result.hpp"

namespace quorvel_lib::services {

class KeygenService {
public:
    static Result<std::shared_ptr<KeygenService>> register_in(app::AppHandle const&);

    Result<void> configure_from_account(AccountConfig const&);
    Result<void> clear_config();

    // The configuration an account stands for; api_url follows the account's domain.
    static client::ServiceClientConfig config_for(AccountConfig const&);
};

} // namespace quorvel_lib::services
