// The delivery states and the strict reading of the service's webhook event resources.

#include <array>

#include <fmt/core.h>

#include "api/handlers/common/attributes.hpp"
#include "api/handlers/common/value_tables.hpp"
#include "api/handlers/webhook_event/documents.hpp"
#include "client/jsonapi.hpp"
#include "util/json_exact.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

namespace {

// One row holds a state with both spellings; the lookups below pick one column to search and
// another to return.
struct StatusEntry {
    WebhookDeliveryStatus status;
    std::string_view service;
    std::string_view page;
};

// All four enumerators have a row. Without one, a state's texts would come back empty and its
// service text would be kept as unknown.
constexpr std::array status_table {
    StatusEntry { WebhookDeliveryStatus::Delivering, "DELIVERING", "delivering" },
    StatusEntry { WebhookDeliveryStatus::Delivered, "DELIVERED", "delivered" },
    StatusEntry { WebhookDeliveryStatus::Failing, "FAILING", "failing" },
    StatusEntry { WebhookDeliveryStatus::Failed, "FAILED", "failed" },
};

using Instant = client::jsonapi::RequiredDateTime;

// The payload must be there, but any JSON value is one, null included.
struct Payload {
    // A type of its own lets the Field specialization below apply to the payload alone and not to
    // nlohmann::json in general.
    nlohmann::json value;
};

struct Attributes {
    std::string endpoint;
    Payload payload;
    std::string event;
    std::string status;
    std::optional<std::int32_t> last_response_code;
    std::optional<std::string> last_response_body;
    Instant created;
    Instant updated;
};

// Describes the event resource to client::jsonapi::Kind, which provides the reading of a resource,
// a single document and a list. The member pointers below refer to the local Attributes struct.
struct EventDocuments {
    using Attributes = webhook_event::Attributes;
    static constexpr std::string_view envelope_struct = "WebhookEventEnvelope";
    static constexpr std::string_view list_envelope_struct = "WebhookEventListEnvelope";
    static constexpr std::string_view data_struct = "WebhookEventData";
    static constexpr std::string_view attributes_struct = "WebhookEventAttributes";
    static constexpr std::string_view relationships_struct = "WebhookEventRelationships";
    // The position here is the index into Resource::related: "account" is entry 0, which
    // to_service_event reads as related[0]. Putting another name before it would make that name's
    // id the account id.
    static constexpr std::array<std::string_view, 1> relationships { "account" };
    static constexpr auto attributes = std::make_tuple(records::member("endpoint", &Attributes::endpoint),
        records::member("payload", &Attributes::payload), records::member("event", &Attributes::event),
        records::member("status", &Attributes::status), records::member("lastResponseCode", &Attributes::last_response_code),
        records::member("lastResponseBody", &Attributes::last_response_body),
        records::member("created", &Attributes::created), records::member("updated", &Attributes::updated));
    // Equals the number of entries in the tuple above, with the two optional ones counted.
    static constexpr size_t attributes_min = 8;
    static constexpr bool relationships_required = true;
};

using Documents = client::jsonapi::Kind<EventDocuments>;

}

} // namespace quorvel_lib::api::handlers::webhook_event


// Stands between the two halves of the handler's namespace because it must be declared before the
// Documents functions below first need a reader for Payload.
template<>
struct quorvel_lib::client::jsonapi::Field<quorvel_lib::api::handlers::webhook_event::Payload> {
    static std::optional<Message> read(Json const* v, std::string_view name, quorvel_lib::api::handlers::webhook_event::Payload& out)
    {
        // A null pointer means that the member is absent. A JSON null is a value and arrives as a
        // view, so it goes on to the parsing below.
        if (!v)
            return fmt::format("missing field `{}`", name);
        // Numbers as the service wrote them (1.10, integers past 64 bits), as metadata keeps them.
        auto exact = util::parse_exact(v->text());
        // If the exact parse gives no value, the view's ordinary tree is used, so a payload that
        // is present does not fail the event.
        out.value = exact ? std::move(exact).value() : v->tree();
        return std::nullopt;
    }
};

namespace quorvel_lib::api::handlers::webhook_event {

namespace {

// Shared by the three readers below, so a single event and one from a list are converted alike. It
// takes the resource as an rvalue and moves the texts and payload out of it; the caller must not
// use them afterwards.
ServiceWebhookEvent to_service_event(client::jsonapi::Resource<EventDocuments>&& data)
{
    auto& a = data.attributes;
    ServiceWebhookEvent event {
        .id = std::move(data.id),
        .endpoint = std::move(a.endpoint),
        .payload = std::move(a.payload.value),
        .event = std::move(a.event),
        .status = std::move(a.status),
        .last_response_code = a.last_response_code,
        .last_response_body = std::move(a.last_response_body),
        .created = a.created.value,
        .updated = a.updated.value,
        .account_id = std::move(data.related[0]),
    };
    // The status was stored as text just above, so std::get finds its string. A known text such as
    // "FAILED" is replaced by the enum value, and any other stays as it came.
    if (auto known = read_delivery_status(std::get<std::string>(event.status)))
        event.status = *known;
    return event;
}

// Gives the reading failures of all three readers the same error kind, Json, with the reader's
// message as the text.
ServiceError unreadable(std::string message) { return ServiceError::with_text(ServiceErrorKind::Json, std::move(message)); }

}

std::string_view status_service_text(WebhookDeliveryStatus status)
{
    // Searches the status column and returns the service column; a value without a row gives an
    // empty view.
    return lookup(status_table, &StatusEntry::status, status, &StatusEntry::service).value_or(std::string_view {});
}

std::string_view status_page_text(WebhookDeliveryStatus status)
{
    return lookup(status_table, &StatusEntry::status, status, &StatusEntry::page).value_or(std::string_view {});
}

std::optional<WebhookDeliveryStatus> read_delivery_status(std::string_view service_text)
{
    // The same table searched by the service's spelling, so the page's lower-case texts are not
    // matched here.
    return lookup(status_table, &StatusEntry::service, service_text, &StatusEntry::status);
}

// Takes the bare resource, while the next function takes the document that wraps it in "data";
// from there on both run the same conversion.
Result<ServiceWebhookEvent, ServiceError> read_service_webhook_event(util::JsonView const& resource)
{
    auto data = Documents::read_resource(resource);
    if (!data)
        return fail(unreadable(std::move(data).error()));
    return to_service_event(std::move(data.value()));
}

Result<ServiceWebhookEvent, ServiceError> read_webhook_event_document(util::JsonView const& document)
{
    auto data = Documents::read_single(document);
    if (!data)
        return fail(unreadable(std::move(data).error()));
    return to_service_event(std::move(data.value()));
}

Result<std::vector<ServiceWebhookEvent>, ServiceError> read_webhook_event_list(util::JsonView const& document)
{
    // The result is one for the whole list: a failure here returns the error and no partial list.
    // An unfamiliar delivery state is not such a failure, as it is settled later in
    // to_service_event.
    auto list = Documents::read_list(document);
    if (!list)
        return fail(unreadable(std::move(list).error()));
    std::vector<ServiceWebhookEvent> events;
    events.reserve(list.value().size());
    // A non-const reference, so that each resource can be moved into its event and its payload is
    // not copied.
    for (auto& data : list.value())
        events.push_back(to_service_event(std::move(data)));
    return events;
}

WebhookEventResponse to_webhook_event_response(ServiceWebhookEvent event)
{
    // status_page_text serves the enum alternative of the variant; the other alternative is
    // already a text.
    auto status = text_of(event.status, &status_page_text);
    return {
        .id = std::move(event.id),
        .endpoint = std::move(event.endpoint),
        .payload = std::move(event.payload),
        .event = std::move(event.event),
        .status = std::move(status),
        .last_response_code = event.last_response_code,
        .last_response_body = std::move(event.last_response_body),
        .created = records::format_rfc3339(event.created),
        .updated = records::format_rfc3339(event.updated),
        .account_id = std::move(event.account_id),
    };
}

client::QueryPairs list_query(ListWebhookEventsRequestDto const& paging) { return paging_query(paging, PageOrder::number_first); }

} // namespace quorvel_lib::api::handlers::webhook_event
