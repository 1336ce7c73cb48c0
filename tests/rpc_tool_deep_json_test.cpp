// JSON texts nested far deeper than any record, from the page and from the service, through the
// real quorvel-rpc: each is refused the way unreadable input is, and the tool keeps serving.

#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolDeepJson = RpcToolFixture;

constexpr size_t deep = 100000;

// `deep` arrays, one inside the other (about 200 KB), written as text: building it as a value
// would take the test's own stack.
std::string nested_arrays() { return std::string(deep, '[') + std::string(deep, ']'); }

std::string list_of(std::string const& resource) { return R"({"data":[)" + resource + "]}"; }

std::string product_with_deep_metadata()
{
    return R"({"id":"prod-a","type":"products","attributes":{"name":"App","code":null,"distributionStrategy":"LICENSED",)"
           R"("platforms":null,"permissions":null,"created":"2024-05-01T10:00:00Z","updated":"2024-05-01T10:00:00Z",)"
           R"("metadata":{"k":)" + nested_arrays() + "}}}";
}

std::string user_with_deep_metadata()
{
    return R"({"id":"u-1","type":"users","attributes":{"email":"a@example.com","firstName":null,"lastName":null,"fullName":null,)"
           R"("status":"ACTIVE","role":"user","permissions":null,"created":"2024-05-01T10:00:00Z","updated":"2024-05-01T10:00:00Z",)"
           R"("metadata":{"k":)" + nested_arrays() + "}}}";
}

std::string event_with_deep_payload()
{
    return R"({"id":"ev-1","type":"webhook-events","attributes":{"endpoint":"https://hooks.example.com/","event":"license.created",)"
           R"("status":"DELIVERED","lastResponseCode":200,"lastResponseBody":null,"created":"2024-05-01T10:00:00Z",)"
           R"("updated":"2024-05-01T10:00:00Z","payload":)" + nested_arrays() + "}}";
}

Answer document(int status, std::string body) { return Answer::text(status, std::move(body), "application/vnd.api+json"); }

}

TEST_F(RpcToolDeepJson, ADeepPageRequestIsDroppedAndTheNextOneIsAnswered)
{
    tool->write_line(R"({"jsonrpc":"2.0","id":9001,"method":"query","params":{"path":"product.list_products","input":)" + nested_arrays() + "}}");
    cloud.enqueue(Answer::json(200, { { "data", json::array() } }));
    auto next = call("query", "product.list_products");
    ASSERT_TRUE(next.ok) << next.message;
    EXPECT_EQ(next.data, json::array());
    EXPECT_EQ(cloud.count(), 1u) << "the dropped request reached the service";
}

TEST_F(RpcToolDeepJson, ADeepServiceAnswerIsAJsonErrorUnderTheStepText)
{
    struct Case {
        char const* kind;
        char const* procedure;
        json input;
        Answer answer;
        char const* step;
    };
    Case cases[] = {
        { "query", "product.list_products", nullptr, document(200, list_of(product_with_deep_metadata())), "Failed to fetch products: " },
        { "query", "user.list_users", nullptr, document(200, list_of(user_with_deep_metadata())), "Failed to fetch users: " },
        { "query", "webhook_events.list_webhook_events", nullptr, document(200, list_of(event_with_deep_payload())), "Failed to fetch webhook events: " },
        { "query", "license.list_licenses", nullptr, document(200, R"({"data":)" + nested_arrays() + "}"), "Failed to fetch licenses: " },
        { "mutation", "product.create_product", { { "name", "App" }, { "code", "" } }, document(422, R"({"errors":)" + nested_arrays() + "}"),
            "Failed to create product: " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.procedure);
        cloud.clear();
        cloud.enqueue(c.answer);
        auto answer = call(c.kind, c.procedure, c.input);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.message.rfind(c.step, 0), 0u) << answer.message;

        // Still serving.
        cloud.enqueue(Answer::json(200, { { "data", json::array() } }));
        auto next = call("query", "product.list_products");
        ASSERT_TRUE(next.ok) << next.message;
    }
}
