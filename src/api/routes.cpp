#include "api/routes.hpp"

#include "api/handlers/license/license.hpp"
#include "api/handlers/machine.hpp"
#include "api/handlers/policy.hpp"
#include "api/handlers/product.hpp"
#include "api/handlers/service_info.hpp"
#include "api/handlers/settings.hpp"

namespace quorvel_lib::api {

Router create_rpc_router()
{
    Router router;
    // Fragments are merged in this order: product., policy., license., machine., user.,
    // service_info., settings., webhook_endpoint., webhook_events. (plural prefix, singular
    // module). Each handler module adds its line here when it is built.
    router.merge("product.", handlers::product::create_routes());
    router.merge("policy.", handlers::policy::create_routes());
    router.merge("license.", handlers::license::create_routes());
    router.merge("machine.", handlers::machine::create_routes());
    router.merge("service_info.", handlers::service_info::create_routes());
    router.merge("settings.", handlers::settings::create_routes());
    return router;
}

} // namespace quorvel_lib::api
