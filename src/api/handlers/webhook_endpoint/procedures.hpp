#pragma once
// The five endpoint procedures ("webhook_endpoint." in the router).

#include "api/router.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::webhook_endpoint
