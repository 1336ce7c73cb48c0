#include "api/mod.hpp"

#include "api/routes.hpp"
#include "api/rpc_transport.hpp"

namespace quorvel_lib::api {

app::Plugin create_rpc_plugin()
{
    auto router = std::make_shared<Router const>(create_rpc_router());
    return rpc_transport::plugin(std::move(router), [](app::AppHandle handle) { return Context { std::move(handle) }; });
}

} // namespace quorvel_lib::api
