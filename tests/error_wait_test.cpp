// The wait a failure answer asks for (Retry-After, the rate-limit window's reset) reaches the
// page in the error answer's data as `retry_after_seconds`, so that it asks again no sooner.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/routes.hpp"
#include "api/rpc_transport.hpp"
#include "support/rpc_harness.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

namespace {

// 2026-01-01T00:00:00Z, and half a second later.
constexpr std::int64_t t0 = 1767225600;
auto const now = std::chrono::system_clock::time_point(std::chrono::seconds(t0));
auto const now_and_a_half = now + std::chrono::milliseconds(500);

std::string at(std::int64_t offset) { return std::to_string(t0 + offset); }

struct WaitCase {
    char const* label;
    int status;
    HeaderList headers;
    std::optional<std::int64_t> wait;
    std::chrono::system_clock::time_point when = now;
};

std::ostream& operator<<(std::ostream& o, WaitCase const& c) { return o << c.label; }

class RequestedWait : public ::testing::TestWithParam<WaitCase> { };

}

TEST_P(RequestedWait, IsTheLongerOfRetryAfterAndTheWindowsReset)
{
    auto const& c = GetParam();
    EXPECT_EQ(requested_wait(c.status, c.headers, c.when), c.wait);
}

INSTANTIATE_TEST_SUITE_P(Answers, RequestedWait,
    ::testing::Values(
        WaitCase { "retry_after_seconds", 429, { { "Retry-After", "4" } }, 4 },
        WaitCase { "retry_after_any_case_and_blanks", 429, { { "retry-after", " 30 " } }, 30 },
        WaitCase { "retry_after_zero", 429, { { "Retry-After", "0" } }, 0 },
        WaitCase { "retry_after_http_date", 429, { { "Retry-After", "Thu, 01 Jan 2026 00:00:10 GMT" } }, 10 },
        WaitCase { "retry_after_date_passed", 429, { { "Retry-After", "Wed, 31 Dec 2025 23:59:00 GMT" } }, 0 },
        WaitCase { "retry_after_unreadable", 429, { { "Retry-After", "soon" } }, std::nullopt },
        WaitCase { "retry_after_negative", 429, { { "Retry-After", "-5" } }, std::nullopt },
        WaitCase { "reset_only", 429, { { "X-RateLimit-Remaining", "0" }, { "X-RateLimit-Reset", at(7) } }, 7 },
        WaitCase { "reset_rounded_up", 429, { { "X-RateLimit-Reset", at(30) } }, 30, now_and_a_half },
        WaitCase { "reset_passed", 429, { { "X-RateLimit-Reset", at(-3) } }, 0 },
        WaitCase { "reset_later_than_retry_after", 429, { { "Retry-After", "4" }, { "X-RateLimit-Reset", at(30) } }, 30 },
        WaitCase { "retry_after_later_than_reset", 429, { { "Retry-After", "40" }, { "X-RateLimit-Reset", at(30) } }, 40 },
        WaitCase { "reset_far_ahead", 429, { { "X-RateLimit-Reset", "99999999999999" } }, 99999999999999 - t0 },
        WaitCase { "neither", 429, { { "X-RateLimit-Limit", "60" } }, std::nullopt },
        WaitCase { "no_headers", 429, {}, std::nullopt },
        // Every answer carries the window; a refusal with requests left asks for no wait.
        WaitCase { "refusal_with_requests_left", 404, { { "X-RateLimit-Remaining", "59" }, { "X-RateLimit-Reset", at(60) } }, std::nullopt },
        WaitCase { "refusal_with_the_window_spent", 403, { { "X-RateLimit-Remaining", "0" }, { "X-RateLimit-Reset", at(12) } }, 12 },
        WaitCase { "server_failure_with_retry_after", 503, { { "Retry-After", "120" }, { "X-RateLimit-Remaining", "10" }, { "X-RateLimit-Reset", at(60) } }, 120 }),
    [](auto const& info) { return std::string(info.param.label); });

TEST(ErrorAnswer, CarriesTheWaitInItsDataOrNull)
{
    struct Case {
        RpcError error;
        std::string text;
    };
    Case cases[] = {
        { RpcError { RpcErrorCode::InternalServerError, "Failed: Rate limit exceeded", 4 },
            R"({"jsonrpc":"2.0","id":7,"result":{"type":"error","data":{"code":500,"message":"Failed: Rate limit exceeded","data":{"retry_after_seconds":4}}}})" },
        { RpcError { RpcErrorCode::InternalServerError, "Failed", 0 },
            R"({"jsonrpc":"2.0","id":7,"result":{"type":"error","data":{"code":500,"message":"Failed","data":{"retry_after_seconds":0}}}})" },
        { RpcError::bad_request("Failed"), R"({"jsonrpc":"2.0","id":7,"result":{"type":"error","data":{"code":400,"message":"Failed","data":null}}})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(rpc_transport::encode_response(7, Outcome(fail(c.error))), c.text);
}

TEST(ErrorAnswer, TakesTheWaitFromTheServiceError)
{
    auto e = classify_failure(429, "Too Many Requests", "{}", { { "Retry-After", "9" } });
    EXPECT_EQ(e.retry_after_seconds, 9);
    EXPECT_EQ(to_rpc_error(e, "Step").retry_after_seconds, 9);
    EXPECT_EQ(to_rpc_error(classify_failure(422, "", "{}", {}), "Step").retry_after_seconds, std::nullopt);
}

namespace {

struct WaitThroughBridge : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    quorvel_test::RpcHarness h { api::create_rpc_router() };

    // The page's raw answer to one call, as the bridge writes it.
    json answer(std::string const& procedure, json input)
    {
        json request = { { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "query" }, { "params", { { "path", procedure }, { "input", input } } } };
        auto text = h.call(request.dump());
        auto parsed = json::parse(text, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << text;
        return parsed["result"]["data"];
    }
};

Answer limited(HeaderList headers)
{
    Answer a = Answer::json(429, { { "errors", { { { "title", "Too many requests" }, { "code", "TOO_MANY_REQUESTS" } } } } });
    a.headers = std::move(headers);
    return a;
}

}

// Through the shared client (products) and the licence's own client alike.
TEST_F(WaitThroughBridge, ARateLimitGivesThePageTheWaitAndTheUsualMessage)
{
    auto reset = std::to_string(std::time(nullptr) + 30);
    struct Case {
        char const* label;
        Answer answer;
        std::optional<std::int64_t> least, most; // none: data is null
    };
    Case cases[] = {
        { "retry_after", limited({ { "Retry-After", "4" }, { "X-RateLimit-Remaining", "0" }, { "X-RateLimit-Reset", std::to_string(std::time(nullptr)) } }), 4, 4 },
        { "reset_only", limited({ { "X-RateLimit-Remaining", "0" }, { "X-RateLimit-Reset", reset } }), 29, 30 },
        { "neither", limited({ { "X-RateLimit-Window", "1m" } }), std::nullopt, std::nullopt },
    };
    for (char const* procedure : { "product.get_product", "license.get_license" }) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(procedure) + " " + c.label);
            service.clear();
            service.enqueue(c.answer);
            auto data = answer(procedure, "p1");
            EXPECT_EQ(data["code"], 500);
            bool licence = std::string(procedure).starts_with("license.");
            if (!licence)
                EXPECT_EQ(data["message"], "Failed to fetch product: Rate limit exceeded");
            if (!c.least) {
                EXPECT_TRUE(data["data"].is_null()) << data.dump();
                continue;
            }
            ASSERT_TRUE(data["data"].is_object()) << data.dump();
            EXPECT_EQ(data["data"].size(), 1u) << data.dump();
            auto const& wait = data["data"]["retry_after_seconds"];
            ASSERT_TRUE(wait.is_number_integer()) << data.dump();
            EXPECT_GE(wait.get<std::int64_t>(), *c.least);
            EXPECT_LE(wait.get<std::int64_t>(), *c.most);
        }
    }
}

TEST_F(WaitThroughBridge, ARefusalWithRequestsLeftAsksForNoWait)
{
    service.enqueue(Answer::error(404, "NOT_FOUND", "gone"));
    auto data = answer("product.get_product", "p1");
    EXPECT_EQ(data["code"], 404);
    EXPECT_TRUE(data["data"].is_null()) << data.dump();
}
