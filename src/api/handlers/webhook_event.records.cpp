// The delivery states and the strict reading of the service's webhook event resources.

#include <array>

#include <fmt/core.h>

#include "api/handlers/webhook_event.hpp"

namespace quorvel_lib::api::handlers::webhook_event {

namespace {

// One row ties a state to both of its spellings, so the two text functions and the reader below
// cannot disagree about a state.
struct StatusEntry {
    WebhookDeliveryStatus status;
    std::string_view service;
    std::string_view page;
};

// Every enumerator has a row. A state added to the enum without one would get an empty text from
// both text functions, and its service text would be kept as an unknown state.
constexpr std::array status_table {
    StatusEntry { WebhookDeliveryStatus::Delivering, "DELIVERING", "delivering" },
    StatusEntry { WebhookDeliveryStatus::Delivered, "DELIVERED", "delivered" },
    StatusEntry { WebhookDeliveryStatus::Failing, "FAILING", "failing" },
    StatusEntry { WebhookDeliveryStatus::Failed, "FAILED", "failed" },
};

// What the console reads of an event resource; the describe-once reader gives the strictness
// (needed members present with their JSON kind, optional ones absent or null). The payload is
// needed but may be null, which the reader cannot say, so it is looked up on its own.
struct Attributes {
    std::string endpoint;
    std::string event;
    std::string status;
    // Absent and null both end as an empty optional, here and for the body below.
    std::optional<std::int32_t> last_response_code;
    std::optional<std::string> last_response_body;
    records::DateTime created;
    records::DateTime updated;
};

// The innermost part of the account link, which has the shape {"account": {"data": {"id":
// "..."}}}. Only the id is taken from it.
struct Linkage {
    std::string id;
};

// Two optionals follow each other on the way to the account id, this one and
// Relationships::account, and both must hold a value before the id can be used.
struct Relationship {
    std::optional<Linkage> data;
};

struct Relationships {
    std::optional<Relationship> account;
};

struct Resource {
    std::string id;
    // Read so that a resource without a text type is refused; its value is not compared with
    // anything here.
    std::string type;
    Attributes attributes;
    // Not optional, unlike the account inside it: a resource must have the object even when it
    // names no account.
    Relationships relationships;
};

// The record reader also takes arrays in member order; a service resource is always made of
// objects, so anything else where an object belongs is a fault of the answer.
bool objects_where_expected(nlohmann::json const& resource)
{
    // An absent key passes, because reporting a missing member is left to the record reader, which
    // can name its path. Null passes only where the caller allows it.
    auto object_or_absent = [](nlohmann::json const& parent, char const* key, bool null_allowed) {
        auto it = parent.find(key);
        return it == parent.end() || it->is_object() || (null_allowed && it->is_null());
    };
    // The resource itself is checked first, since find() on a JSON array returns end() and would
    // look like an absent member. A null is refused for both attributes and relationships.
    if (!resource.is_object() || !object_or_absent(resource, "attributes", false) || !object_or_absent(resource, "relationships", false))
        return false;
    auto relationships = resource.find("relationships");
    // Nothing deeper to check; records::read then reports the missing member.
    if (relationships == resource.end())
        return true;
    if (!object_or_absent(*relationships, "account", true))
        return false;
    auto account = relationships->find("account");
    // {"account": null} and {"account": {"data": null}} both pass and mean no account, while
    // {"account": {"data": ["x"]}} is refused.
    return account == relationships->end() || !account->is_object() || object_or_absent(*account, "data", true);
}

}

} // namespace quorvel_lib::api::handlers::webhook_event

namespace quorvel_lib::records {

namespace event = api::handlers::webhook_event;

// The specializations need the records namespace, hence the break in the handler's namespace. They
// must stand before the first records::read of a Resource, as a specialization has to be declared
// before its first use.
template<>
struct Describe<event::Attributes> {
    using T = event::Attributes;
    static constexpr std::string_view name = "ServiceWebhookEventAttributes";
    // The keys are the service's camel-case names, such as lastResponseCode for
    // last_response_code. The payload has no entry, so read_service_webhook_event has to look it
    // up itself.
    static constexpr auto members = std::make_tuple(member("endpoint", &T::endpoint), member("event", &T::event),
        member("status", &T::status), member("lastResponseCode", &T::last_response_code),
        member("lastResponseBody", &T::last_response_body), member("created", &T::created),
        member("updated", &T::updated));
};

template<>
struct Describe<event::Linkage> {
    static constexpr std::string_view name = "ServiceLinkage";
    static constexpr auto members = std::make_tuple(member("id", &event::Linkage::id));
};

template<>
struct Describe<event::Relationship> {
    static constexpr std::string_view name = "ServiceRelationship";
    static constexpr auto members = std::make_tuple(member("data", &event::Relationship::data));
};

template<>
struct Describe<event::Relationships> {
    static constexpr std::string_view name = "ServiceWebhookEventRelationships";
    static constexpr auto members = std::make_tuple(member("account", &event::Relationships::account));
};

template<>
struct Describe<event::Resource> {
    using T = event::Resource;
    static constexpr std::string_view name = "ServiceWebhookEventResource";
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("type", &T::type),
        member("attributes", &T::attributes), member("relationships", &T::relationships));
};

} // namespace quorvel_lib::records

namespace quorvel_lib::api::handlers::webhook_event {

std::string_view status_service_text(WebhookDeliveryStatus status)
{
    for (auto const& entry : status_table)
        if (entry.status == status)
            return entry.service;
    // Reached only for a value without a row, such as a number cast to the enum; the caller gets
    // an empty view, not an error.
    return {};
}

std::string_view status_page_text(WebhookDeliveryStatus status)
{
    for (auto const& entry : status_table)
        if (entry.status == status)
            return entry.page;
    return {};
}

// The match is exact and goes by the service's column: "FAILED" gives Failed, while the page's
// "failed" gives none.
std::optional<WebhookDeliveryStatus> read_delivery_status(std::string_view service_text)
{
    for (auto const& entry : status_table)
        if (entry.service == service_text)
            return entry.status;
    return std::nullopt;
}

Result<ServiceWebhookEvent, ServiceError> read_service_webhook_event(nlohmann::json const& resource)
{
    // The middle separator appears only with a path: "invalid webhook event resource: an object
    // was expected", but "invalid webhook event resource: attributes.payload: required member is
    // missing".
    auto unreadable = [](std::string const& where, std::string_view what) {
        return ServiceError::with_text(ServiceErrorKind::Json,
            fmt::format("invalid webhook event resource: {}{}{}", where, where.empty() ? "" : ": ", what));
    };
    // Must run before records::read, which would accept an array in place of an object and fill
    // the members by position.
    if (!objects_where_expected(resource))
        return fail(unreadable("", "an object was expected"));
    Resource r;
    records::ReadError err;
    if (!records::read(resource, r, &err)) {
        // Joins the path with dots, except before an index: the parts "attributes" and "created"
        // give "attributes.created", and a part such as "[0]" is attached directly.
        std::string where;
        for (auto const& part : err.path)
            where += (where.empty() || part.starts_with("[") ? "" : ".") + part;
        return fail(unreadable(where, err.what));
    }
    // operator[] on a const json requires the key to exist. The read above has already failed if
    // attributes was missing, so this line must stay after it.
    auto const& attributes = resource["attributes"];
    // Looking up the iterator tells absence from null: a null payload is found and copied, and
    // only a missing one is refused.
    auto payload = attributes.find("payload");
    if (payload == attributes.end())
        return fail(unreadable("attributes.payload", "required member is missing"));

    // The status goes in as text first, so the variant holds its string alternative until the
    // lookup below. The payload is copied because the resource is const; the texts are moved out
    // of r.
    ServiceWebhookEvent event {
        .id = std::move(r.id),
        .endpoint = std::move(r.attributes.endpoint),
        .payload = *payload,
        .event = std::move(r.attributes.event),
        .status = std::move(r.attributes.status),
        .last_response_code = r.attributes.last_response_code,
        .last_response_body = std::move(r.attributes.last_response_body),
        .created = r.attributes.created,
        .updated = r.attributes.updated,
        .account_id = r.relationships.account && r.relationships.account->data
            ? std::optional<std::string>(std::move(r.relationships.account->data->id))
            : std::nullopt,
    };
    // std::get cannot throw here, since the variant was just filled with a string. The lookup
    // returns the state by value, so replacing the string it was read from is fine; without a
    // match the service's text stays.
    if (auto known = read_delivery_status(std::get<std::string>(event.status)))
        event.status = *known;
    return event;
}

WebhookEventResponse to_webhook_event_response(ServiceWebhookEvent event)
{
    // A known state becomes its page text, so "DELIVERING" ends as "delivering". An unknown text
    // such as "QUEUED" is moved out unchanged, which is why the visitor takes a non-const
    // reference.
    auto status = std::visit([](auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            return std::move(v);
        else
            return std::string(status_page_text(v));
    }, event.status);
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

// Only the values given become pairs, in a fixed order: limit 10, page_number 2 and page_size 25
// give limit=10, page[number]=2, page[size]=25. No value is range-checked, and an empty request
// gives an empty list.
std::vector<std::pair<std::string, std::string>> list_query(ListWebhookEventsRequestDto const& paging)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (paging.limit)
        pairs.emplace_back("limit", std::to_string(*paging.limit));
    if (paging.page_number)
        pairs.emplace_back("page[number]", std::to_string(*paging.page_number));
    if (paging.page_size)
        pairs.emplace_back("page[size]", std::to_string(*paging.page_size));
    return pairs;
}

} // namespace quorvel_lib::api::handlers::webhook_event
