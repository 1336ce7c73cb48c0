#pragma once

#include "api/router.hpp"

namespace quorvel_lib::api {

// Every procedure the page can call, each handler module's fragment merged under its prefix.
Router create_rpc_router();

} // namespace quorvel_lib::api
