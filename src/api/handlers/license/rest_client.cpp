#include "api/handlers/license/rest_client.hpp"

#include "api/handlers/common/attributes.hpp"
#include "api/handlers/common/resource_documents.hpp"
#include "client/request.hpp"
#include "client/text.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::api::handlers::license::keygen_admin {

using nlohmann::json;

namespace {

struct QueryKey {
    std::optional<std::int32_t> LicenseListOptions::*number = nullptr;
    std::optional<std::string> LicenseListOptions::*text = nullptr;
    char const* key;
};

// The list options and the query keys they become; the page's start (its number, or the
// cursor in its place) is the shared paging rule's.
constexpr QueryKey query_keys[] = {
    { &LicenseListOptions::limit, nullptr, "limit" },
    { &LicenseListOptions::page_size, nullptr, "page[size]" },
    { nullptr, &LicenseListOptions::status, "status" },
    { nullptr, &LicenseListOptions::product, "product" },
    { nullptr, &LicenseListOptions::policy, "policy" },
    { nullptr, &LicenseListOptions::owner, "owner" },
    { nullptr, &LicenseListOptions::user, "user" },
};

// An answer body as one JSON value: empty is null, anything that is not JSON is a text.
json decode_body(std::string const& body)
{
    if (body.empty())
        return nullptr;
    json value = util::parse_json_bounded(body);
    if (value.is_discarded())
        return client::utf8_lossy(body);
    return value;
}

std::string failure_detail(int status, json const& value)
{
    if (value.is_object()) {
        auto errors = value.find("errors");
        if (errors != value.end() && errors->is_array() && !errors->empty() && errors->front().is_object()) {
            auto detail = errors->front().find("detail");
            if (detail != errors->front().end() && detail->is_string())
                return detail->get<std::string>();
        }
    }
    auto phrase = reason_phrase(status);
    return phrase.empty() ? "Unknown error" : std::string(phrase);
}

ServiceError json_error(std::string message) { return ServiceError::with_text(ServiceErrorKind::Json, std::move(message)); }

// A licence answer is read like every other kind's, once it is a document.
using LicenseReader = ResourceDocuments<LicenseDocuments, &to_record>;

}

std::optional<json> build_query(std::optional<LicenseListOptions> const& options)
{
    if (!options)
        return std::nullopt;
    json query = json::object();
    for (auto const& entry : query_keys) {
        if (entry.number && (*options).*entry.number)
            query[entry.key] = *((*options).*entry.number);
        else if (entry.text && (*options).*entry.text)
            query[entry.key] = *((*options).*entry.text);
    }
    if (auto start = page_start(options->page_number, options->page_cursor))
        query[start->first] = std::move(start->second);
    if (query.empty())
        return std::nullopt;
    return query;
}

Result<client::BaseUrl, ServiceError> build_url(client::ServiceClientConfig const& config, Path const& path)
{
    return client::build_url(config, path);
}

Result<HeaderList, ServiceError> build_headers(client::ServiceClientConfig const& config, bool has_body)
{
    return client::build_headers(config, client::license_rest_conventions, has_body, false);
}

namespace {

// One exchange; a status outside 200..299 is the ApiError.
Result<client::HttpResponse, ServiceError> exchange(client::ServiceClientConfig const& config, Method method, Path path,
    std::optional<json> body, std::optional<json> query)
{
    client::Request request { method, std::move(path), std::move(body), {} };
    // nlohmann's object keeps its members sorted by key, which is the wire order here.
    if (query)
        for (auto it = query->begin(); it != query->end(); ++it)
            request.query.emplace_back(it.key(), it.value());
    auto response = TRY(client::send(config, client::license_rest_conventions, request));
    if (response.status >= 200 && response.status <= 299)
        return response;
    json value = decode_body(response.body);
    std::string detail = failure_detail(response.status, value);
    auto refused = ServiceError::api(std::to_string(response.status), std::move(detail), std::move(value));
    refused.status = response.status;
    refused.retry_after_seconds = requested_wait(response.status, response.headers);
    return fail(std::move(refused));
}

// A successful answer read in place, as leniently as decode_body reads it.
Result<util::JsonDocument, ServiceError> answer_document(client::HttpResponse const& response)
{
    if (response.body.empty())
        return util::JsonDocument::parse("null").value();
    if (auto document = util::JsonDocument::parse(response.body))
        return std::move(document).value();
    auto as_text = util::JsonDocument::parse(json(client::utf8_lossy(response.body)).dump());
    if (!as_text)
        return fail(json_error(std::move(as_text).error()));
    return std::move(as_text).value();
}

}

Result<json, ServiceError> send_request(client::ServiceClientConfig const& config, Method method, Path path, std::optional<json> body,
    std::optional<json> query)
{
    auto response = TRY(exchange(config, method, std::move(path), std::move(body), std::move(query)));
    return decode_body(response.body);
}

Result<LicenseClient, ServiceError> LicenseClient::current() { return LicenseClient(TRY(client::get_client_config())); }

Result<LicenseRecord, ServiceError> LicenseClient::one(Method method, Path path, std::optional<json> body) const
{
    auto document = TRY(answer_document(TRY(exchange(config_, method, std::move(path), std::move(body), std::nullopt))));
    return LicenseReader::single(document.root());
}

Result<std::vector<LicenseRecord>, ServiceError> LicenseClient::list_licenses(std::optional<LicenseListOptions> const& options) const
{
    auto document = TRY(answer_document(TRY(exchange(config_, Method::Get, { "licenses" }, std::nullopt, build_query(options)))));
    return LicenseReader::list(document.root());
}

Result<LicenseRecord, ServiceError> LicenseClient::get_license(std::string const& id) const { return one(Method::Get, { "licenses", id }, std::nullopt); }

Result<LicenseRecord, ServiceError> LicenseClient::create_license(json document) const { return one(Method::Post, { "licenses" }, std::move(document)); }

Result<LicenseRecord, ServiceError> LicenseClient::update_license(std::string const& id, json document) const
{
    return one(Method::Patch, { "licenses", id }, std::move(document));
}

Result<void, ServiceError> LicenseClient::delete_license(std::string const& id) const
{
    TRY(send_request(config_, Method::Delete, { "licenses", id }, std::nullopt, std::nullopt));
    return {};
}

Result<void, ServiceError> LicenseClient::revoke_license(std::string const& id) const
{
    TRY(send_request(config_, Method::Delete, { "licenses", id, "actions", "revoke" }, std::nullopt, std::nullopt));
    return {};
}

Result<LicenseRecord, ServiceError> LicenseClient::license_action(std::string const& id, std::string const& action) const
{
    return one(Method::Post, { "licenses", id, "actions", action }, std::nullopt);
}

} // namespace quorvel_lib::api::handlers::license::keygen_admin
