// Numbers in metadata on their way through the console: the service keeps them as written
// (integers beyond 2^53 and beyond 64 bits, decimals of any length), and the console must hand
// them to the page and back to the service without rounding them.

#include <gtest/gtest.h>

#include <limits>

#include "api/routes.hpp"
#include "api/rpc_transport.hpp"
#include "product_stand_in.hpp"
#include "support/stand_in.hpp"
#include "records/record.hpp"
#include "records/text_writer.hpp"
#include "util/json_view.hpp"

using namespace quorvel_lib;
using Json = nlohmann::json;

namespace {

// Metadata as the service may write it; each text is compact, as the console writes it.
struct Case {
    char const* what;
    char const* metadata;
};
Case const written[] = {
    { "an integer beyond 2^53", R"({"big":9007199254740993})" },
    { "64-bit extremes", R"({"min":-9223372036854775808,"max":18446744073709551615})" },
    { "integers beyond 64 bits", R"({"low":-9223372036854775809,"high":123456789012345678901234567890})" },
    { "a decimal longer than a double", R"({"dec":0.1000000000000000055511151231257827})" },
    { "written forms a double loses", R"({"a":1.10,"b":5.0,"c":1E2,"d":2.5e-3})" },
    { "numbers beyond a double's range", R"({"n":[1e400,-1e400,1e-400]})" },
    { "number-like text in strings", R"({"s":"a\"1.5","t":"12:30.5","n":[1.10,"2.50"]})" },
    { "nothing special", R"({"team":"ops","tier":[1,2,{"x":null,"y":true}]})" },
};

std::string product(std::string const& metadata)
{
    return R"({"data":{"id":"prod-a","type":"products","attributes":{"name":"App","code":null,"distributionStrategy":"LICENSED",)"
           R"("platforms":[],"permissions":null,"metadata":)"
        + metadata + R"(,"created":"2024-05-01T10:00:00.000Z","updated":"2024-05-02T10:00:00.000Z"}}})";
}

}

TEST(ExactNumbers, AnswerTextsKeepEveryNumberAsWritten)
{
    for (auto const& c : written) {
        auto doc = util::JsonDocument::parse(std::string(R"({"x":1.5,"metadata":)") + c.metadata + "}");
        ASSERT_TRUE(doc) << c.what << ": " << doc.error();
        util::JsonView metadata;
        ASSERT_TRUE(doc.value().root().find("metadata", metadata));
        EXPECT_EQ(metadata.text(), c.metadata) << c.what;
        // The kept text goes into answers as it stands.
        std::string answer;
        ASSERT_TRUE(records::write_text(records::JsonObject::from_text(metadata.text()), answer));
        EXPECT_EQ(answer, c.metadata) << c.what;
    }
}

TEST(ExactNumbers, NumbersBeyondRangeReadAsTheNearestDouble)
{
    auto doc = util::JsonDocument::parse(R"({"inf":-1e400,"big":123456789012345678901234567890,"count":3})");
    ASSERT_TRUE(doc) << doc.error();
    util::JsonView v;
    ASSERT_TRUE(doc.value().root().find("inf", v));
    EXPECT_EQ(v.kind(), util::JsonView::Kind::Float);
    EXPECT_EQ(v.number(), -std::numeric_limits<double>::max());
    ASSERT_TRUE(doc.value().root().find("big", v));
    EXPECT_DOUBLE_EQ(v.number(), 1.2345678901234568e29);
    ASSERT_TRUE(doc.value().root().find("count", v));
    EXPECT_EQ(v.integer(), 3);
    // Malformed numbers are still refused.
    for (char const* bad : { R"({"a":01})", R"({"a":1.})", R"({"a":-})", R"({"a":1e400,"b":01})" })
        EXPECT_FALSE(util::JsonDocument::parse(bad)) << bad;
}

TEST(ExactNumbers, AKeptObjectAlwaysGivesATree)
{
    auto kept = records::JsonObject::from_text(R"({"n":1e400,"big":9007199254740993,"dec":1.10})");
    Json tree;
    ASSERT_NO_THROW(tree = kept.tree());
    EXPECT_EQ(tree["n"], std::numeric_limits<double>::max());
    EXPECT_EQ(tree["big"], 9007199254740993u);
    EXPECT_EQ(tree["dec"], 1.1);
    EXPECT_TRUE(kept == kept);
}

class ExactNumbersThroughProcedures : public ::testing::Test {
protected:
    // One request of the page as the transport decodes it, answered by the real procedure.
    api::Outcome call(std::string const& payload)
    {
        auto request = api::rpc_transport::decode_request(payload);
        if (!request)
            return fail(api::RpcError::internal(request.error().message()));
        auto kind = request.value().method == "query" ? api::ProcedureKind::Query : api::ProcedureKind::Mutation;
        auto const* procedure = router.find(kind, request.value().path);
        if (!procedure)
            return fail(api::RpcError::internal("no procedure " + request.value().path));
        api::Context ctx { app::AppHandle({}) };
        return procedure->call(ctx, request.value().input);
    }

    quorvel_test::RecordStandIn service;
    quorvel_test::ConfigScope config { quorvel_test::ConfigScope::account(service.base_url(), "acc-1", "tok-secret") };
    api::Router router = api::create_rpc_router();
};

TEST_F(ExactNumbersThroughProcedures, TheAnswerToThePageCarriesTheServicesDigits)
{
    for (auto const& c : written) {
        service.answer(200, product(c.metadata));
        auto out = call(R"({"id":"r1","method":"query","params":{"path":"product.get_product","input":"prod-a"}})");
        ASSERT_TRUE(out.ok()) << c.what << ": " << out.error().message;
        auto text = api::rpc_transport::encode_response("r1", out);
        EXPECT_NE(text.find(std::string(R"("metadata":)") + c.metadata), std::string::npos) << c.what << ": " << text;
    }
}

// The page sends metadata as the text it read; the request reader and the service document
// keep 64-bit integers digit for digit (nlohmann's range).
TEST_F(ExactNumbersThroughProcedures, SixtyFourBitIntegersFromThePageReachTheServiceExactly)
{
    std::string const metadata = R"({"big":9007199254740993,"max":18446744073709551615,"min":-9223372036854775808,"tier":"gold"})";
    service.answer(200, product("{}"));
    service.answer(200, product(metadata));
    auto out = call(R"({"id":"r2","method":"mutation","params":{"path":"product.update_product","input":["prod-a",{"metadata":)" + metadata + "}]}}");
    ASSERT_TRUE(out.ok()) << out.error().message;
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_NE(requests[1].body.find(std::string(R"("metadata":)") + metadata), std::string::npos) << requests[1].body;
}
