#pragma once
// Webhook events of the active account: their record, the delivery states, and the four event
// procedures ("webhook_events." in the router: a plural prefix for a singular module).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/error.hpp"
#include "api/router.hpp"
#include "client/url.hpp"
#include "records/datetime.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

enum class WebhookDeliveryStatus { Delivering, Delivered, Failing, Failed };

// "DELIVERING" towards the service, "delivering" towards the page.
std::string_view status_service_text(WebhookDeliveryStatus);
std::string_view status_page_text(WebhookDeliveryStatus);
std::optional<WebhookDeliveryStatus> read_delivery_status(std::string_view service_text);

struct WebhookEventResponse {
    std::string id;
    std::string endpoint;
    nlohmann::json payload;
    std::string event;
    std::string status;
    std::optional<std::int32_t> last_response_code;
    std::optional<std::string> last_response_body;
    std::string created;
    std::string updated;
    std::optional<std::string> account_id;
};

struct ListWebhookEventsRequestDto {
    std::optional<std::int32_t> limit;
    std::optional<std::int32_t> page_size;
    std::optional<std::int32_t> page_number;
};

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
Result<ServiceWebhookEvent, ServiceError> read_service_webhook_event(nlohmann::json const& resource);
Result<ServiceWebhookEvent, ServiceError> read_webhook_event_document(nlohmann::json const& document);
Result<std::vector<ServiceWebhookEvent>, ServiceError> read_webhook_event_list(nlohmann::json const& document);
WebhookEventResponse to_webhook_event_response(ServiceWebhookEvent event);

client::QueryPairs list_query(ListWebhookEventsRequestDto const& paging);

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::webhook_event

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::webhook_event::WebhookEventResponse> {
    using T = quorvel_lib::api::handlers::webhook_event::WebhookEventResponse;
    static constexpr std::string_view name = "WebhookEventResponse";
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("endpoint", &T::endpoint),
        member("payload", &T::payload), member("event", &T::event), member("status", &T::status),
        member("last_response_code", &T::last_response_code), member("last_response_body", &T::last_response_body),
        member("created", &T::created), member("updated", &T::updated), member("account_id", &T::account_id));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::webhook_event::ListWebhookEventsRequestDto> {
    using T = quorvel_lib::api::handlers::webhook_event::ListWebhookEventsRequestDto;
    static constexpr std::string_view name = "ListWebhookEventsRequestDto";
    static constexpr auto members = std::make_tuple(member("limit", &T::limit), member("page_size", &T::page_size),
        member("page_number", &T::page_number));
};
