// The webhook event procedures. Retry and delete read the event first and act on the id that
// the service returned; both calls go through one client, so they reach the same account even
// when the active account changes in between.

#include "api/handlers/webhook_event.hpp"

#include "client/service_client.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

using client::ServiceClient;
using records::Null;

namespace {

constexpr char const* collection = "webhook-events";

// The failure of a step under its context text.
template<class T>
Result<T, RpcError> step(Result<T, ServiceError>&& result, std::string_view context)
{
    if (!result)
        return fail(to_rpc_error(result.error(), context));
    return std::move(result).value();
}

Result<WebhookEventResponse, RpcError> one(Result<nlohmann::json, ServiceError>&& answer, std::string_view context)
{
    auto document = TRY(step(std::move(answer), context));
    return to_webhook_event_response(TRY(step(read_webhook_event_document(document), context)));
}

// The event as the service has it now, or the failure under "Failed to find ...".
Result<ServiceWebhookEvent, RpcError> find(ServiceClient const& client, std::string id)
{
    constexpr std::string_view context = "Failed to find webhook event";
    auto document = TRY(step(client.get({ collection, std::move(id) }), context));
    return step(read_webhook_event_document(document), context);
}

Result<std::vector<WebhookEventResponse>, RpcError> list_webhook_events(Context&, std::optional<ListWebhookEventsRequestDto> paging)
{
    constexpr std::string_view context = "Failed to fetch webhook events";
    auto client = TRY(step(ServiceClient::current(), context));
    auto document = TRY(step(client.get({ collection }, paging ? list_query(*paging) : client::QueryPairs {}), context));
    auto events = TRY(step(read_webhook_event_list(document), context));
    std::vector<WebhookEventResponse> out;
    out.reserve(events.size());
    for (auto& event : events)
        out.push_back(to_webhook_event_response(std::move(event)));
    return out;
}

Result<WebhookEventResponse, RpcError> get_webhook_event(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to fetch webhook event";
    return one(TRY(step(ServiceClient::current(), context)).get({ collection, std::move(id) }), context);
}

Result<WebhookEventResponse, RpcError> retry_webhook_event(Context&, std::string id)
{
    auto client = TRY(step(ServiceClient::current(), "Failed to find webhook event"));
    auto found = TRY(find(client, std::move(id)));
    return one(client.post({ collection, std::move(found.id), "actions", "retry" }), "Failed to retry webhook event");
}

Result<Null, RpcError> delete_webhook_event(Context&, std::string id)
{
    auto client = TRY(step(ServiceClient::current(), "Failed to find webhook event"));
    auto found = TRY(find(client, std::move(id)));
    if (auto done = client.remove({ collection, std::move(found.id) }); !done)
        return fail(to_rpc_error(done.error(), "Failed to delete webhook event"));
    return Null {};
}

}

RouterFragment create_routes()
{
    RouterFragment f;
    f.query("list_webhook_events", &list_webhook_events);
    f.query("get_webhook_event", &get_webhook_event);
    f.mutation("retry_webhook_event", &retry_webhook_event);
    f.mutation("delete_webhook_event", &delete_webhook_event);
    return f;
}

} // namespace quorvel_lib::api::handlers::webhook_event
