#pragma once

#include "api/context.hpp"
#include "app/app.hpp"

namespace quorvel_lib::api {

// Builds the router and hands it to the transport plugin, which the start-up sequence installs
// as the last plugin.
app::Plugin create_rpc_plugin();

} // namespace quorvel_lib::api
