#pragma once
// The native end of the RPC bridge: request events in, one answer event per query or
// mutation out, in the order in which the requests finish.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "api/context.hpp"
#include "api/router.hpp"
#include "app/app.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::rpc_transport {

inline constexpr std::string_view request_event = "rpc:transport";
inline constexpr std::string_view response_event = "rpc:transport:resp";

struct RpcRequest {
    bool has_jsonrpc = false;
    std::string jsonrpc;
    Json id;                 // null, an unsigned 32-bit number or a text, as received
    std::string method;      // query, mutation, subscription, subscriptionStop
    std::string path;
    Json input;              // null when absent; for subscriptionStop the subscription id
};

// Decodes a request payload. The error text names the kind of fault and its position, never
// an excerpt of the payload: payloads may carry API tokens.
Result<RpcRequest> decode_request(std::string_view payload);

bool is_request_id(Json const&);

// The answer text: "jsonrpc", "id", "result" in that order; result "type" then "data", the
// procedure's result text put in as it stands.
std::string encode_response(Json const& id, Outcome const& outcome);

// Counts requests accepted and not yet answered, so that tools and tests can wait until the
// bridge is idle. Kept in the managed state by the plugin.
class InFlight {
public:
    void begin();
    void end();
    void wait_idle();
    std::size_t count();

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t count_ = 0;
};

using ContextFactory = std::function<Context(app::AppHandle)>;

app::Plugin plugin(std::shared_ptr<Router const> router, ContextFactory make_context);

} // namespace quorvel_lib::api::rpc_transport
