#pragma once
// The webhook event records that the page exchanges with the native side.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/record.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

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
    std::optional<std::string> page_cursor;
};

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
        member("page_number", &T::page_number), added_member("page_cursor", &T::page_cursor));
};
