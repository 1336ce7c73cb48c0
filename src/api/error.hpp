#pragma once
// The failure values at the RPC boundary: RpcError (what the page receives) and ServiceError
// (what a call to the licensing service can end with), with the mapping between them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvel_lib::api {

enum class RpcErrorCode : int {
    BadRequest = 400,
    Unauthorized = 401,
    Forbidden = 403,
    NotFound = 404,
    MethodNotSupported = 405,
    Timeout = 408,
    Conflict = 409,
    PreconditionFailed = 412,
    PayloadTooLarge = 413,
    ClientClosedRequest = 499,
    InternalServerError = 500,
};

struct RpcError {
    RpcError() = default;
    RpcError(RpcErrorCode c, std::string m, std::optional<std::int64_t> wait = std::nullopt)
        : code(c), message(std::move(m)), retry_after_seconds(wait)
    {
    }

    RpcErrorCode code = RpcErrorCode::InternalServerError;
    std::string message;
    // The seconds the service asked to wait before asking again, when its answer said so; the
    // page reads it from the error answer's `data` as `retry_after_seconds`.
    std::optional<std::int64_t> retry_after_seconds;

    static RpcError bad_request(std::string m) { return { RpcErrorCode::BadRequest, std::move(m) }; }
    static RpcError internal(std::string m) { return { RpcErrorCode::InternalServerError, std::move(m) }; }
    int numeric_code() const { return static_cast<int>(code); }
    bool operator==(RpcError const&) const = default;
};

enum class ServiceErrorKind {
    ApiError,
    TokenInvalid,
    NotFound,
    TokenExpired,
    TokenNotAllowed,
    TokenFormatInvalid,
    LicenseSuspended,
    LicenseExpired,
    LicenseNotAllowed,
    LicenseKeyInvalid,
    LicenseTokenInvalid,
    MachineAlreadyActivated,
    MachineLimitExceeded,
    ProcessLimitExceeded,
    ComponentAlreadyActivated,
    ComponentConflict,
    EnvironmentError,
    HeartbeatDead,
    RateLimitExceeded,
    Unexpected,
    HttpClient,
    Json,
    UrlParse,
    InvalidUrl,
    InvalidHeader,
    UrlEncoding,
    // An identifier that cannot be one path segment ("", ".", ".."); refused before sending.
    InvalidPathSegment,
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ServiceError {
    ServiceErrorKind kind = ServiceErrorKind::Unexpected;
    std::string code;          // the service's error code, where the kind carries one
    std::string detail;        // the service's detail, where the kind carries one
    nlohmann::json body;       // ApiError: the answer's whole document, only ever quoted as an excerpt
    std::string text;          // Unexpected, HttpClient, Json, UrlParse, InvalidHeader, UrlEncoding, InvalidPathSegment
    HeaderList rate_limit;     // RateLimitExceeded: the answer's rate-limit headers
    int status = 0;            // the status of the service's answer, when it answered with a failure
    std::optional<std::int64_t> retry_after_seconds; // the wait the answer asked for (requested_wait)

    // Every failure is made through these. The service may send texts of any length holding
    // anything (licence keys included), so each text it chose (`code`, `detail`) is cut to a
    // quotable excerpt (util::excerpt) here, where it enters, and a rendering quotes them
    // within one budget (util::QuoteBudget), all of them together. A `text` is the console's
    // own, quoting the service only through such excerpts.
    static ServiceError with_text(ServiceErrorKind k, std::string t)
    {
        ServiceError e;
        e.kind = k;
        e.text = std::move(t);
        return e;
    }
    static ServiceError with_code(ServiceErrorKind, std::string_view code, std::string_view detail);
    static ServiceError api(std::string_view code, std::string_view detail, nlohmann::json body);

    // The plain rendering (display text) of the kind.
    std::string display() const;
};

// Classifies a non-2xx answer of the service. `reason` is the status's reason phrase, used in
// the text of server failures; `headers` are the answer's headers (any case).
ServiceError classify_failure(int status, std::string_view reason, std::string_view body, HeaderList const& headers);

// The seconds a failure answer asks the console to wait before asking again, from its headers:
// "Retry-After" (seconds, or an HTTP date) and, when the answer is a rate limit (429) or says
// that no request is left in the window ("X-RateLimit-Remaining: 0"), the time until
// "X-RateLimit-Reset" (a Unix time in seconds); the longer of the two, rounded up, never below
// 0. None when the answer asks for no wait. The service sends the rate-limit headers with every
// answer, so a refusal with requests left in the window asks for none.
std::optional<std::int64_t> requested_wait(int status, HeaderList const& headers,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The standard reason phrase of an HTTP status ("Service Unavailable"), empty for a status
// that has none in the standard table (such as 425 or 499).
std::string_view reason_phrase(int status);

// KeygenErrorExt
std::string format_detailed(ServiceError const&);
RpcError to_rpc_error(ServiceError const&, std::string_view context);

// The JSON value with its kinds named, for diagnostics: Object {"a": Number(1)}.
std::string describe_json(nlohmann::json const&);

} // namespace quorvel_lib::api
