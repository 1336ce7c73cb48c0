#pragma once
// The licence procedures of the namespace "license".

#include "api/handlers/license/records.hpp"
#include "api/router.hpp"

namespace quorvel_lib::api::handlers::license {

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::license
