// The webhook event procedures. Retry and delete read the event first and act on the id that
// the service returned.

#include "api/handlers/webhook_event/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/webhook_event/documents.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

using records::Null;

namespace {

struct EventKind {
    using Response = WebhookEventResponse;
    static constexpr std::string_view collection = "webhook-events";
    static constexpr KindNames names { "webhook event", "webhook events" };

    static constexpr auto read_document = &read_webhook_event_document;
    static constexpr auto read_list_document = &read_webhook_event_list;
    static constexpr auto to_response = &to_webhook_event_response;
};

using Calls = RecordCalls<EventKind>;

Result<std::vector<WebhookEventResponse>, RpcError> list_webhook_events(Context&, std::optional<ListWebhookEventsRequestDto> paging)
{
    return Calls::list(paging ? list_query(*paging) : client::QueryPairs {});
}

Result<WebhookEventResponse, RpcError> get_webhook_event(Context&, std::string id) { return Calls::get(std::move(id)); }

Result<WebhookEventResponse, RpcError> retry_webhook_event(Context&, std::string id)
{
    return Calls::act_on_found(std::move(id), "retry", "Failed to retry webhook event");
}

Result<Null, RpcError> delete_webhook_event(Context&, std::string id) { return Calls::remove(std::move(id)); }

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
