/*
 * Turns a failed answer of the service into a ServiceError, and that into the RpcError the page
 * receives. classify_failure lets classify_body choose the kind from the status and the JSON body,
 * then adds the status and the wait that requested_wait reads from the headers. to_rpc_error later
 * picks the page's code from the kind or, for most kinds, from that stored status, and takes its
 * message from format_detailed, which falls back on display. Nothing is shared between calls: the
 * tables are constants and the results are plain values.
 */
#include "api/error.hpp"
#include "util/json_depth.hpp"
#include "util/excerpt.hpp"

#include <curl/curl.h>
#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace quorvel_lib::api {

using nlohmann::json;

namespace {

// One row of the tables below. The view points at a string literal, so a row owns nothing and
// stays valid for the whole run.
struct CodeKind {
    std::string_view code;
    ServiceErrorKind kind;
};

// Codes the service sends with 403, and with every other failure status.
constexpr std::array forbidden_codes {
    CodeKind { "TOKEN_INVALID", ServiceErrorKind::TokenInvalid },
    CodeKind { "TOKEN_EXPIRED", ServiceErrorKind::TokenExpired },
    CodeKind { "TOKEN_NOT_ALLOWED", ServiceErrorKind::TokenNotAllowed },
    CodeKind { "TOKEN_FORMAT_INVALID", ServiceErrorKind::TokenFormatInvalid },
    CodeKind { "LICENSE_SUSPENDED", ServiceErrorKind::LicenseSuspended },
    CodeKind { "LICENSE_EXPIRED", ServiceErrorKind::LicenseExpired },
    CodeKind { "LICENSE_NOT_ALLOWED", ServiceErrorKind::LicenseNotAllowed },
};

// TOKEN_INVALID stands in both tables with different kinds: with 403 it becomes TokenInvalid, with
// another status LicenseTokenInvalid, so the two tables cannot be merged. Where two codes share a
// kind, as the two heartbeat codes do, ServiceError::code still tells them apart.
constexpr std::array other_codes {
    CodeKind { "NOT_FOUND", ServiceErrorKind::NotFound },
    CodeKind { "TOKEN_INVALID", ServiceErrorKind::LicenseTokenInvalid },
    CodeKind { "LICENSE_INVALID", ServiceErrorKind::LicenseKeyInvalid },
    CodeKind { "FINGERPRINT_TAKEN", ServiceErrorKind::MachineAlreadyActivated },
    CodeKind { "MACHINE_LIMIT_EXCEEDED", ServiceErrorKind::MachineLimitExceeded },
    CodeKind { "MACHINE_PROCESS_LIMIT_EXCEEDED", ServiceErrorKind::ProcessLimitExceeded },
    CodeKind { "MACHINE_HEARTBEAT_DEAD", ServiceErrorKind::HeartbeatDead },
    CodeKind { "PROCESS_HEARTBEAT_DEAD", ServiceErrorKind::HeartbeatDead },
    CodeKind { "COMPONENTS_FINGERPRINT_TAKEN", ServiceErrorKind::ComponentAlreadyActivated },
    CodeKind { "COMPONENTS_FINGERPRINT_CONFLICT", ServiceErrorKind::ComponentConflict },
    CodeKind { "ENVIRONMENT_INVALID", ServiceErrorKind::EnvironmentError },
    CodeKind { "ENVIRONMENT_NOT_SUPPORTED", ServiceErrorKind::EnvironmentError },
};

// The headers kept in ServiceError::rate_limit, stored in this order and under this spelling
// whatever case the answer used.
constexpr std::array rate_limit_headers {
    std::string_view("X-RateLimit-Window"),
    std::string_view("Retry-After"),
    std::string_view("X-RateLimit-Count"),
    std::string_view("X-RateLimit-Limit"),
    std::string_view("X-RateLimit-Remaining"),
    std::string_view("X-RateLimit-Reset"),
};

// The sizes are compared first because std::equal with three iterators reads as many characters of
// b as a has. The cast to unsigned char is needed since std::tolower is undefined for negative
// values, which a plain char above 127 can be.
bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The first error object's text members `code` and `detail`, if both are there.
std::optional<std::pair<std::string, std::string>> first_error(json const& body)
{
    if (!body.is_object())
        return std::nullopt;
    auto errors = body.find("errors");
    // The emptiness check must come before the [0] below: indexing a const array past its end is
    // undefined.
    if (errors == body.end() || !errors->is_array() || errors->empty())
        return std::nullopt;
    auto const& first = (*errors)[0];
    if (!first.is_object())
        return std::nullopt;
    auto code = first.find("code");
    auto detail = first.find("detail");
    // Both texts are required: {"errors":[{"code":"NOT_FOUND"}]} gives nothing, so classify_body
    // treats that answer as one without a code.
    if (code == first.end() || detail == first.end() || !code->is_string() || !detail->is_string())
        return std::nullopt;
    // Returns copies, not views, so classify_body can move the document away and still use the
    // code and detail.
    return std::pair { code->get<std::string>(), detail->get<std::string>() };
}

// Exact, case-sensitive match; the first row wins. An unknown code gives nothing, and
// classify_body then makes an ApiError of it.
template<size_t N>
std::optional<ServiceErrorKind> lookup(std::array<CodeKind, N> const& table, std::string_view code)
{
    for (auto const& entry : table)
        if (entry.code == code)
            return entry.kind;
    return std::nullopt;
}

// Appends to one string through the whole recursion, which goes as deep as the value nests.
// {"a":[1,true]} comes out as Object {"a": Array [Number(1), Bool(true)]}.
void describe_into(json const& j, std::string& out)
{
    switch (j.type()) {
    case json::value_t::null: out += "Null"; break;
    case json::value_t::boolean: out += j.get<bool>() ? "Bool(true)" : "Bool(false)"; break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: out += "Number(" + j.dump() + ")"; break;
    case json::value_t::string: out += "String(" + j.dump() + ")"; break;
    case json::value_t::array: {
        out += "Array [";
        bool first = true;
        for (auto const& item : j) {
            out += first ? "" : ", ";
            first = false;
            describe_into(item, out);
        }
        out += "]";
        break;
    }
    case json::value_t::object: {
        out += "Object {";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            out += first ? "" : ", ";
            first = false;
            // The key passes through a JSON string so that it is quoted and its special characters
            // are escaped, as string values are.
            out += json(it.key()).dump() + ": ";
            describe_into(it.value(), out);
        }
        out += "}";
        break;
    }
    // Reached by the library's remaining types, binary and discarded values, which have no JSON
    // text form.
    default: out += "Unknown"; break;
    }
}

}

std::string describe_json(json const& j)
{
    std::string out;
    describe_into(j, out);
    return out;
}

// The views returned point at literals, so a caller may keep them. An empty result is a normal
// answer that callers must allow for, as classify_body does with its reason.
std::string_view reason_phrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
    }
}

namespace {

// Declared ahead because classify_failure calls it before its definition; the separate unnamed
// namespaces of one source file are the same namespace.
ServiceError classify_body(int status, std::string_view reason, std::string_view body_text, HeaderList const& headers);

// The code of a refusal that asking again cannot change (a 4xx answer other than 429), so the
// page does not retry it: the service's status where the page's codes have it, else 400.
// Anything else (rate limits, server and transport failures) stays a 500, which may pass.
RpcErrorCode code_of_failure(ServiceError const& e)
{
    // Status 0, which an error has when no failure answer was received, also ends here and becomes
    // a 500.
    if (e.status < 400 || e.status > 499 || e.status == 429)
        return RpcErrorCode::InternalServerError;
    switch (e.status) {
    case 401: return RpcErrorCode::Unauthorized;
    case 403: return RpcErrorCode::Forbidden;
    case 404: return RpcErrorCode::NotFound;
    case 405: return RpcErrorCode::MethodNotSupported;
    case 408: return RpcErrorCode::Timeout;
    case 409: return RpcErrorCode::Conflict;
    case 412: return RpcErrorCode::PreconditionFailed;
    case 413: return RpcErrorCode::PayloadTooLarge;
    // Other refusals share one code: 422, for example, becomes a 400.
    default: return RpcErrorCode::BadRequest;
    }
}

}

// The status and the wait are set after the classification, on whichever error it returned, so
// even an answer whose body could not be read keeps them. to_rpc_error depends on this: a 404 with
// an HTML body is an HttpClient error, yet reaches the page as NotFound.
ServiceError classify_failure(int status, std::string_view reason, std::string_view body_text, HeaderList const& headers)
{
    auto e = classify_body(status, reason, body_text, headers);
    e.status = status;
    e.retry_after_seconds = requested_wait(status, headers);
    return e;
}

namespace {

// The first header of that name wins. The view points into `headers`, so the list must outlive it.
std::optional<std::string_view> header(HeaderList const& headers, std::string_view name)
{
    for (auto const& [k, v] : headers)
        if (iequals(k, name))
            return std::string_view(v);
    return std::nullopt;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Decimal digits only, within what a count of seconds since 1970 may hold.
std::optional<std::int64_t> whole_seconds(std::string_view text)
{
    text = trimmed(text);
    // The emptiness test is needed because all_of is true for an empty text. Fifteen digits reach
    // at most 999999999999999, so the sum below cannot overflow. A sign or a decimal point, as in
    // "-5" or "1.5", gives nothing.
    if (text.empty() || text.size() > 15 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// Whole seconds from `now` until the Unix time `then`, rounded up so that the wait is never cut
// short (counted in seconds throughout: a time far ahead does not fit the clock's own unit).
std::int64_t seconds_until(std::int64_t then, std::chrono::system_clock::time_point now)
{
    // Rounding the present down is what rounds the wait up: at 100.3 with `then` at 105,
    // now_seconds is 100 and the wait is 5, not 4.7. A moment already past gives 0.
    std::int64_t now_seconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
    return std::max<std::int64_t>(0, then - now_seconds);
}

}

// Collects the candidates in `wait`, which stays empty until a header supplies one; an empty
// result (no wait asked) thus differs from 0 (asked, but already over). A 429 with "Retry-After:
// 30" and a reset 45 seconds ahead gives 45. `now` is a parameter so that a caller can fix the
// time.
std::optional<std::int64_t> requested_wait(int status, HeaderList const& headers, std::chrono::system_clock::time_point now)
{
    std::optional<std::int64_t> wait;
    auto longer = [&](std::int64_t seconds) { wait = std::max(wait.value_or(0), seconds); };
    if (auto retry_after = header(headers, "Retry-After")) {
        // Plain digits are tried before the date, because curl_getdate also accepts some all-digit
        // texts as dates, such as 20240911.
        if (auto seconds = whole_seconds(*retry_after)) {
            longer(*seconds);
        } else {
            // Copied because curl_getdate needs a terminated string, which a view does not
            // promise. It returns -1 for a text it cannot read, and the header then adds no wait.
            std::string date(trimmed(*retry_after));
            if (time_t at = curl_getdate(date.c_str(), nullptr); at != -1)
                longer(seconds_until(static_cast<std::int64_t>(at), now));
        }
    }
    auto remaining = header(headers, "X-RateLimit-Remaining");
    // A 429 counts as spent even without the remaining header. A 404 with 12 requests remaining
    // does not, so its reset time is ignored.
    bool spent = status == 429 || (remaining && trimmed(*remaining) == "0");
    if (auto reset = header(headers, "X-RateLimit-Reset"); reset && spent)
        if (auto at = whole_seconds(*reset))
            longer(seconds_until(*at, now));
    return wait;
}

namespace {

// The order of the tests decides the kind: unreadable body, then 403, 429, 5xx, and last the other
// statuses with their own code table. A code in the body of a 429 or 5xx answer is not looked up.
ServiceError classify_body(int status, std::string_view reason, std::string_view body_text, HeaderList const& headers)
{
    json body = util::parse_json_bounded(body_text);
    // Comes before any look at the status, so a 429 or 503 with a body that is not JSON is an
    // HttpClient error too; its status and wait are still added by classify_failure.
    if (body.is_discarded())
        return ServiceError::with_text(ServiceErrorKind::HttpClient, "error decoding response body");

    auto first = first_error(body);
    if (status == 403) {
        if (!first)
            return ServiceError::api("API_ERROR", "Unknown error", std::move(body));
        if (auto kind = lookup(forbidden_codes, first->first))
            return ServiceError::with_code(*kind, first->first, first->second);
        return ServiceError::api(first->first, first->second, std::move(body));
    }
    if (status == 429) {
        ServiceError e;
        e.kind = ServiceErrorKind::RateLimitExceeded;
        // Headers missing from the answer are skipped, so the list may be shorter than the table,
        // or empty.
        for (auto name : rate_limit_headers)
            if (auto value = header(headers, name))
                e.rate_limit.emplace_back(std::string(name), util::excerpt(*value));
        return e;
    }
    if (status >= 500 && status <= 599) {
        std::string status_text = reason.empty() ? std::to_string(status) : fmt::format("{} {}", status, reason);
        // The replace handler puts a substitute character for invalid UTF-8, where the default one
        // would throw in the middle of reporting a failure. With an empty reason the status reads
        // "503", else "503 Service Unavailable".
        return ServiceError::with_text(ServiceErrorKind::Unexpected,
            fmt::format("Unexpected API error: status={}, body={}", status_text, util::excerpt(body.dump(-1, ' ', false, json::error_handler_t::replace))));
    }
    if (!first) {
        // With no usable code the document itself serves as the detail. It is written out in a
        // statement of its own, before the move below empties `body`; with_code then cuts it to an
        // excerpt.
        std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
        return ServiceError::api("API_ERROR", text, std::move(body));
    }
    if (auto kind = lookup(other_codes, first->first))
        return ServiceError::with_code(*kind, first->first, first->second);
    return ServiceError::api(first->first, first->second, std::move(body));
}

}

// Leaves `body` null and `status` 0; for an answer of the service, classify_failure fills in the
// status afterwards.
ServiceError ServiceError::with_code(ServiceErrorKind kind, std::string_view code, std::string_view detail)
{
    ServiceError e;
    e.kind = kind;
    e.code = util::excerpt(code);
    e.detail = util::excerpt(detail);
    return e;
}

// The document is kept whole here, unlike the two texts, since format_detailed searches it for a
// detail; it is shortened when quoted.
ServiceError ServiceError::api(std::string_view code, std::string_view detail, json body)
{
    auto e = with_code(ServiceErrorKind::ApiError, code, detail);
    e.body = std::move(body);
    return e;
}

std::string ServiceError::display() const
{
    // The code and the detail are quoted within one budget, the code first: together, not
    // each, they are what one message may quote of the service.
    util::QuoteBudget budget;
    std::string quoted_code = budget.take(code);
    std::string quoted_detail = budget.take(detail);
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added without a text. The return after the switch serves values outside the enumerators.
    switch (kind) {
    case ServiceErrorKind::ApiError: return fmt::format("API Error {}: {}", quoted_code, quoted_detail);
    case ServiceErrorKind::TokenInvalid: return fmt::format("Invalid token {}: {}", quoted_code, quoted_detail);
    case ServiceErrorKind::NotFound: return fmt::format("Resource not found {}: {}", quoted_code, quoted_detail);
    case ServiceErrorKind::TokenExpired: return "Token expired";
    case ServiceErrorKind::TokenNotAllowed: return "Token not allowed";
    case ServiceErrorKind::TokenFormatInvalid: return "Token format invalid";
    case ServiceErrorKind::LicenseSuspended: return "License suspended";
    case ServiceErrorKind::LicenseExpired: return "License expired";
    case ServiceErrorKind::LicenseNotAllowed: return "License not allowed";
    case ServiceErrorKind::LicenseKeyInvalid: return "License key invalid";
    case ServiceErrorKind::LicenseTokenInvalid: return "License token invalid";
    case ServiceErrorKind::MachineAlreadyActivated: return "Machine already activated";
    case ServiceErrorKind::MachineLimitExceeded: return "Machine limit exceeded";
    case ServiceErrorKind::ProcessLimitExceeded: return "Process limit exceeded";
    case ServiceErrorKind::ComponentAlreadyActivated: return "Component already activated";
    case ServiceErrorKind::ComponentConflict: return "Component conflict";
    case ServiceErrorKind::EnvironmentError: return "Environment error";
    case ServiceErrorKind::HeartbeatDead: return "Heartbeat dead";
    case ServiceErrorKind::RateLimitExceeded: return "Rate limit exceeded";
    case ServiceErrorKind::Unexpected: return fmt::format("Unexpected error: {}", text);
    case ServiceErrorKind::HttpClient: return fmt::format("HTTP client error: {}", text);
    case ServiceErrorKind::Json: return fmt::format("JSON error: {}", text);
    case ServiceErrorKind::UrlParse: return fmt::format("URL parse error: {}", text);
    case ServiceErrorKind::InvalidUrl: return "Invalid URL";
    case ServiceErrorKind::InvalidHeader: return fmt::format("Invalid header value: {}", text);
    case ServiceErrorKind::UrlEncoding: return fmt::format("URL encoding error: {}", text);
    case ServiceErrorKind::InvalidPathSegment: return fmt::format("Invalid identifier: {}", text);
    }
    return "Unexpected error";
}

// Differs from display for ApiError alone: it prefers the detail found in the stored document over
// the `detail` member. A 403 with {"errors":[{"detail":"x"}]} has no code, so it was stored as
// API_ERROR with "Unknown error"; here it reads "API Error API_ERROR: x".
std::string format_detailed(ServiceError const& e)
{
    if (e.kind == ServiceErrorKind::ApiError) {
        util::QuoteBudget budget;
        std::string code = budget.take(e.code);
        if (e.body.is_object()) {
            auto errors = e.body.find("errors");
            if (errors != e.body.end() && errors->is_array() && !errors->empty() && (*errors)[0].is_object()) {
                auto detail = (*errors)[0].find("detail");
                if (detail != (*errors)[0].end() && detail->is_string())
                    return fmt::format("API Error {}: {}", code, budget.take(detail->get_ref<std::string const&>()));
            }
        }
        // Taken in its own statement because the order in which function arguments are evaluated
        // is not fixed: the detail must draw on the budget before the body, which gets what is
        // left. A 403 with {} reads "API Error API_ERROR: Unknown error (body: Object {})".
        std::string detail = budget.take(e.detail);
        return fmt::format("API Error {}: {} (body: {})", code, detail, budget.take(describe_json(e.body)));
    }
    return e.display();
}

// A few kinds fix the code themselves; the rest follow the status. TokenInvalid comes from a 403
// but becomes a 401, while LicenseExpired from a 403 stays a 403. `context` goes before the
// message, and the wait is passed on unchanged.
RpcError to_rpc_error(ServiceError const& e, std::string_view context)
{
    RpcErrorCode code;
    switch (e.kind) {
    case ServiceErrorKind::NotFound: code = RpcErrorCode::NotFound; break;
    case ServiceErrorKind::TokenInvalid: code = RpcErrorCode::Unauthorized; break;
    // The licence client makes every failure status an ApiError; a server failure or a rate
    // limit among them is one that may pass.
    case ServiceErrorKind::ApiError: code = e.status >= 500 || e.status == 429 ? RpcErrorCode::InternalServerError : RpcErrorCode::BadRequest; break;
    // Needs its own case: such an error arises before sending and has status 0, which
    // code_of_failure would turn into a 500, a failure that may pass.
    case ServiceErrorKind::InvalidPathSegment: code = RpcErrorCode::BadRequest; break;
    default: code = code_of_failure(e); break;
    }
    return { code, fmt::format("{}: {}", context, format_detailed(e)), e.retry_after_seconds };
}

} // namespace quorvel_lib::api
