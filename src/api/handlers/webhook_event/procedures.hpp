#pragma once
// The four event procedures ("webhook_events." in the router: a plural prefix for a singular
// module).

#include "api/router.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::webhook_event
