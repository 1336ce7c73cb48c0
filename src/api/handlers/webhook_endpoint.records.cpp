// The endpoint values, the strict reading of the service's endpoint resources, and the
// requests that the endpoint procedures send.

#include <array>

#include <fmt/core.h>

#include "api/handlers/webhook_endpoint.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

namespace {

// One row per algorithm with its three spellings. They are not interchangeable: each lookup below
// names the columns it accepts.
struct AlgorithmEntry {
    WebhookSignatureAlgorithm algorithm;
    // Shown to the page in responses; not accepted as input.
    std::string_view display;
    std::string_view text;       // accepted from the page, written to the service
    std::string_view key_type;   // the service's other spelling in its answers
};

// A new algorithm needs a row here, or its text is not recognised and entry_of falls back to the
// first row. Keep the row that should serve as fallback in front.
constexpr std::array algorithm_table {
    AlgorithmEntry { WebhookSignatureAlgorithm::Ed25519, "Ed25519", "ed25519", "ED25519" },
    AlgorithmEntry { WebhookSignatureAlgorithm::RsaPssSha256, "RsaPssSha256", "rsa-pss-sha256", "RSA_2048_PSS_SHA256" },
    AlgorithmEntry { WebhookSignatureAlgorithm::RsaSha256, "RsaSha256", "rsa-sha256", "RSA_2048_PKCS1_SHA256" },
};

struct EventEntry {
    WebhookEventType type;
    std::string_view text;
};

// Used in both directions, so each type and each text should appear once: the searches stop at the
// first match, and a later duplicate would never be found.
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

// Linear search over three rows. The result refers to static data, so the string views taken from
// it stay valid.
AlgorithmEntry const& entry_of(WebhookSignatureAlgorithm algorithm)
{
    for (auto const& entry : algorithm_table)
        if (entry.algorithm == algorithm)
            return entry;
    // A value without a row gets the Ed25519 entry, because a reference has to be returned.
    return algorithm_table[0];
}

// What the console reads of an endpoint resource; the describe-once reader gives the
// strictness (needed members present with their JSON kind, optional ones absent or null).
struct Attributes {
    std::string url;
    // Absent and null both end up as an empty list in ServiceWebhookEndpoint.
    std::optional<std::vector<std::string>> subscriptions;
    // Read as free text, so an algorithm the table does not know does not make the whole endpoint
    // unreadable.
    std::string signature_algorithm;
    records::DateTime created;
    records::DateTime updated;
};

// Only the id is kept of a link; a "type" beside it is not described.
struct Linkage {
    std::string id;
};

// An empty data means that nothing is linked, which linked_id turns into no id.
struct Relationship {
    std::optional<Linkage> data;
};

struct Relationships {
    std::optional<Relationship> account;
    std::optional<Relationship> environment;
};

struct Resource {
    std::string id;
    Attributes attributes;
    std::optional<Relationships> relationships;
};

// The record reader also takes arrays in member order; a service resource is always made of
// objects, so anything else where an object belongs is a fault of the answer.
bool objects_where_expected(nlohmann::json const& resource)
{
    // An absent key passes here even for "attributes". The record reader refuses that later, and
    // can then name the missing member in its error.
    auto object_or_absent = [](nlohmann::json const& parent, char const* key, bool null_allowed) {
        auto it = parent.find(key);
        return it == parent.end() || it->is_object() || (null_allowed && it->is_null());
    };
    // The resource has to be an object before its keys are looked at. "relationships" may be null,
    // "attributes" may not.
    if (!resource.is_object() || !object_or_absent(resource, "attributes", false) || !object_or_absent(resource, "relationships", true))
        return false;
    auto relationships = resource.find("relationships");
    // Without relationships there is nothing deeper to check. The end test has to come first,
    // since the end iterator must not be dereferenced.
    if (relationships == resource.end() || relationships->is_null())
        return true;
    // Each link is checked at two levels: { "account": { "data": null } } and { "account": null }
    // pass, while { "account": [] } and { "account": { "data": ["x"] } } fail.
    for (char const* name : { "account", "environment" }) {
        if (!object_or_absent(*relationships, name, true))
            return false;
        auto it = relationships->find(name);
        if (it != relationships->end() && it->is_object() && !object_or_absent(*it, "data", true))
            return false;
    }
    return true;
}

}

} // namespace quorvel_lib::api::handlers::webhook_endpoint

namespace quorvel_lib::records {

namespace endpoint = api::handlers::webhook_endpoint;

// The specializations have to stand in the records namespace and before the first records::read of
// a Resource, which is why the endpoint namespace is closed and opened again around them.
template<>
struct Describe<endpoint::Attributes> {
    using T = endpoint::Attributes;
    static constexpr std::string_view name = "ServiceWebhookEndpointAttributes";
    // The strings are the service's JSON keys, so signatureAlgorithm is in camel case while the
    // C++ member is not.
    static constexpr auto members = std::make_tuple(member("url", &T::url), member("subscriptions", &T::subscriptions),
        member("signatureAlgorithm", &T::signature_algorithm), member("created", &T::created),
        member("updated", &T::updated));
};

template<>
struct Describe<endpoint::Linkage> {
    static constexpr std::string_view name = "ServiceLinkage";
    static constexpr auto members = std::make_tuple(member("id", &endpoint::Linkage::id));
};

template<>
struct Describe<endpoint::Relationship> {
    static constexpr std::string_view name = "ServiceRelationship";
    static constexpr auto members = std::make_tuple(member("data", &endpoint::Relationship::data));
};

template<>
struct Describe<endpoint::Relationships> {
    using T = endpoint::Relationships;
    static constexpr std::string_view name = "ServiceWebhookEndpointRelationships";
    static constexpr auto members = std::make_tuple(member("account", &T::account), member("environment", &T::environment));
};

template<>
struct Describe<endpoint::Resource> {
    using T = endpoint::Resource;
    static constexpr std::string_view name = "ServiceWebhookEndpointResource";
    // Nested records are read through their own descriptions, so this one tuple covers the whole
    // tree from the resource down to the linked ids.
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("attributes", &T::attributes),
        member("relationships", &T::relationships));
};

} // namespace quorvel_lib::records

namespace quorvel_lib::api::handlers::webhook_endpoint {

namespace {

// The pointer to member picks account or environment, so both links go through the same three
// presence checks.
std::optional<std::string> linked_id(std::optional<Relationships> const& relationships, std::optional<Relationship> Relationships::*which)
{
    // Tested from the outside in; each test relies on the one before it for a value to
    // dereference.
    if (!relationships || !((*relationships).*which) || !((*relationships).*which)->data)
        return std::nullopt;
    // Copied and not moved, because the relationships are only lent to this function.
    return ((*relationships).*which)->data->id;
}

}

std::string_view display_name(WebhookSignatureAlgorithm algorithm) { return entry_of(algorithm).display; }
std::string_view service_text(WebhookSignatureAlgorithm algorithm) { return entry_of(algorithm).text; }

// For input from the page: only the text column counts, and case matters. "rsa-sha256" gives
// RsaSha256; "RSA_2048_PKCS1_SHA256" gives nothing.
std::optional<WebhookSignatureAlgorithm> parse_signature_algorithm(std::string_view text)
{
    for (auto const& entry : algorithm_table)
        if (entry.text == text)
            return entry.algorithm;
    return std::nullopt;
}

// For answers of the service, where either spelling may occur: "ed25519" and "ED25519" both give
// Ed25519.
std::optional<WebhookSignatureAlgorithm> read_signature_algorithm(std::string_view text)
{
    for (auto const& entry : algorithm_table)
        if (entry.text == text || entry.key_type == text)
            return entry.algorithm;
    return std::nullopt;
}

std::string_view event_type_text(WebhookEventType type)
{
    for (auto const& entry : event_table)
        if (entry.type == type)
            return entry.text;
    // A type without a row gives an empty view, not an error, so a new enum value needs its row
    // before it is sent.
    return {};
}

std::optional<WebhookEventType> parse_webhook_event(std::string_view text)
{
    for (auto const& entry : event_table)
        if (entry.text == text)
            return entry.type;
    return std::nullopt;
}

// Texts without a row are left out; order and duplicates are kept. For example, "user.created",
// "x", "user.created" gives UserCreated twice.
std::vector<WebhookEventType> filter_subscriptions(std::vector<std::string> const& texts)
{
    std::vector<WebhookEventType> types;
    for (auto const& text : texts)
        if (auto type = parse_webhook_event(text))
            types.push_back(*type);
    return types;
}

// Checks the shape, reads the record, then flattens it: the nested attributes and links become
// direct members of the endpoint. Each failure is a Json error that begins with the same words.
Result<ServiceWebhookEndpoint, ServiceError> read_service_webhook_endpoint(nlohmann::json const& resource)
{
    // Without a place the message goes straight to the reason, so the colon after the place is
    // added only when there is one.
    auto unreadable = [](std::string const& where, std::string_view what) {
        return ServiceError::with_text(ServiceErrorKind::Json,
            fmt::format("invalid webhook endpoint resource: {}{}{}", where, where.empty() ? "" : ": ", what));
    };
    if (!objects_where_expected(resource))
        return fail(unreadable("", "an object was expected"));
    Resource r;
    records::ReadError err;
    if (!records::read(resource, r, &err)) {
        // Builds a readable path: names are joined by dots, index parts are appended directly. The
        // parts "attributes", "subscriptions" and "[2]" become "attributes.subscriptions[2]".
        std::string where;
        for (auto const& part : err.path)
            where += (where.empty() || part.starts_with("[") ? "" : ".") + part;
        return fail(unreadable(where, err.what));
    }
    // The strings are moved out of r, which is not used for them again. The relationships stay
    // whole, so both linked_id calls can read them.
    ServiceWebhookEndpoint endpoint {
        .id = std::move(r.id),
        .url = std::move(r.attributes.url),
        .subscriptions = std::move(r.attributes.subscriptions).value_or(std::vector<std::string> {}),
        .signature_algorithm = std::move(r.attributes.signature_algorithm),
        .created = r.attributes.created,
        .updated = r.attributes.updated,
        .account_id = linked_id(r.relationships, &Relationships::account),
        .environment_id = linked_id(r.relationships, &Relationships::environment),
    };
    // The variant was filled from a string just above, so the get cannot throw. A known spelling
    // is replaced by its enum value; an unknown one stays as the service wrote it.
    if (auto known = read_signature_algorithm(std::get<std::string>(endpoint.signature_algorithm)))
        endpoint.signature_algorithm = *known;
    return endpoint;
}

// Takes the endpoint by value so that its strings can be moved into the response.
WebhookEndpointResponse to_webhook_endpoint_response(ServiceWebhookEndpoint endpoint)
{
    // An unknown algorithm is passed on as the service's text, a known one by its display name.
    // "RSA_2048_PSS_SHA256" therefore reaches the page as "RsaPssSha256".
    auto algorithm = std::visit([](auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            return std::move(v);
        else
            return std::string(display_name(v));
    }, endpoint.signature_algorithm);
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

// Only members that are set become pairs, and a set zero is sent as "0". Page number 2 with page
// size 50 gives page[number]=2 and page[size]=50, in that order.
std::vector<std::pair<std::string, std::string>> list_query(ListWebhookEndpointsRequestDto const& paging)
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

namespace {

// The part that create and update share. An absent member leaves its key out, so an update does
// not touch that attribute.
void put_common(nlohmann::json& attributes, std::optional<std::vector<std::string>> const& subscriptions,
    std::optional<std::string> const& signature_algorithm)
{
    // The round trip through the enum means that only texts from the event table are written.
    if (subscriptions) {
        auto list = nlohmann::json::array();
        for (auto type : filter_subscriptions(*subscriptions))
            list.push_back(event_type_text(type));
        attributes["subscriptions"] = std::move(list);
    }
    // Written in the service's spelling from the table; a text that does not parse adds no key.
    if (signature_algorithm)
        if (auto algorithm = parse_signature_algorithm(*signature_algorithm))
            attributes["signatureAlgorithm"] = service_text(*algorithm);
}

}

nlohmann::json create_body(CreateWebhookEndpointRequestDto const& input)
{
    // nlohmann builds an object from a braced list when each element is a pair that begins with a
    // string. Keep the double braces around a single pair.
    nlohmann::json attributes = { { "url", input.url } };
    put_common(attributes, input.subscriptions, input.signature_algorithm);
    nlohmann::json data = { { "type", "webhook-endpoints" }, { "attributes", std::move(attributes) } };
    // The environment is a link beside the attributes, not an attribute. Without an id the whole
    // relationships key is left out.
    if (input.environment_id)
        data["relationships"] = { { "environment", { { "data", { { "type", "environments" }, { "id", *input.environment_id } } } } } };
    return { { "data", std::move(data) } };
}

// The body names no id; the path of the request does. An environment cannot be changed this way,
// as the body has no relationships.
nlohmann::json update_body(UpdateWebhookEndpointRequestDto const& input)
{
    // Explicitly an object: a default JSON value is null, so an update with nothing set would
    // otherwise send "attributes": null instead of {}.
    nlohmann::json attributes = nlohmann::json::object();
    if (input.url)
        attributes["url"] = *input.url;
    put_common(attributes, input.subscriptions, input.signature_algorithm);
    return { { "data", { { "type", "webhook-endpoints" }, { "attributes", std::move(attributes) } } } };
}

} // namespace quorvel_lib::api::handlers::webhook_endpoint
