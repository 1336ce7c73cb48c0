/*
 * Builds the shared update service, passes it to the application's manage() and returns it.
 */
#include "services/updater.hpp"

namespace quorvel_lib::services {

Result<std::shared_ptr<UpdaterService>> UpdaterService::register_in(app::AppHandle const& app)
{
    auto service = std::make_shared<UpdaterService>(app);
    app.manage(service);
    return service;
}

} // namespace quorvel_lib::services
