/*
 * Plain structs carry endpoints out to the page and bring the page's create, update and list input
 * in. A Describe specialization for each struct pairs its C++ members with the names used on the
 * wire, and the Clearable specialization at the end adds the rule for nulls in an update. The
 * structs hold texts and numbers only; known algorithms and parsed times live in the service-side
 * types of documents.hpp, which has the functions that convert between the two.
 */
#pragma once
// The webhook endpoint records that the page exchanges with the native side.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/handlers/common/changes.hpp"
#include "records/record.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

struct WebhookEndpointResponse {
    std::string id;
    std::string url;
    std::vector<std::string> subscriptions;
    // Text and not the enum, because ServiceWebhookEndpoint can hold an algorithm that the table
    // does not know.
    std::string signature_algorithm;
    std::string created;
    std::string updated;
    std::optional<std::string> account_id;
    std::optional<std::string> environment_id;
};

struct CreateWebhookEndpointRequestDto {
    std::string url;
    // Absent and empty are different inputs: an absent list holds no value, while an empty one is
    // refused by create_body.
    std::optional<std::vector<std::string>> subscriptions;
    std::optional<std::string> signature_algorithm;
    // Can be given only on creation; the update record has no such member.
    std::optional<std::string> environment_id;
};

// Every member is tri-state, so that a member left out is told from one given; none of these
// attributes can be cleared, so a null one is refused (in the array form it leaves the
// attribute as absence does).
struct UpdateWebhookEndpointRequestDto {
    records::Tri<std::string> url;
    records::Tri<std::vector<std::string>> subscriptions;
    records::Tri<std::string> signature_algorithm;
};

struct ListWebhookEndpointsRequestDto {
    std::optional<std::int32_t> limit;
    std::optional<std::int32_t> page_size;
    std::optional<std::int32_t> page_number;
    std::optional<std::string> page_cursor;
};

} // namespace quorvel_lib::api::handlers::webhook_endpoint

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::webhook_endpoint::WebhookEndpointResponse> {
    using T = quorvel_lib::api::handlers::webhook_endpoint::WebhookEndpointResponse;
    static constexpr std::string_view name = "WebhookEndpointResponse";
    // The order counts as well as the names, since records can also come as arrays in member
    // order. Moving an entry would change what each array position means.
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("url", &T::url),
        member("subscriptions", &T::subscriptions), member("signature_algorithm", &T::signature_algorithm),
        member("created", &T::created), member("updated", &T::updated), member("account_id", &T::account_id),
        member("environment_id", &T::environment_id));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::webhook_endpoint::CreateWebhookEndpointRequestDto> {
    using T = quorvel_lib::api::handlers::webhook_endpoint::CreateWebhookEndpointRequestDto;
    static constexpr std::string_view name = "CreateWebhookEndpointRequestDto";
    static constexpr auto members = std::make_tuple(member("url", &T::url), member("subscriptions", &T::subscriptions),
        member("signature_algorithm", &T::signature_algorithm), member("environment_id", &T::environment_id));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::webhook_endpoint::UpdateWebhookEndpointRequestDto> {
    using T = quorvel_lib::api::handlers::webhook_endpoint::UpdateWebhookEndpointRequestDto;
    static constexpr std::string_view name = "UpdateWebhookEndpointRequestDto";
    // These three names are the whole of what an update can carry; account, environment and times
    // have no entry.
    static constexpr auto members = std::make_tuple(member("url", &T::url), member("subscriptions", &T::subscriptions),
        member("signature_algorithm", &T::signature_algorithm));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::webhook_endpoint::ListWebhookEndpointsRequestDto> {
    using T = quorvel_lib::api::handlers::webhook_endpoint::ListWebhookEndpointsRequestDto;
    static constexpr std::string_view name = "ListWebhookEndpointsRequestDto";
    // page_cursor stands last and is registered with added_member, unlike the three before it.
    // Putting it earlier would shift the array positions of limit, page_size and page_number,
    // which are 0, 1 and 2.
    static constexpr auto members = std::make_tuple(member("limit", &T::limit), member("page_size", &T::page_size),
        member("page_number", &T::page_number), added_member("page_cursor", &T::page_cursor));
};

// An endpoint always has its address, at least one subscription and a signature algorithm.
template<>
struct quorvel_lib::api::handlers::Clearable<quorvel_lib::api::handlers::webhook_endpoint::UpdateWebhookEndpointRequestDto> {
    // With no names listed, a null for url, subscriptions or signature_algorithm has nothing here
    // that permits it. The element type is spelled out because an empty initializer gives nothing
    // to deduce it from.
    static constexpr std::array<std::string_view, 0> members {};
};
