// Metadata numbers through the real quorvel-rpc: what the page writes reaches the service byte
// for byte, whatever no double holds, and a number JSON refuses is refused on either side.

#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolExactNumbers = RpcToolFixture;

// Edit Product with "note" changed: the other values as the service holds them.
std::string const metadata = R"({"big":123456789012345678901234567890,"dec":0.1000000000000000055511151231257827,"e":1E+2,)"
                             R"("inf":1e400,"note":"changed","nz":-0,"tenth":1.10})";

std::string product_resource(std::string const& held)
{
    return R"({"id":"prod-a","type":"products","attributes":{"name":"App","code":null,"distributionStrategy":"LICENSED",)"
           R"("platforms":[],"permissions":null,"metadata":)"
        + held + R"(,"created":"2024-05-01T10:00:00.000Z","updated":"2024-05-02T10:00:00.000Z"}})";
}

std::string user_resource(std::string const& held)
{
    return R"({"id":"u-1","type":"users","attributes":{"email":"u-1@example.com","firstName":null,"status":"ACTIVE",)"
           R"("role":"user","created":"2024-01-01T00:00:00.000Z","updated":"2024-01-01T00:00:00.000Z","metadata":)"
        + held + R"(},"relationships":{}})";
}

Answer one(std::string const& resource) { return Answer::text(200, R"({"data":)" + resource + "}", "application/vnd.api+json"); }

std::string update_line(int id, std::string const& procedure, std::string const& record_id, std::string const& record)
{
    return R"({"id":)" + std::to_string(id) + R"(,"method":"mutation","params":{"path":")" + procedure + R"(","input":[")" + record_id + R"(",)"
        + record + "]}}";
}


}

TEST_F(RpcToolExactNumbers, AnEditedKeyLeavesEveryOtherNumberAsTheServiceHoldsIt)
{
    struct Row {
        char const* procedure;
        char const* id;
        std::vector<Answer> answers;
        char const* target;
        char const* named; // what the document names besides its attributes
    };
    Row const rows[] = {
        { "product.update_product", "prod-a", { one(product_resource("{}")), one(product_resource(metadata)) }, "/products/prod-a",
            R"("type":"products")" },
        { "user.update_user", "u-1", { one(user_resource(metadata)) }, "/users/u-1", R"("id":"u-1","type":"users")" },
    };
    int id = 100;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.procedure);
        cloud.clear();
        for (auto const& answer : row.answers)
            cloud.enqueue(answer);
        tool->write_line(update_line(++id, row.procedure, row.id, R"({"metadata":)" + metadata + "}"));
        // A tree of doubles cannot even hold the answer (1e400): it is read as text, as the page does.
        std::string line = tool->read_line();
        EXPECT_EQ(line.rfind(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{"type":"response","data":{)", 0), 0u) << line;
        // The page reads the answer's numbers itself: they come back as the service wrote them.
        EXPECT_NE(line.find(R"("metadata":)" + metadata), std::string::npos) << line;

        auto sent = cloud.requests();
        ASSERT_EQ(sent.size(), row.answers.size());
        EXPECT_EQ(sent.back().method, "PATCH");
        EXPECT_EQ(sent.back().target, public_account.prefix + row.target);
        EXPECT_EQ(sent.back().body, R"({"data":{"attributes":{"metadata":)" + metadata + "}," + row.named + "}}");
    }
}

TEST_F(RpcToolExactNumbers, ACountNoMemberHoldsIsAnsweredAsBadInput)
{
    tool->write_line(update_line(7, "license.update_license", "L1", R"({"max_machines":1e400})"));
    auto answer = json::parse(tool->read_line(), nullptr, false);
    ASSERT_FALSE(answer.is_discarded());
    EXPECT_EQ(answer["id"], 7);
    EXPECT_EQ(answer["result"]["type"], "error");
    EXPECT_EQ(answer["result"]["data"]["code"], 400);
    EXPECT_EQ(answer["result"]["data"]["message"], "error deserializing procedure arguments");
    EXPECT_EQ(cloud.count(), 0u);
}

TEST_F(RpcToolExactNumbers, MalformedNumbersAreRefusedFromThePageAndFromTheService)
{
    // From the page: not a request at all, so nothing is sent and the next request is answered.
    tool->write_line(update_line(8, "product.update_product", "prod-a", R"({"metadata":{"n":1e400e5}})"));
    cloud.enqueue(Answer::text(200, R"({"data":[)" + product_resource(R"({"n":1e400e5})") + "]}", "application/vnd.api+json"));
    // From the service: the list is the screen's error, not a line the page cannot read.
    auto list = call("query", "product.list_products");
    EXPECT_FALSE(list.ok);
    EXPECT_EQ(list.message.rfind("Failed to fetch products: ", 0), 0u) << list.message;
    ASSERT_EQ(cloud.count(), 1u);
    EXPECT_EQ(cloud.last().method, "GET");
}
