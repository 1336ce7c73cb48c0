#pragma once
// The registry of long-lived services: each is created once at start-up, in a fixed order,
// and kept in the application's managed state until the process ends.

#include <concepts>
#include <memory>
#include <string_view>

#include "app/app.hpp"
#include "util/log.hpp"
#include "util/result.hpp"

namespace quorvel_lib::services::factory {

inline constexpr char const* log_target = "quorvel_lib::services::factory";

// A long-lived service: its static register_in creates it, puts it into the managed state and
// returns it.
template<class T>
concept ServiceRegistration = requires(app::AppHandle const& app) {
    { T::register_in(app) } -> std::same_as<Result<std::shared_ptr<T>>>;
};

// StoreService, KeygenService, AccountService, UpdaterService in this order (the account
// service takes the first two from the managed state), then the post-registration set-up.
Result<void> initialize_services(app::AppHandle const&);

// One registration step, logged under `name`.
template<ServiceRegistration T>
Result<void> register_service(app::AppHandle const& app, std::string_view name)
{
    log::debug(log_target, "Registering {}...", name);
    auto registered = T::register_in(app);
    if (!registered) {
        log::error(log_target, "Failed to register {}: {}", name, registered.error().message());
        return fail(std::move(registered).error().context(fmt::format("Service registration failed for {}", name)));
    }
    log::info(log_target, "{} registered successfully", name);
    return {};
}

// Configures the licensing-service client from the stored active account.
Result<void> post_registration_setup(app::AppHandle const&);

} // namespace quorvel_lib::services::factory
