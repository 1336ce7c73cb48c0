#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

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
            EXPECT_EQ(outcome->json, *c.result);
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

    // Every procedure the page may call, by its exact key and kind.
    constexpr auto Q = ProcedureKind::Query;
    constexpr auto M = ProcedureKind::Mutation;
    std::pair<char const*, ProcedureKind> const procedures[] = {
        { "product.list_products", Q },
        { "product.get_product", Q },
        { "product.create_product", M },
        { "product.update_product", M },
        { "product.delete_product", M },
        { "policy.list_policies", Q },
        { "policy.get_policy", Q },
        { "policy.create_policy", M },
        { "policy.update_policy", M },
        { "policy.delete_policy", M },
        { "license.list_licenses", Q },
        { "license.get_license", Q },
        { "license.create_license", M },
        { "license.update_license", M },
        { "license.delete_license", M },
        { "license.suspend_license", M },
        { "license.reinstate_license", M },
        { "license.renew_license", M },
        { "license.revoke_license", M },
        { "license.get_license_machines", Q },
        { "license.activate_machine", M },
        { "license.deactivate_machine", M },
        { "machine.list_machines", Q },
        { "machine.get_machine", Q },
        { "machine.create_machine", M },
        { "machine.update_machine", M },
        { "machine.deactivate_machine", M },
        { "machine.reset_machine_heartbeat", M },
        { "user.list_users", Q },
        { "user.get_user", Q },
        { "user.create_user", M },
        { "user.update_user", M },
        { "user.delete_user", M },
        { "user.ban_user", M },
        { "user.unban_user", M },
        { "service_info.supports_product_code", Q },
        { "service_info.get_service_info", Q },
        { "settings.get_accounts", Q },
        { "settings.get_active_account", Q },
        { "settings.add_account", M },
        { "settings.remove_account", M },
        { "settings.switch_account", M },
        { "settings.clear_all_accounts", M },
        { "settings.test_current_configuration", Q },
        { "webhook_endpoint.list_webhook_endpoints", Q },
        { "webhook_endpoint.get_webhook_endpoint", Q },
        { "webhook_endpoint.create_webhook_endpoint", M },
        { "webhook_endpoint.update_webhook_endpoint", M },
        { "webhook_endpoint.delete_webhook_endpoint", M },
        { "webhook_events.list_webhook_events", Q },
        { "webhook_events.get_webhook_event", Q },
        { "webhook_events.retry_webhook_event", M },
        { "webhook_events.delete_webhook_event", M },
    };
    std::map<std::string, ProcedureKind> expected;
    for (auto const& [key, kind] : procedures)
        ASSERT_TRUE(expected.emplace(key, kind).second) << "listed twice: " << key;
    std::map<std::string, ProcedureKind> registered;
    for (auto const& [key, procedure] : all)
        ASSERT_TRUE(registered.emplace(key, procedure->kind).second) << "registered twice: " << key;
    EXPECT_EQ(registered, expected);
    for (auto const& [key, kind] : procedures) {
        EXPECT_NE(router.find(kind, key), nullptr) << key;
        EXPECT_EQ(router.find(kind == Q ? M : Q, key), nullptr) << key;
    }
    EXPECT_EQ(router.find(ProcedureKind::Query, "webhook_event.get_webhook_event"), nullptr);
}
