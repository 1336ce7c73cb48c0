/*
 * Runs the policy procedures end to end: an input text is parsed and called through the RPC
 * router, the client sends its requests to the fixture's service, and both the requests and the
 * converted answer are checked. Answers are queued with service.answer before the call and used in
 * that order, so a procedure that makes two requests needs two answers. The fixture points the
 * shared client settings at its service and puts the defaults back afterwards. Each test gets a
 * new fixture, and with it a new service and router.
 */
#include <gtest/gtest.h>

#include "support/answer_tree.hpp"

#include "api/routes.hpp"
#include "client/config.hpp"
#include "product_stand_in.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;
using Json = nlohmann::json;

namespace {

// The duration is one above the signed 32-bit limit and MATCH_SOMEHOW is not a known strategy, so
// reading this resource at all covers wide numbers and unknown texts. The id can be chosen so that
// tests can tell a returned id from the asked one.
Json policy_resource(char const* id = "pol-a")
{
    Json resource = Json::parse(R"({"type":"policies","attributes":{"name":"Pro","duration":2147483648,"strict":false,
        "floating":true,"requireHeartbeat":false,"expirationStrategy":"RESTRICT_ACCESS","authenticationStrategy":"TOKEN",
        "machineLeasingStrategy":"PER_LICENSE","processLeasingStrategy":"PER_MACHINE","overageStrategy":"ALLOW_1_25X_OVERAGE",
        "transferStrategy":"RESET_EXPIRY","machineMatchingStrategy":"MATCH_SOMEHOW","encrypted":false,"protected":true,
        "requireCheckIn":false,"usePool":false,"scheme":null,"created":"2024-05-01T10:00:00Z","updated":"2024-05-01T10:00:00.000001Z"},
        "relationships":{"product":{"data":{"type":"products","id":"prod-a"}},"account":{"data":{"type":"accounts","id":"acc"}}}})");
    resource["id"] = id;
    return resource;
}

std::string one(Json resource) { return Json { { "data", std::move(resource) } }.dump(); }

std::string const not_found = R"({"errors":[{"title":"Not found","detail":"The requested policy was not found","code":"NOT_FOUND"}]})";

class PolicyProcedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no request goes out with
        // settings that were not accepted.
        client::ServiceClientConfig config = client::ServiceClientConfig::defaults();
        config.api_url = service.base_url();
        config.account = "acc-1";
        config.token = "tok-secret";
        config.user_agent = client::console_user_agent;
        ASSERT_TRUE(client::set_client_config(config));
    }
    // The settings outlive the fixture but the service does not, so leaving them would point later
    // code at a service that is gone.
    void TearDown() override { (void)client::set_client_config(client::ServiceClientConfig::defaults()); }

    // The key has to name a registered procedure of that kind, since the result of find is used at
    // once. The input is JSON text, so a plain string argument must carry its own quotes.
    Result<Json, RpcError> call(ProcedureKind kind, char const* key, std::string const& input)
    {
        Context ctx { app::AppHandle({}) };
        return quorvel_test::answer_tree(router.find(kind, key)->call(ctx, Json::parse(input)));
    }

    quorvel_test::RecordStandIn service;
    Router router = create_rpc_router();
};

}

TEST_F(PolicyProcedures, ListQueryHoldsPagingThenProductInThatOrder)
{
    struct Case {
        char const* input;
        char const* target;
    };
    // Both null and an empty object mean no filter, but a limit of 0 is a given value and is sent.
    // Values are form-encoded: a space becomes +, & becomes %26 and é its two UTF-8 bytes %C3%A9.
    // In the array form the third place is the page number, and the null in the fourth adds no
    // product.
    Case cases[] = {
        { "null", "/v1/policies" },
        { "{}", "/v1/policies" },
        { R"({"page_number":2})", "/v1/policies?page%5Bnumber%5D=2" },
        { R"({"limit":0})", "/v1/policies?limit=0" },
        { R"({"product_id":"a b&c=d/é"})", "/v1/policies?product=a+b%26c%3Dd%2F%C3%A9" },
        { R"({"product_id":"p1","page_number":1,"page_size":20,"limit":20})", "/v1/policies?limit=20&page%5Bsize%5D=20&page%5Bnumber%5D=1&product=p1" },
        { "[20,20,1,null]", "/v1/policies?limit=20&page%5Bsize%5D=20&page%5Bnumber%5D=1" },
    };
    for (auto const& c : cases) {
        // Braces around something other than name and value pairs make a JSON array, so data is a
        // list of one policy.
        service.answer(200, Json { { "data", { policy_resource() } } }.dump());
        auto out = call(ProcedureKind::Query, "policy.list_policies", c.input);
        ASSERT_TRUE(out) << c.input << " " << out.error().message;
        auto r = service.requests().back();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.header("Authorization"), "Bearer tok-secret");
        EXPECT_EQ(r.header("Keygen-Version"), "1.7");
    }
}

TEST_F(PolicyProcedures, ListIsReadWholeWithTheServicesOwnTextsAndWideDurations)
{
    Json second = policy_resource("pol-b");
    second["attributes"]["overageStrategy"] = "ALLOW_2X_OVERAGE";
    second["relationships"]["product"]["data"] = nullptr;
    service.answer(200, Json { { "data", { policy_resource(), second } } }.dump());
    auto out = call(ProcedureKind::Query, "policy.list_policies", "null");
    ASSERT_TRUE(out) << out.error().message;
    ASSERT_EQ(out->size(), 2u);
    auto const& a = (*out)[0];
    EXPECT_EQ(a.size(), 38u);
    EXPECT_EQ(a["duration"], 2147483648LL);
    EXPECT_EQ(a["overage_strategy"], "Allow125xOverage");
    EXPECT_EQ(a["transfer_strategy"], "ResetExpiry");
    EXPECT_EQ(a["machine_matching_strategy"], "MATCH_SOMEHOW");
    EXPECT_EQ(a["expiration_strategy"], "RestrictAccess");
    EXPECT_EQ(a["updated"], "2024-05-01T10:00:00.000001Z");
    EXPECT_EQ(a["product_id"], "prod-a");
    EXPECT_EQ((*out)[1]["overage_strategy"], "Allow2xOverage");
    EXPECT_TRUE((*out)[1]["product_id"].is_null());

    second["attributes"]["overageStrategy"] = 2;
    service.answer(200, Json { { "data", { policy_resource(), second } } }.dump());
    auto failed = call(ProcedureKind::Query, "policy.list_policies", "null");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().numeric_code(), 500);
    // With position 0, rfind returns 0 only if the message starts with the text. The wording of
    // the JSON error after it is left open.
    EXPECT_EQ(failed.error().message.rfind("Failed to fetch policies: JSON error: ", 0), 0u) << failed.error().message;
}

TEST_F(PolicyProcedures, GetAndItsNotFound)
{
    service.answer(200, one(policy_resource()));
    auto out = call(ProcedureKind::Query, "policy.get_policy", R"("pol a")");
    ASSERT_TRUE(out) << out.error().message;
    // In a path a space is written %20, unlike the + of a query.
    EXPECT_EQ(service.requests().back().target, "/v1/policies/pol%20a");

    service.answer(404, not_found);
    auto missing = call(ProcedureKind::Query, "policy.get_policy", R"("x")");
    ASSERT_FALSE(missing);
    // The message joins the failed step, the kind of error, and the code and detail from the
    // answer body; the body's title is not used.
    EXPECT_EQ(missing.error(), (RpcError { RpcErrorCode::NotFound, "Failed to fetch policy: Resource not found NOT_FOUND: The requested policy was not found" }));
}

TEST_F(PolicyProcedures, CreateSendsGivenAttributesAndTheProductRelationship)
{
    struct Case {
        char const* input;
        char const* attributes;
    };
    // Strategy texts match in any case, and ALLOW_2_X_OVERAGE is turned into the service's
    // spelling ALLOW_2X_OVERAGE. A text with no match is left out of the request, as
    // RestrictAccess is for authentication_strategy. Given values such as 0, false and {} are
    // still sent, while members missing from the input do not appear. The product_id goes into the
    // relationships and not the attributes.
    Case cases[] = {
        { R"({"name":"N","product_id":"prod a"})", R"({"name":"N"})" },
        { R"({"name":"N","product_id":"prod a","expiration_strategy":"Restrict_Access","overage_strategy":"ALLOW_2_X_OVERAGE",
              "transfer_strategy":"reset_expiry","duration":-1,"metadata":{},"strict":false,"authentication_strategy":"RestrictAccess",
              "machine_leasing_strategy":"per_user","process_leasing_strategy":"PER_MACHINE","encrypted":true,"use_pool":false,
              "max_licenses":0,"heartbeat_basis":"","machine_uniqueness_strategy":"unique_per_machine",
              "component_matching_strategy":"match_two","check_in_interval":"day","check_in_interval_count":3,"protected":false})",
            R"({"name":"N","expirationStrategy":"RESTRICT_ACCESS","overageStrategy":"ALLOW_2X_OVERAGE","transferStrategy":"RESET_EXPIRY",
              "duration":-1,"metadata":{},"strict":false,"machineLeasingStrategy":"PER_USER","processLeasingStrategy":"PER_MACHINE",
              "encrypted":true,"usePool":false,"maxLicenses":0,"heartbeatBasis":"","machineUniquenessStrategy":"UNIQUE_PER_MACHINE",
              "componentMatchingStrategy":"MATCH_TWO","checkInInterval":"day","checkInIntervalCount":3,"protected":false})" },
        { R"({"name":"N","product_id":"p","overage_strategy":"allow_1_25_x_overage","max_machines":5,"require_heartbeat":true,
              "heartbeat_duration":600,"heartbeat_cull_strategy":"KEEP_DEAD","floating":true})",
            R"({"name":"N","overageStrategy":"ALLOW_1_25X_OVERAGE","maxMachines":5,"requireHeartbeat":true,"heartbeatDuration":600,
              "heartbeatCullStrategy":"KEEP_DEAD","floating":true})" },
    };
    for (auto const& c : cases) {
        service.answer(201, one(policy_resource()));
        auto out = call(ProcedureKind::Mutation, "policy.create_policy", c.input);
        ASSERT_TRUE(out) << out.error().message;
        auto r = service.requests().back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/v1/policies");
        EXPECT_EQ(r.header("Content-Type"), "application/vnd.api+json");
        Json body = Json::parse(r.body);
        EXPECT_EQ(body["data"]["attributes"], Json::parse(c.attributes)) << c.input;
        EXPECT_EQ(body["data"]["type"], "policies");
        // The raw string ends inside an open quote, the product id is pasted in and the last piece
        // closes it, so the ids in the cases must not need JSON escapes.
        EXPECT_EQ(body["data"]["relationships"], Json::parse(R"({"product":{"data":{"type":"products","id":")"
                                                      + Json::parse(c.input)["product_id"].get<std::string>() + "\"}}}"));
        EXPECT_EQ(body["data"].size(), 3u);
    }
}

TEST_F(PolicyProcedures, UpdateReadsFirstThenPatchesEveryGivenMember)
{
    struct Case {
        char const* input;
        char const* attributes;
    };
    // Each input is the policy id followed by the changes. RestrictAccess is the display name that
    // reads return; without its underscore it does not match RESTRICT_ACCESS, so
    // expiration_strategy is left out of the PATCH, as is the text nonsense. Null is sent but an
    // omitted member is not: max_machines null with max_cores 4 sends just those two.
    Case cases[] = {
        // Members only a create takes are not part of an update.
        { R"(["asked",{"encrypted":true,"use_pool":false,"max_licenses":3,"product_id":"x","max_uses":1}])", R"({"maxUses":1})" },
        { R"(["asked",{"expiration_strategy":"RestrictAccess","machine_leasing_strategy":"per_user","process_leasing_strategy":"per_machine"}])",
            R"({"machineLeasingStrategy":"PER_USER","processLeasingStrategy":"PER_MACHINE"})" },
        // The members edited on the policy form are all saved, under the create document's names.
        { R"(["asked",{"heartbeat_cull_strategy":"KEEP_DEAD","heartbeat_resurrection_strategy":"ALWAYS_REVIVE","heartbeat_basis":"FROM_CREATION",
              "machine_uniqueness_strategy":"unique_per_license","component_uniqueness_strategy":"nonsense","machine_matching_strategy":"match_all",
              "component_matching_strategy":"MATCH_ANY","expiration_basis":"FROM_FIRST_USE","renewal_basis":"FROM_NOW"}])",
            R"({"heartbeatCullStrategy":"KEEP_DEAD","heartbeatResurrectionStrategy":"ALWAYS_REVIVE","heartbeatBasis":"FROM_CREATION",
              "machineUniquenessStrategy":"UNIQUE_PER_LICENSE","machineMatchingStrategy":"MATCH_ALL","componentMatchingStrategy":"MATCH_ANY",
              "expirationBasis":"FROM_FIRST_USE","renewalBasis":"FROM_NOW"})" },
        { R"(["asked",{"name":"N","duration":86400,"max_users":2147483647,"protected":true,"metadata":{"a":1},"overage_strategy":"ALLOW_1_5X_OVERAGE"}])",
            R"({"name":"N","duration":86400,"maxUsers":2147483647,"protected":true,"metadata":{"a":1},"overageStrategy":"ALLOW_1_5X_OVERAGE"})" },
        // A null number removes the limit and null metadata empties it.
        { R"(["asked",{"duration":null,"heartbeat_duration":null,"max_machines":null,"max_processes":null,"max_cores":null,"max_uses":null,
              "check_in_interval_count":null,"max_users":null,"metadata":null}])",
            R"({"duration":null,"heartbeatDuration":null,"maxMachines":null,"maxProcesses":null,"maxCores":null,"maxUses":null,
              "checkInIntervalCount":null,"maxUsers":null,"metadata":{}})" },
        { R"(["asked",{"max_machines":null,"max_cores":4}])", R"({"maxMachines":null,"maxCores":4})" },
    };
    for (auto const& c : cases) {
        size_t before = service.requests().size();
        // The first answer serves the read and the second the PATCH. The id in them differs from
        // the asked one, which lets the checks below prove that the PATCH goes to the id the
        // service returned.
        service.answer(200, one(policy_resource("pol-real")));
        service.answer(200, one(policy_resource("pol-real")));
        auto out = call(ProcedureKind::Mutation, "policy.update_policy", c.input);
        ASSERT_TRUE(out) << out.error().message;
        EXPECT_EQ((*out)["id"], "pol-real");
        auto all = service.requests();
        // Requests pile up across the cases, so positions are counted from the size taken before
        // the call.
        ASSERT_EQ(all.size(), before + 2);
        EXPECT_EQ(all[before].method, "GET");
        EXPECT_EQ(all[before].target, "/v1/policies/asked");
        EXPECT_EQ(all[before + 1].method, "PATCH");
        EXPECT_EQ(all[before + 1].target, "/v1/policies/pol-real");
        // The whole body is compared, so an id, a relationship or a stray attribute would fail
        // here.
        EXPECT_EQ(Json::parse(all[before + 1].body), (Json { { "data", { { "type", "policies" }, { "attributes", Json::parse(c.attributes) } } } })) << c.input;
    }
}

TEST_F(PolicyProcedures, FailedReadSendsNothingMoreAndDeleteGoesToTheReturnedId)
{
    service.answer(404, not_found);
    auto update = call(ProcedureKind::Mutation, "policy.update_policy", R"(["gone",{"name":"N"}])");
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error().numeric_code(), 404);
    EXPECT_EQ(update.error().message.rfind("Failed to find policy: Resource not found NOT_FOUND: ", 0), 0u);
    service.answer(404, not_found);
    auto remove = call(ProcedureKind::Mutation, "policy.delete_policy", R"("gone")");
    ASSERT_FALSE(remove);
    EXPECT_EQ(remove.error().message.rfind("Failed to find policy: ", 0), 0u);
    // Two calls made two requests in all, so neither went on after its failed read.
    ASSERT_EQ(service.requests().size(), 2u);

    // Delete also reads first, so two answers are queued. The empty 204 is turned into a null
    // result.
    service.answer(200, one(policy_resource("pol-real")));
    service.answer(204, "");
    auto removed = call(ProcedureKind::Mutation, "policy.delete_policy", R"("asked")");
    ASSERT_TRUE(removed) << removed.error().message;
    EXPECT_TRUE(removed->is_null());
    auto last = service.requests().back();
    EXPECT_EQ(last.method, "DELETE");
    EXPECT_EQ(last.target, "/v1/policies/pol-real");

    service.answer(200, one(policy_resource("pol-real")));
    // A 200 with a body, in place of the empty 204, counts as a failed delete. The message then
    // starts with the delete step and not the find step, which shows that the read had passed.
    service.answer(200, "{}");
    auto odd = call(ProcedureKind::Mutation, "policy.delete_policy", R"("asked")");
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error().numeric_code(), 500);
    EXPECT_EQ(odd.error().message.rfind("Failed to delete policy: ", 0), 0u);
}
