// The wait a rate-limited answer asks for, through the real quorvel-rpc: the answer line the
// page reads carries it as data.retry_after_seconds, or null when the service asked for none.

#include <ctime>

#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolWaits = RpcToolFixture;

Answer limited(std::vector<std::pair<std::string, std::string>> headers)
{
    Answer a = Answer::json(429, { { "errors", { { { "title", "Too many requests" }, { "code", "TOO_MANY_REQUESTS" } } } } });
    a.headers = std::move(headers);
    return a;
}

}

TEST_F(RpcToolWaits, ARateLimitedAnswerLineCarriesTheWait)
{
    auto const reset_in_30 = std::to_string(std::time(nullptr) + 30);
    struct Case {
        char const* label;
        Answer answer;
        std::vector<std::string> data; // the answer line ends in one of these, then "}}}"
    };
    Case cases[] = {
        { "retry_after", limited({ { "Retry-After", "4" }, { "X-RateLimit-Remaining", "0" }, { "X-RateLimit-Reset", std::to_string(std::time(nullptr)) } }),
            { R"("data":{"retry_after_seconds":4})" } },
        { "reset_only", limited({ { "X-RateLimit-Remaining", "0" }, { "X-RateLimit-Reset", reset_in_30 } }),
            { R"("data":{"retry_after_seconds":30})", R"("data":{"retry_after_seconds":29})" } },
        { "neither", limited({ { "X-RateLimit-Window", "1m" } }), { R"("data":null)" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        cloud.clear();
        cloud.on("GET", public_account.prefix + "/products/p1", c.answer);
        auto answer = call("query", "product.get_product", "p1");
        ASSERT_FALSE(answer.ok) << answer.raw;
        EXPECT_EQ(answer.code, 500);
        EXPECT_EQ(answer.message, "Failed to fetch product: Rate limit exceeded");
        bool matched = false;
        for (auto const& data : c.data)
            matched = matched || answer.raw.ends_with(data + "}}}");
        EXPECT_TRUE(matched) << answer.raw;
        EXPECT_EQ(cloud.count(), 1u);
    }
}
