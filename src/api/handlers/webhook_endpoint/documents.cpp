// The endpoint values, the strict reading of the service's endpoint resources, and the
// requests that the endpoint procedures send.

#include <array>

#include <fmt/core.h>

#include "api/handlers/common/attributes.hpp"
#include "api/handlers/common/resource_documents.hpp"
#include "api/handlers/common/value_tables.hpp"
#include "api/handlers/webhook_endpoint/documents.hpp"
#include "client/jsonapi.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

namespace {

// One row per algorithm. The display name goes to the page, text travels in requests, and both
// text and key_type are understood in answers.
struct AlgorithmEntry {
    WebhookSignatureAlgorithm algorithm;
    std::string_view display;
    std::string_view text;       // accepted from the page, written to the service
    std::string_view key_type;   // the service's other spelling in its answers
};

// The first row doubles as the fallback of entry_of, so its position matters.
constexpr std::array algorithm_table {
    AlgorithmEntry { WebhookSignatureAlgorithm::Ed25519, "Ed25519", "ed25519", "ED25519" },
    AlgorithmEntry { WebhookSignatureAlgorithm::RsaPssSha256, "RsaPssSha256", "rsa-pss-sha256", "RSA_2048_PSS_SHA256" },
    AlgorithmEntry { WebhookSignatureAlgorithm::RsaSha256, "RsaSha256", "rsa-sha256", "RSA_2048_PKCS1_SHA256" },
};

struct EventEntry {
    WebhookEventType type;
    std::string_view text;
};

// Links the enum and the event texts for the two lookups below. Outgoing subscriptions do not pass
// through it, so a missing row does not stop an event type from being sent.
constexpr std::array event_table {
    EventEntry { WebhookEventType::All, "*" },
    EventEntry { WebhookEventType::AccountBillingUpdated, "account.billing.updated" },
    EventEntry { WebhookEventType::AccountPlanUpdated, "account.plan.updated" },
    EventEntry { WebhookEventType::AccountUpdated, "account.updated" },
    EventEntry { WebhookEventType::LicenseCreated, "license.created" },
    EventEntry { WebhookEventType::LicenseDeleted, "license.deleted" },
    EventEntry { WebhookEventType::LicenseExpired, "license.expired" },
    EventEntry { WebhookEventType::LicenseReinstated, "license.reinstated" },
    EventEntry { WebhookEventType::LicenseRenewed, "license.renewed" },
    EventEntry { WebhookEventType::LicenseRevoked, "license.revoked" },
    EventEntry { WebhookEventType::LicenseSuspended, "license.suspended" },
    EventEntry { WebhookEventType::LicenseUpdated, "license.updated" },
    EventEntry { WebhookEventType::LicenseValidationFailed, "license.validation.failed" },
    EventEntry { WebhookEventType::LicenseValidationSucceeded, "license.validation.succeeded" },
    EventEntry { WebhookEventType::MachineCreated, "machine.created" },
    EventEntry { WebhookEventType::MachineDeleted, "machine.deleted" },
    EventEntry { WebhookEventType::MachineHeartbeatDead, "machine.heartbeat.dead" },
    EventEntry { WebhookEventType::MachineHeartbeatPing, "machine.heartbeat.ping" },
    EventEntry { WebhookEventType::MachineHeartbeatReset, "machine.heartbeat.reset" },
    EventEntry { WebhookEventType::MachineUpdated, "machine.updated" },
    EventEntry { WebhookEventType::UserBanned, "user.banned" },
    EventEntry { WebhookEventType::UserCreated, "user.created" },
    EventEntry { WebhookEventType::UserDeleted, "user.deleted" },
    EventEntry { WebhookEventType::UserUnbanned, "user.unbanned" },
    EventEntry { WebhookEventType::UserUpdated, "user.updated" },
};

AlgorithmEntry const& entry_of(WebhookSignatureAlgorithm algorithm)
{
    for (auto const& entry : algorithm_table)
        if (entry.algorithm == algorithm)
            return entry;
    // Reached only for a value that has no row; it then counts as Ed25519.
    return algorithm_table[0];
}

using Instant = client::jsonapi::RequiredDateTime;

// The attributes as the service sends them. The algorithm is still text here and is matched to the
// table only in to_service_endpoint.
struct Attributes {
    std::string url;
    std::optional<std::vector<std::string>> subscriptions;
    std::string signature_algorithm;
    Instant created;
    Instant updated;
};

// Tells the shared JSON:API reader what an endpoint looks like: which attributes to read into
// which members, and which links to follow.
struct EndpointDocuments {
    using Attributes = webhook_endpoint::Attributes;
    static constexpr std::string_view envelope_struct = "WebhookEndpointEnvelope";
    static constexpr std::string_view list_envelope_struct = "WebhookEndpointListEnvelope";
    static constexpr std::string_view data_struct = "WebhookEndpointData";
    static constexpr std::string_view attributes_struct = "WebhookEndpointAttributes";
    static constexpr std::string_view relationships_struct = "WebhookEndpointRelationships";
    // The order is a contract with to_service_endpoint, which takes related[0] as the account and
    // related[1] as the environment. Swapping the names here alone would swap the two ids.
    static constexpr std::array<std::string_view, 2> relationships { "account", "environment" };
    // The strings are the service's JSON keys; signatureAlgorithm differs from the name of its
    // member.
    static constexpr auto attributes = std::make_tuple(records::member("url", &Attributes::url),
        records::member("subscriptions", &Attributes::subscriptions),
        records::member("signatureAlgorithm", &Attributes::signature_algorithm),
        records::member("created", &Attributes::created), records::member("updated", &Attributes::updated));
    static constexpr size_t attributes_min = 5;
};

}


namespace {

// Turns a resource that has already been read into the endpoint value. It has no failure path:
// missing subscriptions become an empty list and an unknown algorithm is kept as text.
ServiceWebhookEndpoint to_service_endpoint(client::jsonapi::Resource<EndpointDocuments>&& data)
{
    auto& a = data.attributes;
    ServiceWebhookEndpoint endpoint {
        .id = std::move(data.id),
        .url = std::move(a.url),
        .subscriptions = std::move(a.subscriptions).value_or(std::vector<std::string> {}),
        .signature_algorithm = std::move(a.signature_algorithm),
        .created = a.created.value,
        .updated = a.updated.value,
        .account_id = std::move(data.related[0]),
        .environment_id = std::move(data.related[1]),
    };
    // The get relies on the variant having just been filled from a string. "RSA_2048_PKCS1_SHA256"
    // becomes RsaSha256; a text in neither column is left alone.
    if (auto known = read_signature_algorithm(std::get<std::string>(endpoint.signature_algorithm)))
        endpoint.signature_algorithm = *known;
    return endpoint;
}

using Reader = ResourceDocuments<EndpointDocuments, &to_service_endpoint>;

}

std::string_view display_name(WebhookSignatureAlgorithm algorithm) { return entry_of(algorithm).display; }
std::string_view service_text(WebhookSignatureAlgorithm algorithm) { return entry_of(algorithm).text; }

// Accepts the request spelling only, so "ED25519" and the display name "Ed25519" give nothing.
std::optional<WebhookSignatureAlgorithm> parse_signature_algorithm(std::string_view text)
{
    return lookup(algorithm_table, &AlgorithmEntry::text, text, &AlgorithmEntry::algorithm);
}

// Searches two columns, which is why it has its own loop beside the single-column lookup used by
// its neighbours.
std::optional<WebhookSignatureAlgorithm> read_signature_algorithm(std::string_view text)
{
    for (auto const& entry : algorithm_table)
        if (entry.text == text || entry.key_type == text)
            return entry.algorithm;
    return std::nullopt;
}

std::string_view event_type_text(WebhookEventType type)
{
    // A type without a row gives an empty view instead of a failure.
    return lookup(event_table, &EventEntry::type, type, &EventEntry::text).value_or(std::string_view {});
}

std::optional<WebhookEventType> parse_webhook_event(std::string_view text)
{
    return lookup(event_table, &EventEntry::text, text, &EventEntry::type);
}

// For a bare resource; the next two functions take a whole document with one endpoint or with a
// list. All three go through the same Reader and so through to_service_endpoint.
Result<ServiceWebhookEndpoint, ServiceError> read_service_webhook_endpoint(util::JsonView const& resource) { return Reader::resource(resource); }

Result<ServiceWebhookEndpoint, ServiceError> read_webhook_endpoint_document(util::JsonView const& document) { return Reader::single(document); }

Result<std::vector<ServiceWebhookEndpoint>, ServiceError> read_webhook_endpoint_list(util::JsonView const& document) { return Reader::list(document); }

// Last step on the way to the page: times become RFC 3339 text, and the strings are moved out of
// the endpoint, which is why it is taken by value.
WebhookEndpointResponse to_webhook_endpoint_response(ServiceWebhookEndpoint endpoint)
{
    // display_name is applied to a known algorithm, so the page sees "RsaSha256" and not the
    // service's spelling.
    auto algorithm = text_of(endpoint.signature_algorithm, &display_name);
    return {
        .id = std::move(endpoint.id),
        .url = std::move(endpoint.url),
        .subscriptions = std::move(endpoint.subscriptions),
        .signature_algorithm = std::move(algorithm),
        .created = records::format_rfc3339(endpoint.created),
        .updated = records::format_rfc3339(endpoint.updated),
        .account_id = std::move(endpoint.account_id),
        .environment_id = std::move(endpoint.environment_id),
    };
}

client::QueryPairs list_query(ListWebhookEndpointsRequestDto const& paging) { return paging_query(paging, PageOrder::number_first); }

namespace {

// Event types go out as given, those the console has no box for too: the service has more than
// the console knows, adds new ones and checks them itself. It refuses an endpoint subscribed to
// nothing, so an empty list is refused here instead of being sent to fail.
Result<void> put_common(nlohmann::json& attributes, std::optional<std::vector<std::string>> const& subscriptions,
    std::optional<std::string> const& signature_algorithm)
{
    // Absent and empty differ: absent leaves the key out, so an update keeps the present
    // subscriptions, while empty ends the call with an error.
    if (subscriptions) {
        if (subscriptions->empty())
            return fail("\"subscriptions\" must hold at least one event type");
        // Copied without a look at the event table, so order and duplicates stay as given.
        attributes["subscriptions"] = *subscriptions;
    }
    // Unlike the event types, the algorithm is translated through the table, and the key is added
    // only when the text is known there.
    if (signature_algorithm)
        if (auto algorithm = parse_signature_algorithm(*signature_algorithm))
            attributes["signatureAlgorithm"] = service_text(*algorithm);
    return {};
}

}

// Gives the request body, or the refusal from put_common before anything is sent.
Result<nlohmann::json> create_body(CreateWebhookEndpointRequestDto const& input)
{
    nlohmann::json attributes = { { "url", input.url } };
    // Has to run before the attributes are moved into data below. On failure the half-filled
    // object is dropped with the return.
    TRY(put_common(attributes, input.subscriptions, input.signature_algorithm));
    nlohmann::json data = { { "type", "webhook-endpoints" }, { "attributes", std::move(attributes) } };
    // The environment is sent as a link next to the attributes: { "environment": { "data": {
    // "type": "environments", "id": ... } } }. Without an id the body has no relationships key.
    if (input.environment_id)
        data["relationships"] = { { "environment", { { "data", { { "type", "environments" }, { "id", *input.environment_id } } } } } };
    // The type is named so that the braces build the JSON object first and the Result then wraps
    // it.
    return nlohmann::json { { "data", std::move(data) } };
}

Result<nlohmann::json> update_body(UpdateWebhookEndpointRequestDto const& input)
{
    // Starts as an empty object because a default JSON value is null; an update with nothing given
    // then sends "attributes": {}.
    nlohmann::json attributes = nlohmann::json::object();
    put(attributes, "url", given(input.url));
    // given brings the update members into the optional form that create passes directly, so both
    // requests follow the same rules for subscriptions and algorithm.
    TRY(put_common(attributes, given(input.subscriptions), given(input.signature_algorithm)));
    // The id is not part of this body; the caller puts it into the request path.
    return nlohmann::json { { "data", { { "type", "webhook-endpoints" }, { "attributes", std::move(attributes) } } } };
}

} // namespace quorvel_lib::api::handlers::webhook_endpoint
