#include <gtest/gtest.h>

#include <algorithm>

#include "api/routes.hpp"
#include "support/rpc_harness.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;

namespace {

Result<bool, RpcError> none(Context&, records::Null) { return true; }
Result<std::string, RpcError> by_id(Context&, std::string id) { return id; }
Result<std::string, RpcError> maybe(Context&, std::optional<std::string> v) { return v.value_or("none"); }

}

TEST(Router, KeysAreFoundOnlyUnderTheirOwnKindAndExactText)
{
    RouterFragment f;
    f.query("get", &by_id).mutation("set", &by_id);
    Router r;
    r.merge("webhook_events.", f);
    EXPECT_NE(r.find(ProcedureKind::Query, "webhook_events.get"), nullptr);
    EXPECT_EQ(r.find(ProcedureKind::Mutation, "webhook_events.get"), nullptr);
    EXPECT_EQ(r.find(ProcedureKind::Query, "webhook_events.set"), nullptr);
    EXPECT_EQ(r.find(ProcedureKind::Query, "webhook_event.get"), nullptr);
    EXPECT_EQ(r.find(ProcedureKind::Query, "Webhook_events.get"), nullptr);
    EXPECT_EQ(r.find(ProcedureKind::Subscription, "webhook_events.get"), nullptr);
    ASSERT_EQ(r.all().size(), 2u);
    EXPECT_EQ(r.all()[0].first, "webhook_events.get");
}

TEST(Router, InputFormsAreEnforcedBeforeTheResolverRuns)
{
    RouterFragment f;
    f.query("none", &none).query("id", &by_id).query("maybe", &maybe);
    Router r;
    r.merge("t.", f);
    Context ctx { app::AppHandle({}) };
    struct Case {
        char const* key;
        char const* input;
        std::optional<char const*> result; // JSON text, or nullopt for the 400
    };
    Case cases[] = {
        { "t.none", "null", "true" },
        { "t.none", "{}", std::nullopt },
        { "t.none", "0", std::nullopt },
        { "t.none", "[]", std::nullopt },
        { "t.id", R"("abc")", R"("abc")" },
        { "t.id", "5", std::nullopt },
        { "t.id", "null", std::nullopt },
        { "t.maybe", "null", R"("none")" },
        { "t.maybe", R"("x")", R"("x")" },
        { "t.maybe", "{}", std::nullopt },
    };
    for (auto const& c : cases) {
        auto outcome = r.find(ProcedureKind::Query, c.key)->call(ctx, Json::parse(c.input));
        if (c.result) {
            ASSERT_TRUE(outcome) << c.key << " " << c.input;
            EXPECT_EQ(outcome->dump(), *c.result);
        } else {
            ASSERT_FALSE(outcome) << c.key << " " << c.input;
            EXPECT_EQ(outcome.error(), (RpcError { RpcErrorCode::BadRequest, "error deserializing procedure arguments" }));
        }
    }
}

TEST(Router, ConsoleRouterAnswersUnknownKeysWith404)
{
    quorvel_test::RpcHarness h(create_rpc_router());
    EXPECT_EQ(h.call(R"({"id":"q","method":"query","params":{"path":"license.nothing_here"}})"),
        R"({"jsonrpc":"2.0","id":"q","result":{"type":"error","data":{"code":404,"message":"the requested operation is not supported by this server","data":null}}})");
}

TEST(Router, ConsoleRouterHoldsEveryProcedureInMergeOrder)
{
    auto router = create_rpc_router();
    auto all = router.all();
    ASSERT_EQ(all.size(), 53u);
    auto queries = std::count_if(all.begin(), all.end(), [](auto const& p) { return p.second->kind == ProcedureKind::Query; });
    EXPECT_EQ(queries, 20);
    EXPECT_EQ(all.size() - queries, 33u);

    std::vector<std::string> prefixes;
    for (auto const& [key, _] : all) {
        auto prefix = key.substr(0, key.find('.') + 1);
        if (prefixes.empty() || prefixes.back() != prefix)
            prefixes.push_back(prefix);
    }
    EXPECT_EQ(prefixes, (std::vector<std::string> { "product.", "policy.", "license.", "machine.", "user.", "service_info.", "settings.", "webhook_endpoint.", "webhook_events." }));

    struct Case {
        char const* key;
        ProcedureKind kind;
    } cases[] = {
        { "license.suspend_license", ProcedureKind::Mutation },
        { "license.get_license_machines", ProcedureKind::Query },
        { "settings.test_current_configuration", ProcedureKind::Query },
        { "webhook_events.retry_webhook_event", ProcedureKind::Mutation },
        { "service_info.supports_product_code", ProcedureKind::Query },
    };
    for (auto const& c : cases) {
        EXPECT_NE(router.find(c.kind, c.key), nullptr) << c.key;
        EXPECT_EQ(router.find(c.kind == ProcedureKind::Query ? ProcedureKind::Mutation : ProcedureKind::Query, c.key), nullptr) << c.key;
    }
    EXPECT_EQ(router.find(ProcedureKind::Query, "webhook_event.get_webhook_event"), nullptr);
}
