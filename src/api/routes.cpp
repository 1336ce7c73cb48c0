#include "api/routes.hpp"

#include "api/handlers/license/procedures.hpp"
#include "api/handlers/machine/procedures.hpp"
#include "api/handlers/policy/procedures.hpp"
#include "api/handlers/product/procedures.hpp"
#include "api/handlers/service_info.hpp"
#include "api/handlers/settings.hpp"
#include "api/handlers/user/procedures.hpp"
#include "api/handlers/webhook_endpoint/procedures.hpp"
#include "api/handlers/webhook_event/procedures.hpp"

namespace quorvel_lib::api {

Router create_rpc_router()
{
    Router router;
    // The order is part of the contract: the page's bindings list the procedures in it.
    router.merge("product.", handlers::product::create_routes());
    router.merge("policy.", handlers::policy::create_routes());
    router.merge("license.", handlers::license::create_routes());
    router.merge("machine.", handlers::machine::create_routes());
    router.merge("user.", handlers::user::create_routes());
    router.merge("service_info.", handlers::service_info::create_routes());
    router.merge("settings.", handlers::settings::create_routes());
    router.merge("webhook_endpoint.", handlers::webhook_endpoint::create_routes());
    // The prefix is plural although the module is named in the singular.
    router.merge("webhook_events.", handlers::webhook_event::create_routes());
    return router;
}

} // namespace quorvel_lib::api
