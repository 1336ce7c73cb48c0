#include "api/rpc_transport.hpp"

#include <fmt/core.h>

#include <thread>

#include "util/log.hpp"
#include "util/queue.hpp"
#include "util/task_runtime.hpp"
#include "client/call_log.hpp"
#include "util/json_depth.hpp"
#include "util/json_exact.hpp"

namespace quorvel_lib::api::rpc_transport {

namespace {

constexpr std::string_view target = "quorvel_lib::api::rpc_transport";

Json const* member(Json const& object, char const* name)
{
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

struct Bridge {
    explicit Bridge(app::AppHandle a) : app(std::move(a)) { }
    std::shared_ptr<Router const> router;
    ContextFactory make_context;
    app::AppHandle app;
    std::shared_ptr<InFlight> in_flight;
    UnboundedQueue<RpcRequest> requests;
    UnboundedQueue<std::string> responses;
};

void request_task(Bridge& bridge, Context ctx, RpcRequest request)
{
    if (request.has_jsonrpc && request.jsonrpc != "2.0") {
        // Answered once and not dispatched: a second answer under the same id would leave
        // the page with two outcomes for one call.
        bridge.responses.push(encode_response(request.id, fail(RpcError::bad_request("invalid JSON-RPC version"))));
        return;
    }
    if (request.method == "subscriptionStop") {
        // No procedure subscribes, so there is never anything to stop.
        bridge.in_flight->end();
        return;
    }

    ProcedureKind kind = request.method == "query" ? ProcedureKind::Query
        : request.method == "mutation"             ? ProcedureKind::Mutation
                                                   : ProcedureKind::Subscription;
    Outcome outcome = fail(RpcError { RpcErrorCode::NotFound, "the requested operation is not supported by this server" });
    if (auto const* procedure = bridge.router->find(kind, request.path)) {
        // The service calls the procedure makes are logged under its key when they fail.
        client::ProcedureScope scope(request.path);
        outcome = procedure->call(ctx, request.input);
    }
    bridge.responses.push(encode_response(request.id, outcome));
}

void request_loop(std::shared_ptr<Bridge> bridge)
{
    while (auto request = bridge->requests.pop()) {
        Context ctx = bridge->make_context(bridge->app);
        TaskRuntime::spawn([bridge, ctx = std::move(ctx), request = std::move(*request)]() mutable {
            request_task(*bridge, std::move(ctx), std::move(request));
        });
    }
}

void response_emitter(std::shared_ptr<Bridge> bridge)
{
    while (auto answer = bridge->responses.pop()) {
        if (auto r = bridge->app.bus().emit(response_event, *answer); !r)
            log::error(target, "failed to emit JSON-RPC response: {}", r.error().message());
        bridge->in_flight->end();
    }
}

}

bool is_request_id(Json const& id)
{
    if (id.is_null() || id.is_string())
        return true;
    return id.is_number_unsigned() && id.get<std::uint64_t>() <= 4294967295u;
}

Result<RpcRequest> decode_request(std::string_view payload)
{
    if (!util::json_depth_within(payload))
        return fail("nested too deeply");
    // Read exactly: the input may hold metadata whose numbers the service must receive as the
    // page wrote them, including ones no double holds (123456789012345678901234567890, 1e400).
    auto parsed = util::parse_exact(payload);
    if (!parsed)
        return fail(std::move(parsed).error());
    Json const doc = std::move(parsed).value();
    if (!doc.is_object())
        return fail("expected an object");

    RpcRequest request;
    if (auto const* v = member(doc, "jsonrpc"); v && !v->is_null()) {
        if (!v->is_string())
            return fail("invalid type for `jsonrpc`, expected text or null");
        request.has_jsonrpc = true;
        request.jsonrpc = v->get<std::string>();
    }

    auto const* id = member(doc, "id");
    if (!id)
        return fail("missing field `id`");
    if (!is_request_id(*id))
        return fail("invalid request id");
    request.id = *id;

    auto const* method = member(doc, "method");
    if (!method)
        return fail("missing field `method`");
    if (!method->is_string())
        return fail("invalid type for `method`, expected text");
    request.method = method->get<std::string>();
    bool const plain = request.method == "query" || request.method == "mutation";
    bool const subscription = request.method == "subscription";
    bool const stop = request.method == "subscriptionStop";
    if (!plain && !subscription && !stop)
        return fail("unknown method");

    auto const* params = member(doc, "params");
    if (!params)
        return fail("missing field `params`");
    if (!params->is_object())
        return fail("invalid type for `params`, expected an object");

    if (plain || subscription) {
        auto const* path = member(*params, "path");
        if (!path)
            return fail("missing field `params.path`");
        if (!path->is_string())
            return fail("invalid type for `params.path`, expected text");
        request.path = path->get<std::string>();
    }
    auto const* input = member(*params, "input");
    if (plain) {
        request.input = input ? *input : Json(nullptr);
    } else if (subscription) {
        if (!input)
            return fail("missing field `params.input`");
        if (!input->is_array() || input->size() != 2 || !is_request_id((*input)[0]))
            return fail("invalid subscription input");
        request.input = (*input)[1];
    } else {
        if (!input)
            return fail("missing field `params.input`");
        if (!is_request_id(*input))
            return fail("invalid subscription id");
        request.input = *input;
    }
    return request;
}

std::string encode_response(Json const& id, Outcome const& outcome)
{
    std::string out = R"({"jsonrpc":"2.0","id":)" + id.dump() + R"(,"result":)";
    if (outcome.ok()) {
        auto const& data = outcome.value().json;
        out.reserve(out.size() + data.size() + 32);
        out += R"({"type":"response","data":)";
        out += data;
        out += "}}";
        // What leaves is held to the bound of what enters: the window bridge and every other
        // reader refuse an answer nested more deeply, and the call would never settle. Such a
        // result is answered as one that cannot be written.
        if (util::json_depth_within(out))
            return out;
        return encode_response(id, Outcome(fail(RpcError::internal(std::string(serialize_error_message)))));
    }
    auto const& e = outcome.error();
    // The wait the service asked for goes to the page as `data.retry_after_seconds`.
    std::string data = e.retry_after_seconds ? fmt::format(R"({{"retry_after_seconds":{}}})", *e.retry_after_seconds)
                                             : std::string("null");
    out += fmt::format(R"({{"type":"error","data":{{"code":{},"message":{},"data":{}}}}}}})", e.numeric_code(),
        Json(e.message).dump(-1, ' ', false, Json::error_handler_t::replace), data);
    return out;
}

void InFlight::begin()
{
    std::lock_guard lock(mutex_);
    ++count_;
}

void InFlight::end()
{
    std::lock_guard lock(mutex_);
    if (--count_ == 0)
        idle_.notify_all();
}

void InFlight::wait_idle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return count_ == 0; });
}

std::size_t InFlight::count()
{
    std::lock_guard lock(mutex_);
    return count_;
}

app::Plugin plugin(std::shared_ptr<Router const> router, ContextFactory make_context)
{
    return app::Plugin {
        "rpc",
        [router = std::move(router), make_context = std::move(make_context)](app::AppHandle const& app) -> Result<void> {
            auto bridge = std::make_shared<Bridge>(app);
            bridge->router = router;
            bridge->make_context = make_context;
            bridge->in_flight = std::make_shared<InFlight>();
            app.manage(bridge->in_flight);

            std::thread(request_loop, bridge).detach();
            std::thread(response_emitter, bridge).detach();

            app.bus().listen(std::string(request_event), [bridge](std::string_view payload) {
                auto request = decode_request(payload);
                if (!request) {
                    log::error(target, "failed to parse JSON-RPC request: {}", request.error().message());
                    return;
                }
                bridge->in_flight->begin();
                if (!bridge->requests.push(std::move(request.value()))) {
                    bridge->in_flight->end();
                    log::error(target, "failed to send JSON-RPC request: {}", "channel closed");
                }
            });
            return {};
        },
    };
}

} // namespace quorvel_lib::api::rpc_transport
