#include "client/request.hpp"

#include "client/call_log.hpp"
#include "util/json_exact.hpp"

namespace quorvel_lib::client {

using api::ServiceError;
using api::ServiceErrorKind;

namespace {

Result<void, ServiceError> check_value(std::string_view value)
{
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return fail(ServiceError::with_text(ServiceErrorKind::InvalidHeader, "failed to parse header value"));
    return {};
}

}

Result<api::HeaderList, ServiceError> build_headers(ServiceClientConfig const& config, Conventions const& rules, bool has_body, bool has_query)
{
    api::HeaderList headers;
    auto set = [&](char const* name, std::string value) -> Result<void, ServiceError> {
        TRY(check_value(value));
        headers.emplace_back(name, std::move(value));
        return {};
    };
    TRY(set("Accept", media_type));
    if (rules.keygen_version)
        TRY(set("Keygen-Version", config.api_version));
    if (has_body || (has_query && rules.content_type_with_query))
        TRY(set("Content-Type", media_type));
    if (config.environment)
        TRY(set("Keygen-Environment", *config.environment));
    if (config.user_agent)
        TRY(set("User-Agent", *config.user_agent));
    if (rules.license_key_auth && config.license_key)
        TRY(set("Authorization", "License " + *config.license_key));
    else if (config.token)
        TRY(set("Authorization", "Bearer " + *config.token));
    return headers;
}

Result<HttpRequest, ServiceError> prepare(ServiceClientConfig const& config, Conventions const& rules, Request const& request)
{
    BaseUrl url = TRY(build_url(config, request.path));
    if (!request.query.empty()) {
        url.query = TRY(encode_query(request.query));
        url.has_query = true;
    }
    HttpRequest out;
    out.method = request.method;
    out.url = url.text();
    out.headers = TRY(build_headers(config, rules, request.body.has_value(), !request.query.empty()));
    if (request.body)
        out.body = util::exact_text(*request.body); // metadata numbers as the page wrote them
    return out;
}

Result<HttpResponse, ServiceError> send(ServiceClientConfig const& config, Conventions const& rules, Request const& request)
{
    HttpRequest prepared = TRY(prepare(config, rules, request));
    auto response = perform(prepared);
    note_exchange(request.method, request.path, response);
    return response;
}

} // namespace quorvel_lib::client
