#include "api/routes.hpp"

#include "api/handlers/license/license.hpp"
#include "api/handlers/service_info.hpp"
#include "api/handlers/user.hpp"
#include "api/handlers/webhook_endpoint.hpp"
#include "api/handlers/webhook_event.hpp"

namespace quorvel_lib::api {

Router create_rpc_router()
{
    Router router;
    // Fragments are merged in this order: product., policy., license., machine., user.,
    // service_info., settings., webhook_endpoint., webhook_events. (plural prefix, singular
    // module). Each handler module adds its line here when it is built.
    router.merge("license.", handlers::license::create_routes());
    router.merge("user.", handlers::user::create_routes());
    router.merge("service_info.", handlers::service_info::create_routes());
    router.merge("webhook_endpoint.", handlers::webhook_endpoint::create_routes());
    router.merge("webhook_events.", handlers::webhook_event::create_routes());
    return router;
}

} // namespace quorvel_lib::api
