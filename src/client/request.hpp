#pragma once
// The conventions every request to the licensing service follows: the address from the
// configuration snapshot, the header set, the query string and one HTTP exchange. The
// differences between callers (the record kinds, the service-information request, the licence
// REST client) are a small descriptor, not separate code paths.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "client/config.hpp"
#include "client/http.hpp"
#include "client/url.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client {

inline constexpr char const* media_type = "application/vnd.api+json";

struct Conventions {
    // "Keygen-Version" with the configuration's api_version.
    bool keygen_version = true;
    // Content-Type with a body, and also with query parameters when set.
    bool content_type_with_query = true;
    // "License <key>" authorisation when the configuration holds a licence key.
    bool license_key_auth = true;
};

// The record kinds' client and the service-information request (without Keygen-Version).
inline constexpr Conventions record_conventions {};
inline constexpr Conventions ping_conventions { .keygen_version = false };
// The licence REST client: Content-Type only with a body, bearer token only.
inline constexpr Conventions license_rest_conventions { .content_type_with_query = false, .license_key_auth = false };

struct Request {
    Method method = Method::Get;
    std::vector<std::string> path;       // below the prefix; each element exactly one segment
    std::optional<nlohmann::json> body;  // sent as compact JSON
    QueryPairs query;                    // none when empty
};

// Refuses a configuration value holding a byte 0..8, 10..31 or 127 (the invalid-header kind).
Result<api::HeaderList, api::ServiceError> build_headers(ServiceClientConfig const&, Conventions const&, bool has_body, bool has_query);

// URL, query and headers of one request, in that order; nothing is sent.
Result<HttpRequest, api::ServiceError> prepare(ServiceClientConfig const&, Conventions const&, Request const&);

// prepare, then one exchange.
Result<HttpResponse, api::ServiceError> send(ServiceClientConfig const&, Conventions const&, Request const&);

} // namespace quorvel_lib::client
