#pragma once
// The product procedures ("product." in the router): list, read, create, update and delete
// the active account's products.

#include "api/router.hpp"

namespace quorvel_lib::api::handlers::product {

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::product
