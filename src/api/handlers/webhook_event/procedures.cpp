// The webhook event procedures. Retry and delete read the event first and act on the id that
// the service returned.

#include "api/handlers/webhook_event/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/webhook_event/documents.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

namespace {

struct EventKind {
    using Response = WebhookEventResponse;
    using ListInput = ListWebhookEventsRequestDto;
    static constexpr std::string_view collection = "webhook-events";
    static constexpr KindNames names { "webhook event", "webhook events" };

    static constexpr auto read_document = &read_webhook_event_document;
    static constexpr auto read_list_document = &read_webhook_event_list;
    static constexpr auto to_response = &to_webhook_event_response;
    static constexpr auto list_query = &webhook_event::list_query;
};

using Calls = RecordCalls<EventKind>;

Result<WebhookEventResponse, RpcError> retry_webhook_event(Context&, std::string id)
{
    return Calls::act_on_found(std::move(id), "retry", "Failed to retry webhook event");
}

}

// Retry comes before delete among the page's procedures.
RouterFragment create_routes()
{
    return procedures_of(EventKind::names, list_entry<EventKind>, get_entry<EventKind>, as_mutation("retry", &retry_webhook_event),
        delete_entry<EventKind>);
}

} // namespace quorvel_lib::api::handlers::webhook_event
