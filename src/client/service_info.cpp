#include "client/service_info.hpp"

#include <algorithm>
#include <cctype>

#include "client/request.hpp"
#include "client/text.hpp"

namespace quorvel_lib::client {

namespace {

bool plain_value(std::string_view value)
{
    return std::all_of(value.begin(), value.end(), [](unsigned char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

std::optional<std::string> first_of(std::map<std::string, std::string> const& headers, std::initializer_list<char const*> names)
{
    for (auto const* name : names)
        if (auto it = headers.find(name); it != headers.end())
            return it->second;
    return std::nullopt;
}

std::string trim(std::string const& text)
{
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), space);
    auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), space).base();
    return std::string(begin, end);
}

}

Result<ServiceInfo, api::ServiceError> request_service_info(ServiceClientConfig const& config)
{
    HttpResponse response = TRY(send(config, ping_conventions, Request { Method::Get, { "ping" }, std::nullopt, {} }));
    if (response.status >= 400 && response.status <= 599)
        return fail(api::classify_failure(response.status, api::reason_phrase(response.status), response.body, response.headers));

    ServiceInfo info;
    for (auto const& [name, value] : response.headers) {
        if (!plain_value(value))
            continue;
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        info.headers[key] = value;
    }
    info.timestamp = first_of(info.headers, { "date", "x-timestamp" });
    info.api_version = first_of(info.headers, { "keygen-version", "x-api-version", "api-version" });
    info.message = trim(decode_body_text(response.body, response.content_type().value_or("")));
    return info;
}

} // namespace quorvel_lib::client
