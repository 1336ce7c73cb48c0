#pragma once
// The policy procedures ("policy." in the router): list, read, create, update and delete the
// active account's policies.

#include "api/router.hpp"

namespace quorvel_lib::api::handlers::policy {

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::policy
