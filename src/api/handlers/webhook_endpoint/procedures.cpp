// The webhook endpoint procedures. Update and delete read the endpoint first and act on the id
// that the service returned.

#include "api/handlers/webhook_endpoint/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/webhook_endpoint/documents.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

namespace {

// The set of types, texts and function pointers that usual_procedures is instantiated with. Each
// pointer binds one step of the shared procedures to a function declared in documents.hpp, so a
// change of signature there surfaces here at compile time.
struct EndpointKind {
    using Response = WebhookEndpointResponse;
    using ListInput = ListWebhookEndpointsRequestDto;
    using CreateInput = CreateWebhookEndpointRequestDto;
    using UpdateInput = UpdateWebhookEndpointRequestDto;
    static constexpr std::string_view collection = "webhook-endpoints";
    static constexpr KindNames names { "webhook endpoint", "webhook endpoints" };

    static constexpr auto read_document = &read_webhook_endpoint_document;
    static constexpr auto read_list_document = &read_webhook_endpoint_list;
    static constexpr auto to_response = &to_webhook_endpoint_response;
    // The namespace qualifier is needed here and on the two lines below: unqualified, the name in
    // the initializer would mean the member being declared.
    static constexpr auto list_query = &webhook_endpoint::list_query;
    static constexpr auto create_body = &webhook_endpoint::create_body;
    static constexpr auto update_body = &webhook_endpoint::update_body;
};

}

RouterFragment create_routes() { return usual_procedures<EndpointKind>(); }

} // namespace quorvel_lib::api::handlers::webhook_endpoint
