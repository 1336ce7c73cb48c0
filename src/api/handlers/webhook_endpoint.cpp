// The webhook endpoint procedures. Update and delete read the endpoint first and act on the id
// that the service returned; both calls go through one client, so they reach the same account
// even when the active account changes in between.

#include "api/handlers/webhook_endpoint.hpp"

#include "client/service_client.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

using client::ServiceClient;
using records::Null;

namespace {

// First segment of the request paths below. Alone it addresses the whole collection; with an id
// after it, one endpoint.
constexpr char const* collection = "webhook-endpoints";

// The failure of a step under its context text.
template<class T>
Result<T, RpcError> step(Result<T, ServiceError>&& result, std::string_view context)
{
    // The service error becomes an RPC error here, which is why the procedures can use TRY on a
    // step directly.
    if (!result)
        return fail(to_rpc_error(result.error(), context));
    return std::move(result).value();
}

// Shared ending of get, create and update: a failed call and an unreadable answer are both
// reported under the caller's context, and only an endpoint that was read becomes a response.
Result<WebhookEndpointResponse, RpcError> one(Result<nlohmann::json, ServiceError>&& answer, std::string_view context)
{
    auto document = TRY(step(std::move(answer), context));
    return to_webhook_endpoint_response(TRY(step(read_webhook_endpoint_document(document), context)));
}

// The endpoint as the service has it now, or the failure under "Failed to find ...".
Result<ServiceWebhookEndpoint, RpcError> find(ServiceClient const& client, std::string id)
{
    // Update and delete share this text, so a failure in their first call reads as a failed lookup
    // and not as a failed change.
    constexpr std::string_view context = "Failed to find webhook endpoint";
    auto document = TRY(step(client.get({ collection, std::move(id) }), context));
    return step(read_webhook_endpoint_document(document), context);
}

Result<std::vector<WebhookEndpointResponse>, RpcError> list_webhook_endpoints(Context&, std::optional<ListWebhookEndpointsRequestDto> paging)
{
    constexpr std::string_view context = "Failed to fetch webhook endpoints";
    auto client = TRY(step(ServiceClient::current(), context));
    // Without paging the query is empty, and the service's own defaults decide what comes back.
    auto document = TRY(step(client.get({ collection }, paging ? list_query(*paging) : client::QueryPairs {}), context));
    auto endpoints = TRY(step(read_webhook_endpoint_list(document), context));
    std::vector<WebhookEndpointResponse> out;
    out.reserve(endpoints.size());
    // By reference, so that the strings of each endpoint can be moved into its response.
    for (auto& endpoint : endpoints)
        out.push_back(to_webhook_endpoint_response(std::move(endpoint)));
    return out;
}

Result<WebhookEndpointResponse, RpcError> get_webhook_endpoint(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to fetch webhook endpoint";
    // The client is a temporary, which is enough because this procedure makes a single call.
    return one(TRY(step(ServiceClient::current(), context)).get({ collection, std::move(id) }), context);
}

Result<WebhookEndpointResponse, RpcError> create_webhook_endpoint(Context&, CreateWebhookEndpointRequestDto input)
{
    constexpr std::string_view context = "Failed to create webhook endpoint";
    return one(TRY(step(ServiceClient::current(), context)).post({ collection }, create_body(input)), context);
}

Result<WebhookEndpointResponse, RpcError> update_webhook_endpoint(Context&, std::tuple<std::string, UpdateWebhookEndpointRequestDto> input)
{
    // Bound by reference, so the id can be moved out of the tuple. After the lookup only found.id
    // may be used.
    auto& [id, record] = input;
    auto client = TRY(step(ServiceClient::current(), "Failed to find webhook endpoint"));
    auto found = TRY(find(client, std::move(id)));
    // Only found.id is taken from the lookup. The body is built from the input alone, so
    // attributes that were not given are not sent back with their old values.
    return one(client.patch({ collection, std::move(found.id) }, update_body(record)), "Failed to update webhook endpoint");
}

Result<Null, RpcError> delete_webhook_endpoint(Context&, std::string id)
{
    auto client = TRY(step(ServiceClient::current(), "Failed to find webhook endpoint"));
    auto found = TRY(find(client, std::move(id)));
    // The result stays in scope for the failure branch. On success there is nothing to read, and
    // the page gets a null.
    if (auto done = client.remove({ collection, std::move(found.id) }); !done)
        return fail(to_rpc_error(done.error(), "Failed to delete webhook endpoint"));
    return Null {};
}

}

RouterFragment create_routes()
{
    // The two procedures that only read are queries and the three that change the service are
    // mutations. The name strings are what a caller has to use, so they are part of the interface.
    RouterFragment f;
    f.query("list_webhook_endpoints", &list_webhook_endpoints);
    f.query("get_webhook_endpoint", &get_webhook_endpoint);
    f.mutation("create_webhook_endpoint", &create_webhook_endpoint);
    f.mutation("update_webhook_endpoint", &update_webhook_endpoint);
    f.mutation("delete_webhook_endpoint", &delete_webhook_endpoint);
    return f;
}

} // namespace quorvel_lib::api::handlers::webhook_endpoint
