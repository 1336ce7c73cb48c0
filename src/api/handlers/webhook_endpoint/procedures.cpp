// The webhook endpoint procedures. Update and delete read the endpoint first and act on the id
// that the service returned.

#include "api/handlers/webhook_endpoint/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/webhook_endpoint/documents.hpp"

namespace quorvel_lib::api::handlers::webhook_endpoint {

using records::Null;

namespace {

struct EndpointKind {
    using Response = WebhookEndpointResponse;
    static constexpr std::string_view collection = "webhook-endpoints";
    static constexpr StepTexts texts {
        .list = "Failed to fetch webhook endpoints",
        .get = "Failed to fetch webhook endpoint",
        .create = "Failed to create webhook endpoint",
        .find = "Failed to find webhook endpoint",
        .update = "Failed to update webhook endpoint",
        .remove = "Failed to delete webhook endpoint",
    };

    static Result<WebhookEndpointResponse, ServiceError> read_one(nlohmann::json const& document)
    {
        return to_webhook_endpoint_response(TRY(read_webhook_endpoint_document(document)));
    }
    static Result<std::vector<WebhookEndpointResponse>, ServiceError> read_list(nlohmann::json const& document)
    {
        return converted(read_webhook_endpoint_list(document), to_webhook_endpoint_response);
    }
};

using Calls = RecordCalls<EndpointKind>;

Result<std::vector<WebhookEndpointResponse>, RpcError> list_webhook_endpoints(Context&, std::optional<ListWebhookEndpointsRequestDto> paging)
{
    return Calls::list(paging ? list_query(*paging) : client::QueryPairs {});
}

Result<WebhookEndpointResponse, RpcError> get_webhook_endpoint(Context&, std::string id) { return Calls::get(std::move(id)); }

Result<WebhookEndpointResponse, RpcError> create_webhook_endpoint(Context&, CreateWebhookEndpointRequestDto input)
{
    return Calls::create(create_body(input));
}

Result<WebhookEndpointResponse, RpcError> update_webhook_endpoint(Context&, std::tuple<std::string, UpdateWebhookEndpointRequestDto> input)
{
    auto& [id, record] = input;
    return Calls::update(std::move(id), update_body(record));
}

Result<Null, RpcError> delete_webhook_endpoint(Context&, std::string id) { return Calls::remove(std::move(id)); }

}

RouterFragment create_routes()
{
    RouterFragment f;
    f.query("list_webhook_endpoints", &list_webhook_endpoints);
    f.query("get_webhook_endpoint", &get_webhook_endpoint);
    f.mutation("create_webhook_endpoint", &create_webhook_endpoint);
    f.mutation("update_webhook_endpoint", &update_webhook_endpoint);
    f.mutation("delete_webhook_endpoint", &delete_webhook_endpoint);
    return f;
}

} // namespace quorvel_lib::api::handlers::webhook_endpoint
