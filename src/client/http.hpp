#pragma once
// One HTTP exchange over libcurl: a fresh easy handle per call, a 30-second limit on the
// whole exchange, TLS verification on, redirects not followed, http and https only.

#include <chrono>
#include <string>
#include <string_view>

#include "api/error.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client {

enum class Method { Get, Post, Patch, Delete };

std::string_view method_name(Method);

struct HttpRequest {
    Method method = Method::Get;
    std::string url;
    api::HeaderList headers;  // name, value; each name once
    std::optional<std::string> body;
};

struct HttpResponse {
    int status = 0;
    api::HeaderList headers;  // as received, in order
    std::string body;
    std::optional<std::string> content_type() const;
};

inline constexpr std::chrono::seconds request_time_limit { 30 };

// Transport failures (no connection, TLS, the time limit) are the HTTP-client kind.
Result<HttpResponse, api::ServiceError> perform(HttpRequest const&);

} // namespace quorvel_lib::client
