#include <gtest/gtest.h>

#include "api/handlers/service_info.hpp"
#include "api/routes.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

namespace {

Answer ping_answer(std::vector<std::pair<std::string, std::string>> headers, std::string body = "{}", int status = 200)
{
    Answer a = Answer::text(status, std::move(body), "application/json");
    a.headers = std::move(headers);
    return a;
}

// The members are built in the order they are declared: scope needs a running service to point the
// configuration at, so it must stay below it.
struct ServiceInfoFixture : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    quorvel_test::RpcHarness h { api::create_rpc_router() };

    quorvel_test::RpcOutcome info() { return quorvel_test::rpc(h, "query", "service_info.get_service_info"); }
    quorvel_test::RpcOutcome supports() { return quorvel_test::rpc(h, "query", "service_info.supports_product_code"); }
};

}

TEST(ProductCodeSupport, VersionsCompareByTheirNumbers)
{
    using api::handlers::service_info::version_supports_product_code;
    struct Case {
        std::optional<std::string> version;
        bool supported;
    };
    // Parts compare as numbers: "1.10" is supported because 10 > 8, though as text it would sort
    // below "1.8". "1.7.9" is not, since 7 < 8 settles it before the third part. An empty version
    // counts as too old, whereas no version at all counts as supported.
    Case cases[] = {
        { "1.8", true }, { "1.8.1", true }, { "2.0", true }, { "1.10", true }, { "10.0", true }, { "1.8.0", true },
        { "1.7", false }, { "1.0", false }, { "1.7.9", false }, { "", false }, { "0.99", false },
        { std::nullopt, true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(version_supports_product_code(c.version), c.supported) << c.version.value_or("(none)");
}

TEST_F(ServiceInfoFixture, PingIsSentWithoutKeygenVersion)
{
    service.set_default(ping_answer({ { "Keygen-Version", "1.8" } }));
    auto r = supports();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data, true);
    auto sent = service.last();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/v1/ping");
    // Unlike the requests of the record kinds' client, the ping names no version of its own, but
    // it still carries the account's token.
    EXPECT_FALSE(sent.has_header("Keygen-Version"));
    EXPECT_FALSE(sent.has_header("Content-Type"));
    EXPECT_EQ(sent.header("Accept"), "application/vnd.api+json");
    EXPECT_EQ(sent.header("Authorization"), "Bearer test-token");
}

TEST_F(ServiceInfoFixture, AnswerIsBuiltFromHeadersAndBody)
{
    // Each pair competes for one field: Date is taken before X-Timestamp, and X-Api-Version before
    // Api-Version. The last two headers test which values can be passed on as text.
    service.set_default(ping_answer({ { "Date", "Tue, 01 Jul 2025 10:00:00 GMT" }, { "X-Timestamp", "later" }, { "X-Api-Version", "1.7" }, { "Api-Version", "0.1" }, { "X-Odd", "caf\xC3\xA9" }, { "X-Tab", "a\tb" } },
        " \n {\"meta\":{\"message\":\"Pong!\"}}\r\n "));
    auto r = info();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data["api_version"], "1.7");
    EXPECT_EQ(r.data["timestamp"], "Tue, 01 Jul 2025 10:00:00 GMT");
    // The body is not read as JSON: its text is returned as it came, with the white space at both
    // ends removed.
    EXPECT_EQ(r.data["message"], "{\"meta\":{\"message\":\"Pong!\"}}");
    auto headers = r.data["headers"];
    EXPECT_EQ(headers["x-api-version"], "1.7");
    EXPECT_EQ(headers["x-tab"], "a\tb");
    // A value with bytes outside ASCII is left out without failing the call, while a tab is kept.
    // Names are passed on in lower case.
    EXPECT_FALSE(headers.contains("x-odd"));
    EXPECT_FALSE(headers.contains("X-Api-Version"));

    // Asks the service again and gets the same headers; 1.7 is below 1.8.
    EXPECT_EQ(supports().data, false);
}

TEST_F(ServiceInfoFixture, KeygenVersionWinsAndBlankBodyIsEmptyText)
{
    // Keygen-Version is taken although Api-Version stands before it, so the order of the headers
    // does not decide. With no Date, X-Timestamp gives the time.
    service.set_default(ping_answer({ { "Api-Version", "1.0" }, { "Keygen-Version", "1.10" }, { "X-Timestamp", "t" } }, " \n\t "));
    auto r = info();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data["api_version"], "1.10");
    EXPECT_EQ(r.data["message"], "");
    EXPECT_EQ(r.data["timestamp"], "t");
    // Also shows which header was used: 1.10 is supported, and the 1.0 of Api-Version would not
    // be.
    EXPECT_EQ(supports().data, true);

    // Without any of these headers both fields are null, and the missing version counts as
    // supported, as in the table above.
    service.set_default(ping_answer({}));
    r = info();
    EXPECT_TRUE(r.data["timestamp"].is_null());
    EXPECT_TRUE(r.data["api_version"].is_null());
    EXPECT_EQ(supports().data, true);
}

TEST_F(ServiceInfoFixture, StatusesOutsideFailureRangeAreAnswers)
{
    // The record kinds' client treats a 302 as a failure; the ping passes it on as an ordinary
    // answer with its text.
    service.set_default(Answer::text(302, "moved", "text/plain"));
    auto r = info();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data["message"], "moved");
    EXPECT_EQ(service.count(), 1u);
}

TEST_F(ServiceInfoFixture, InputOtherThanNullIsRefusedBeforeAnyRequest)
{
    // An empty object is not null. The arguments are decoded before the procedure runs, so the
    // service is not contacted.
    auto r = quorvel_test::rpc(h, "query", "service_info.get_service_info", json::object());
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message, "error deserializing procedure arguments");
    EXPECT_EQ(service.count(), 0u);
}

// The classification of failure answers, end to end through the router.
TEST_F(ServiceInfoFixture, FailureAnswersReachThePageClassified)
{
    Answer limited = Answer::json(429, { { "errors", json::array() } });
    limited.headers = { { "Retry-After", "30" }, { "X-RateLimit-Remaining", "0" } };
    struct Case {
        Answer answer;
        int code;
        std::string message; // after "Failed to get service info: "
    };
    // Status, error code and body decide together. TOKEN_INVALID reads differently under 401 and
    // 403, though both reach the page as 401. A 403 with {} becomes a 400 API error, but a 403
    // without a body keeps its 403, since there is nothing to decode. A 503 with JSON has that
    // body quoted in the message, and one with HTML becomes a decoding error.
    Case cases[] = {
        { Answer::error(404, "NOT_FOUND", "No such account"), 404, "Resource not found NOT_FOUND: No such account" },
        { Answer::error(401, "TOKEN_INVALID", "Bad token"), 401, "License token invalid" },
        { Answer::error(403, "TOKEN_INVALID", "Bad token"), 401, "Invalid token TOKEN_INVALID: Bad token" },
        { Answer::json(403, json::object()), 400, "API Error API_ERROR: Unknown error (body: Object {})" },
        { Answer::empty(403), 403, "HTTP client error: error decoding response body" },
        { Answer::error(422, "VALUE_INVALID", "is invalid"), 400, "API Error VALUE_INVALID: is invalid" },
        { limited, 500, "Rate limit exceeded" },
        { Answer::json(503, { { "down", true } }), 500, "Unexpected error: Unexpected API error: status=503 Service Unavailable, body={\"down\":true}" },
        { Answer::text(503, "<html>down</html>"), 500, "HTTP client error: error decoding response body" },
    };
    for (auto const& c : cases) {
        // One answer is queued per call, so each case meets its own.
        service.enqueue(c.answer);
        auto r = info();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_EQ(r.message, "Failed to get service info: " + c.message);
    }
    // The other procedure classifies the failure in the same way and differs in the opening words
    // of its message.
    service.enqueue(Answer::error(404, "NOT_FOUND", "gone"));
    auto r = supports();
    EXPECT_EQ(r.message, "Failed to check product code support: Resource not found NOT_FOUND: gone");
}

TEST(ServiceInfo, UnreachableServiceIsA500WithTheHttpClientText)
{
    int port;
    {
        StandIn gone;
        port = gone.port();
    }
    ConfigScope scope(ConfigScope::account("http://127.0.0.1:" + std::to_string(port), "A", "secret"));
    quorvel_test::RpcHarness h(api::create_rpc_router());
    auto r = quorvel_test::rpc(h, "query", "service_info.get_service_info");
    EXPECT_EQ(r.code, 500);
    // rfind with position 0 can match at the start alone, so this checks the beginning of the
    // message and leaves open the rest, which names the connection failure.
    EXPECT_EQ(r.message.rfind("Failed to get service info: HTTP client error: ", 0), 0u) << r.message;
    EXPECT_EQ(r.message.find("secret"), std::string::npos);
}
