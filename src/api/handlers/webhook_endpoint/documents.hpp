#pragma once
// The service's webhook endpoint documents: the event types, the signature algorithms, the
// endpoint as the service reports it, the list query and the create and update documents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "api/handlers/webhook_endpoint/records.hpp"
#include "client/url.hpp"
#include "records/datetime.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

enum class WebhookSignatureAlgorithm { Ed25519, RsaPssSha256, RsaSha256 };

// "Ed25519", "RsaPssSha256", "RsaSha256": what the page is shown.
std::string_view display_name(WebhookSignatureAlgorithm);
// "ed25519", "rsa-pss-sha256", "rsa-sha256": what the page sends and the service is sent.
std::string_view service_text(WebhookSignatureAlgorithm);
// The page's text, matched exactly; display names and other spellings give none.
std::optional<WebhookSignatureAlgorithm> parse_signature_algorithm(std::string_view text);
// The service's texts, its lower-case names and its key-type names alike.
std::optional<WebhookSignatureAlgorithm> read_signature_algorithm(std::string_view text);

// The event types the console's form offers. The service knows more and adds new ones; an
// endpoint's subscriptions are kept and sent as texts, whatever they name.
enum class WebhookEventType {
    All,
    AccountBillingUpdated,
    AccountPlanUpdated,
    AccountUpdated,
    LicenseCreated,
    LicenseDeleted,
    LicenseExpired,
    LicenseReinstated,
    LicenseRenewed,
    LicenseRevoked,
    LicenseSuspended,
    LicenseUpdated,
    LicenseValidationFailed,
    LicenseValidationSucceeded,
    MachineCreated,
    MachineDeleted,
    MachineHeartbeatDead,
    MachineHeartbeatPing,
    MachineHeartbeatReset,
    MachineUpdated,
    UserBanned,
    UserCreated,
    UserDeleted,
    UserUnbanned,
    UserUpdated,
};

std::string_view event_type_text(WebhookEventType);
std::optional<WebhookEventType> parse_webhook_event(std::string_view text);

// An endpoint as the service reports it. An algorithm the table does not know is kept as the
// service's text, so one unfamiliar endpoint never hides the others of a list.
struct ServiceWebhookEndpoint {
    std::string id;
    std::string url;
    std::vector<std::string> subscriptions;
    std::variant<WebhookSignatureAlgorithm, std::string> signature_algorithm;
    records::DateTime created;
    records::DateTime updated;
    std::optional<std::string> account_id;
    std::optional<std::string> environment_id;
};

// Reading of the service's endpoint resources and documents ({"data": endpoint} and
// {"data": [endpoints]}); a missing needed attribute or a wrong JSON kind is a Json failure.
Result<ServiceWebhookEndpoint, ServiceError> read_service_webhook_endpoint(util::JsonView const& resource);
Result<ServiceWebhookEndpoint, ServiceError> read_webhook_endpoint_document(util::JsonView const& document);
Result<std::vector<ServiceWebhookEndpoint>, ServiceError> read_webhook_endpoint_list(util::JsonView const& document);
WebhookEndpointResponse to_webhook_endpoint_response(ServiceWebhookEndpoint endpoint);

client::QueryPairs list_query(ListWebhookEndpointsRequestDto const& paging);
// The create and update documents; an empty subscription list is refused with the reason.
Result<nlohmann::json> create_body(CreateWebhookEndpointRequestDto const& input);
Result<nlohmann::json> update_body(UpdateWebhookEndpointRequestDto const& input);

} // namespace quorvel_lib::api::handlers::webhook_endpoint
