#pragma once
// The service's webhook event documents: the delivery states, the event as the service
// reports it and the list query.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "api/handlers/webhook_event/records.hpp"
#include "client/url.hpp"
#include "records/datetime.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

enum class WebhookDeliveryStatus { Delivering, Delivered, Failing, Failed };

// "DELIVERING" towards the service, "delivering" towards the page.
std::string_view status_service_text(WebhookDeliveryStatus);
std::string_view status_page_text(WebhookDeliveryStatus);
std::optional<WebhookDeliveryStatus> read_delivery_status(std::string_view service_text);

// An event as the service reports it. A delivery state the table does not know is kept as the
// service's text, so one unfamiliar event never hides the others of a list.
struct ServiceWebhookEvent {
    std::string id;
    std::string endpoint;
    nlohmann::json payload;
    std::string event;
    std::variant<WebhookDeliveryStatus, std::string> status;
    std::optional<std::int32_t> last_response_code;
    std::optional<std::string> last_response_body;
    records::DateTime created;
    records::DateTime updated;
    std::optional<std::string> account_id;
};

// Reading of the service's event resources and documents ({"data": event} and
// {"data": [events]}); a missing needed member or a wrong JSON kind is a Json failure.
Result<ServiceWebhookEvent, ServiceError> read_service_webhook_event(util::JsonView const& resource);
Result<ServiceWebhookEvent, ServiceError> read_webhook_event_document(util::JsonView const& document);
Result<std::vector<ServiceWebhookEvent>, ServiceError> read_webhook_event_list(util::JsonView const& document);
WebhookEventResponse to_webhook_event_response(ServiceWebhookEvent event);

client::QueryPairs list_query(ListWebhookEventsRequestDto const& paging);

} // namespace quorvel_lib::api::handlers::webhook_event
