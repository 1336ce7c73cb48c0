#pragma once
// The seven user procedures ("user." in the router).

#include "api/router.hpp"

namespace quorvel_lib::api::handlers::user {

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::user
