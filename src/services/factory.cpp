/*
 * Brings the services up one after another and then configures the client from the stored active
 * account. The first failure ends the sequence and is returned with context; services registered
 * before it are not taken out again here.
 */
#include "services/factory.hpp"

#include "services/account.hpp"
#include "services/keygen.hpp"
#include "services/store.hpp"
#include "services/updater.hpp"

namespace quorvel_lib::services::factory {

Result<void> initialize_services(app::AppHandle const& app)
{
    log::info(log_target, "Starting service registration...");
    TRY(register_service<StoreService>(app, "StoreService"));
    TRY(register_service<KeygenService>(app, "KeygenService"));
    TRY(register_service<AccountService>(app, "AccountService"));
    TRY(register_service<UpdaterService>(app, "UpdaterService"));
    // Comes last because it fetches AccountService from the managed state.
    TRY(post_registration_setup(app));
    log::info(log_target, "All services registered successfully");
    return {};
}

Result<void> post_registration_setup(app::AppHandle const& app)
{
    log::debug(log_target, "Initializing post-registration configuration...");
    auto accounts = app.try_state<AccountService>();
    // initialize_keygen_config logs client failures itself and returns success, so the error
    // branch below is reached only when AccountService is absent.
    auto configured = accounts ? accounts->initialize_keygen_config() : Result<void>(fail("AccountService is not registered"));
    if (!configured) {
        log::error(log_target, "Failed to initialize keygen config: {}", configured.error().message());
        return fail(std::move(configured).error().context("Post-registration configuration failed"));
    }
    log::info(log_target, "Keygen configuration initialized successfully");
    log::info(log_target, "Updater service initialized");
    return {};
}

} // namespace quorvel_lib::services::factory
