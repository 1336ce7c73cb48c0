#include "client/service_client.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::client {

using api::ServiceError;
using api::ServiceErrorKind;
using nlohmann::json;

namespace {

bool success(int status) { return status >= 200 && status <= 299; }

ServiceError classified(HttpResponse const& response)
{
    return api::classify_failure(response.status, api::reason_phrase(response.status), response.body, response.headers);
}

}

Result<ServiceClient, ServiceError> ServiceClient::current()
{
    return ServiceClient(TRY(get_client_config()));
}

Result<HttpResponse, ServiceError> ServiceClient::exchange(Method method, Path path, std::optional<json> body, QueryPairs query) const
{
    Request request { method, std::move(path), std::move(body), std::move(query) };
    return send(config_, record_conventions, request);
}

Result<util::JsonDocument, ServiceError> read_document(HttpResponse const& response)
{
    if (!success(response.status))
        return fail(classified(response));
    auto document = util::JsonDocument::parse(response.status == 204 ? std::string_view("null") : std::string_view(response.body));
    if (!document)
        return fail(ServiceError::with_text(ServiceErrorKind::Json, "expected a JSON document"));
    return std::move(document).value();
}

Result<util::JsonDocument, ServiceError> ServiceClient::get(Path path, QueryPairs query) const
{
    return read_document(TRY(exchange(Method::Get, std::move(path), std::nullopt, std::move(query))));
}

Result<util::JsonDocument, ServiceError> ServiceClient::post(Path path, std::optional<json> body) const
{
    return read_document(TRY(exchange(Method::Post, std::move(path), std::move(body), {})));
}

Result<util::JsonDocument, ServiceError> ServiceClient::patch(Path path, json body) const
{
    return read_document(TRY(exchange(Method::Patch, std::move(path), std::move(body), {})));
}

Result<void, ServiceError> ServiceClient::remove(Path path, DeleteAnswer answer) const
{
    HttpResponse response = TRY(exchange(Method::Delete, std::move(path), std::nullopt, {}));
    if (!success(response.status))
        return fail(classified(response));
    if (response.status == 204 || answer == DeleteAnswer::ignored)
        return {};
    json document = util::parse_json_bounded(response.body);
    if (document.is_discarded() || !document.is_null())
        return fail(ServiceError::with_text(ServiceErrorKind::Json, "invalid type: expected unit"));
    return {};
}

} // namespace quorvel_lib::client
