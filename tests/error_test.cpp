#include <gtest/gtest.h>

#include "api/error.hpp"
#include "util/excerpt.hpp"

using namespace quorvel_lib::api;

namespace {

std::string errors_body(char const* code, char const* detail)
{
    return nlohmann::json { { "errors", { { { "code", code }, { "detail", detail } } } } }.dump();
}

}

struct ClassifyCase {
    char const* label;
    int status;
    std::string body;
    ServiceErrorKind kind;
    int rpc_code;
    std::string message; // after "Ctx: "
};

inline std::ostream& operator<<(std::ostream& o, ClassifyCase const& c) { return o << c.label; }


class ServiceFailureClassification : public ::testing::TestWithParam<ClassifyCase> { };

TEST_P(ServiceFailureClassification, MapsToKindCodeAndMessage)
{
    auto const& c = GetParam();
    auto e = classify_failure(c.status, reason_phrase(c.status), c.body, {});
    EXPECT_EQ(e.kind, c.kind);
    auto rpc = to_rpc_error(e, "Ctx");
    EXPECT_EQ(rpc.numeric_code(), c.rpc_code);
    EXPECT_EQ(rpc.message, "Ctx: " + c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceFailureClassification,
    ::testing::Values(
        ClassifyCase { "not_found", 404, errors_body("NOT_FOUND", "gone"), ServiceErrorKind::NotFound, 404, "Resource not found NOT_FOUND: gone" },
        ClassifyCase { "token_invalid_401", 401, errors_body("TOKEN_INVALID", "bad"), ServiceErrorKind::LicenseTokenInvalid, 401, "License token invalid" },
        ClassifyCase { "token_invalid_403", 403, errors_body("TOKEN_INVALID", "bad"), ServiceErrorKind::TokenInvalid, 401, "Invalid token TOKEN_INVALID: bad" },
        ClassifyCase { "token_expired_403", 403, errors_body("TOKEN_EXPIRED", "x"), ServiceErrorKind::TokenExpired, 403, "Token expired" },
        ClassifyCase { "license_suspended_403", 403, errors_body("LICENSE_SUSPENDED", "x"), ServiceErrorKind::LicenseSuspended, 403, "License suspended" },
        ClassifyCase { "other_code_403", 403, errors_body("FORBIDDEN", "no"), ServiceErrorKind::ApiError, 400, "API Error FORBIDDEN: no" },
        ClassifyCase { "empty_object_403", 403, "{}", ServiceErrorKind::ApiError, 400, "API Error API_ERROR: Unknown error (body: Object {})" },
        ClassifyCase { "empty_body_403", 403, "", ServiceErrorKind::HttpClient, 403, "HTTP client error: error decoding response body" },
        ClassifyCase { "unprocessable", 422, errors_body("ATTR_INVALID", "must be set"), ServiceErrorKind::ApiError, 400, "API Error ATTR_INVALID: must be set" },
        ClassifyCase { "fingerprint_taken", 422, errors_body("FINGERPRINT_TAKEN", "x"), ServiceErrorKind::MachineAlreadyActivated, 400, "Machine already activated" },
        ClassifyCase { "heartbeat_dead", 422, errors_body("PROCESS_HEARTBEAT_DEAD", "x"), ServiceErrorKind::HeartbeatDead, 400, "Heartbeat dead" },
        ClassifyCase { "environment", 400, errors_body("ENVIRONMENT_NOT_SUPPORTED", "x"), ServiceErrorKind::EnvironmentError, 400, "Environment error" },
        ClassifyCase { "codes_case_sensitive", 404, errors_body("not_found", "gone"), ServiceErrorKind::ApiError, 400, "API Error not_found: gone" },
        ClassifyCase { "no_error_object", 400, R"({"a":[1,"b"]})", ServiceErrorKind::ApiError, 400, R"(API Error API_ERROR: {"a":[1,"b"]} (body: Object {"a": Array [Number(1), String("b")]}))" },
        ClassifyCase { "detail_not_text", 422, R"({"errors":[{"code":"X","detail":5}]})", ServiceErrorKind::ApiError, 400, R"(API Error API_ERROR: {"errors":[{"code":"X","detail":5}]} (body: Object {"errors": Array [Object {"code": String("X"), "detail": Number(5)}]}))" },
        ClassifyCase { "rate_limited", 429, "{}", ServiceErrorKind::RateLimitExceeded, 500, "Rate limit exceeded" },
        ClassifyCase { "unavailable_json", 503, R"({"x":1})", ServiceErrorKind::Unexpected, 500, R"(Unexpected error: Unexpected API error: status=503 Service Unavailable, body={"x":1})" },
        ClassifyCase { "unavailable_html", 503, "<html>down</html>", ServiceErrorKind::HttpClient, 500, "HTTP client error: error decoding response body" },
        // A refusal no retry can change is answered with a 4xx (the service's status where the
        // page's codes have it); a rate limit or a server failure stays a 500, which may pass.
        ClassifyCase { "gone_html", 410, "<html>gone</html>", ServiceErrorKind::HttpClient, 400, "HTTP client error: error decoding response body" },
        ClassifyCase { "conflict_code", 409, errors_body("MACHINE_LIMIT_EXCEEDED", "x"), ServiceErrorKind::MachineLimitExceeded, 409, "Machine limit exceeded" },
        ClassifyCase { "unavailable_with_code", 503, errors_body("TOKEN_INVALID", "x"), ServiceErrorKind::Unexpected, 500,
            R"(Unexpected error: Unexpected API error: status=503 Service Unavailable, body={"errors":[{"code":"TOKEN_INVALID","detail":"x"}]})" },
        ClassifyCase { "huge_html_unavailable", 503, "{\"k\":\"" + std::string(100000, 'x') + "\"}", ServiceErrorKind::Unexpected, 500,
            "Unexpected error: Unexpected API error: status=503 Service Unavailable, body={\"k\":\"" + std::string(quorvel_lib::util::quote_limit - 6, 'x') + "..." }),
    [](auto const& info) { return std::string(info.param.label); });

TEST(ServiceFailureClassification, RateLimitKeepsTheHeadersInOrder)
{
    HeaderList headers { { "x-ratelimit-limit", "60" }, { "retry-after", "5" }, { "Content-Type", "x" }, { "X-RateLimit-Remaining", "0" } };
    auto e = classify_failure(429, "Too Many Requests", "{}", headers);
    EXPECT_EQ(e.rate_limit, (HeaderList { { "Retry-After", "5" }, { "X-RateLimit-Limit", "60" }, { "X-RateLimit-Remaining", "0" } }));
}

TEST(FormatDetailed, ApiErrorPrefersTheBodyDetailOverItsOwn)
{
    auto e = ServiceError::api("CODE", "own detail", nlohmann::json::parse(R"({"errors":[{"detail":"from body"}]})"));
    EXPECT_EQ(format_detailed(e), "API Error CODE: from body");
}

TEST(FormatDetailed, OtherKindsUseTheirDisplayText)
{
    struct Case {
        ServiceError e;
        std::string text;
    };
    Case cases[] = {
        { ServiceError::with_text(ServiceErrorKind::HttpClient, "connection refused"), "HTTP client error: connection refused" },
        { ServiceError::with_text(ServiceErrorKind::Json, "expected value"), "JSON error: expected value" },
        { ServiceError::with_text(ServiceErrorKind::UrlParse, "empty host"), "URL parse error: empty host" },
        { ServiceError::with_text(ServiceErrorKind::InvalidUrl, ""), "Invalid URL" },
        { ServiceError::with_text(ServiceErrorKind::InvalidHeader, "control character"), "Invalid header value: control character" },
        { ServiceError::with_text(ServiceErrorKind::UrlEncoding, "unsupported value"), "URL encoding error: unsupported value" },
        { ServiceError::with_code(ServiceErrorKind::ComponentConflict, "C", "d"), "Component conflict" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(format_detailed(c.e), c.text);
        EXPECT_EQ(to_rpc_error(c.e, "Step").message, "Step: " + c.text);
        EXPECT_EQ(to_rpc_error(c.e, "Step").numeric_code(), 500);
    }
}

// Whatever the kind, a text the service chose enters the failure as an excerpt, so neither the
// display text, the detailed text nor the page's message can quote more of it.
TEST(ServiceErrorQuoting, EveryKindHoldsAndRendersOnlyExcerptsOfServiceTexts)
{
    std::string const long_text(200'000, 'k');
    std::string const excerpt = std::string(quorvel_lib::util::quote_limit, 'k') + "...";
    std::vector<ServiceError> errors;
    for (int k = 0; k <= static_cast<int>(ServiceErrorKind::InvalidPathSegment); ++k)
        errors.push_back(ServiceError::with_code(static_cast<ServiceErrorKind>(k), long_text, long_text));
    errors.push_back(ServiceError::api(long_text, long_text, nlohmann::json { { "errors", { { { "detail", long_text } } } } }));
    errors.push_back(ServiceError::api(long_text, long_text, nlohmann::json { { "errors", { { { "title", long_text } } } } }));
    errors.push_back(ServiceError::api(long_text, long_text, nlohmann::json(long_text)));
    for (auto const& e : errors) {
        SCOPED_TRACE(static_cast<int>(e.kind));
        EXPECT_EQ(e.code, excerpt);
        EXPECT_EQ(e.detail, excerpt);
        for (auto const& text : { e.display(), format_detailed(e), to_rpc_error(e, "Step").message })
            EXPECT_LE(text.size(), 4 * quorvel_lib::util::quote_limit) << text.substr(0, 100);
    }
    // The code and the detail share one limit: a code that takes it all leaves the detail none.
    EXPECT_EQ(ServiceError::with_code(ServiceErrorKind::NotFound, long_text, "gone").display(), "Resource not found " + excerpt + ": ...");
    EXPECT_EQ(ServiceError::with_code(ServiceErrorKind::TokenInvalid, "TOKEN_INVALID", long_text).display(),
        "Invalid token TOKEN_INVALID: " + std::string(quorvel_lib::util::quote_limit - 13, 'k') + "...");
}

TEST(ServiceErrorQuoting, ARateLimitKeepsItsHeadersAsExcerpts)
{
    std::string const long_text(200'000, '9');
    auto e = classify_failure(429, "Too Many Requests", "{}", { { "Retry-After", long_text } });
    ASSERT_EQ(e.rate_limit.size(), 1u);
    EXPECT_EQ(e.rate_limit[0].second, std::string(quorvel_lib::util::quote_limit, '9') + "...");
}
