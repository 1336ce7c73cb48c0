// Accounts as quorvel-rpc uses them: the active account decides where the next request goes and
// which token it carries, and no token ever reaches the tool's log.

#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolAccounts = RpcToolFixture;

Answer licence(std::string const& id) { return Answer::json(200, { { "data", license_resource(id, { { "name", "Pro" } }) } }); }

}

TEST_F(RpcToolAccounts, SwitchingSendsTheNextRequestWithTheOtherAccountsTokenAndSegment)
{
    struct Step {
        ToolAccount* account;
        char const* target;
    } steps[] = {
        { &public_account, "/v1/accounts/acc-cloud/licenses/L1" },
        { &self_hosted, "/v1/licenses/L1" },
        { &public_account, "/v1/accounts/acc-cloud/licenses/L1" },
        { &public_account, "/v1/accounts/acc-cloud/licenses/L1" }, // switching to the active one changes nothing
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.account->name);
        switch_to(*step.account);
        cloud.clear();
        own.clear();
        step.account->service->enqueue(licence("L1"));
        auto got = call("query", "license.get_license", "L1");
        ASSERT_TRUE(got.ok) << got.message;
        EXPECT_EQ(got.data["id"], "L1");
        StandIn& other = step.account->service == &cloud ? own : cloud;
        EXPECT_EQ(other.count(), 0u);
        ASSERT_EQ(step.account->service->count(), 1u);
        auto sent = step.account->service->last();
        EXPECT_EQ(sent.target, step.target);
        EXPECT_EQ(sent.header("Authorization"), "Bearer " + step.account->token);
    }
    auto shown = call("query", "settings.get_active_account");
    EXPECT_EQ(shown.data["id"], public_account.id);
    EXPECT_EQ(shown.data["token"], "") << "the page never sees a token";
}

TEST_F(RpcToolAccounts, AnUnknownAccountLeavesTheActiveOneInPlace)
{
    auto refused = call("mutation", "settings.switch_account", { { "account_id", "no-such-account" } });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.code, 404);

    cloud.enqueue(licence("L1"));
    ASSERT_TRUE(call("query", "license.get_license", "L1").ok);
    EXPECT_EQ(cloud.last().header("Authorization"), "Bearer " + public_account.token);
    EXPECT_EQ(own.count(), 0u);
}

TEST_F(RpcToolAccounts, FailuresReachThePageWithTheirCodeAndNoToken)
{
    struct Case {
        char const* kind;
        char const* procedure;
        json input;
        Answer answer;
        int code;
        char const* message;
    } cases[] = {
        { "query", "machine.get_machine", "m1", Answer::error(403, "TOKEN_INVALID", "Token is invalid"), 401,
            "Failed to fetch machine: Invalid token TOKEN_INVALID: Token is invalid" },
        { "query", "machine.get_machine", "m1", Answer::error(401, "TOKEN_INVALID", "Token is invalid"), 401, "Failed to fetch machine: License token invalid" },
        { "mutation", "policy.delete_policy", "gone", Answer::error(404, "NOT_FOUND", "The requested policy was not found"), 404,
            "Failed to find policy: Resource not found NOT_FOUND: The requested policy was not found" },
        { "query", "license.get_license", "L1", Answer::error(403, "TOKEN_INVALID", "Token is invalid"), 400,
            "Failed to fetch license: API Error 403: Token is invalid" },
    };
    for (auto* account : { &public_account, &self_hosted }) {
        switch_to(*account);
        for (auto const& c : cases) {
            SCOPED_TRACE(account->name + " " + c.procedure);
            account->service->clear();
            account->service->enqueue(c.answer);
            auto r = call(c.kind, c.procedure, c.input);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(r.message.find(account->token), std::string::npos);
            EXPECT_EQ(account->service->count(), 1u) << "a failed read sends nothing more";
        }
    }
    // The configuration is logged with its token masked; the fixture checks no token is there.
    tool->close_input();
    EXPECT_EQ(tool->wait(), 0);
    EXPECT_NE(tool_errors().find("Configuring keygen with: "), std::string::npos);
}
