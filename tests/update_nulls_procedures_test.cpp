// Every update procedure takes its record in two forms, and null means something else in each:
// in the object form a null clears the attribute (where the service can clear it), in the array
// form it leaves the attribute as absence does. A null the service cannot honour, and an update
// with nothing to send, are refused before any request: no read, no change.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/routes.hpp"
#include "machine_fixture.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

namespace {

json dated(json attributes)
{
    attributes["created"] = "2024-05-01T10:00:00Z";
    attributes["updated"] = "2024-05-01T10:00:00Z";
    return attributes;
}

json resource(char const* type, std::string id, json attributes, json relationships = json::object())
{
    return { { "id", std::move(id) }, { "type", type }, { "attributes", std::move(attributes) }, { "relationships", std::move(relationships) } };
}

Answer one(json resource) { return Answer::json(200, { { "data", std::move(resource) } }); }

// Where each kind's update goes: the read first (kinds that read before changing), then the
// change, to the id the read returned.
struct Route {
    std::string procedure;
    std::optional<std::string> read;
    std::string change;
    json answer; // the record the service holds
};

std::vector<Route> routes()
{
    json product = resource("products", "prod-a",
        dated({ { "name", "App" }, { "code", "APP" }, { "distributionStrategy", "LICENSED" }, { "platforms", { "macOS" } }, { "metadata", json::object() } }));
    json policy = json::parse(R"({"id":"pol-a","type":"policies","attributes":{"name":"Pro","duration":3600,"strict":false,
        "floating":true,"requireHeartbeat":false,"expirationStrategy":"RESTRICT_ACCESS","authenticationStrategy":"TOKEN",
        "machineLeasingStrategy":"PER_LICENSE","processLeasingStrategy":"PER_MACHINE","overageStrategy":"NO_OVERAGE",
        "transferStrategy":"KEEP_EXPIRY","encrypted":false,"protected":true,"requireCheckIn":false,"usePool":false,"scheme":null,
        "created":"2024-05-01T10:00:00Z","updated":"2024-05-01T10:00:00Z"},
        "relationships":{"product":{"data":{"type":"products","id":"prod-a"}}}})");
    json user = resource("users", "u-1", dated({ { "email", "ann@example.com" }, { "status", "ACTIVE" }, { "role", "user" } }));
    json endpoint = resource("webhook-endpoints", "we-a",
        dated({ { "url", "https://hooks.example.com/a" }, { "subscriptions", { "*" } }, { "signatureAlgorithm", "ed25519" } }),
        { { "account", { { "data", { { "type", "accounts" }, { "id", "acc" } } } } } });
    return {
        { "license.update_license", std::nullopt, "/v1/licenses/L1", quorvel_test::license_resource("L1", { { "key", "K" }, { "name", "Pro" } }) },
        { "machine.update_machine", "/v1/machines/M1", "/v1/machines/M-1", quorvel_test::machine_resource("M-1") },
        { "product.update_product", "/v1/products/P1", "/v1/products/prod-a", product },
        { "policy.update_policy", "/v1/policies/P1", "/v1/policies/pol-a", policy },
        { "user.update_user", std::nullopt, "/v1/users/u-1", user },
        { "webhook_endpoint.update_webhook_endpoint", "/v1/webhook-endpoints/W1", "/v1/webhook-endpoints/we-a", endpoint },
    };
}

Route const& route_of(std::string const& procedure)
{
    static std::vector<Route> const all = routes();
    for (auto const& r : all)
        if (r.procedure == procedure)
            return r;
    throw std::logic_error("no route for " + procedure);
}

// The id the page asks for, for each kind: the read (or the one call) goes there.
std::string asked_id(Route const& r)
{
    if (r.read)
        return r.read->substr(r.read->rfind('/') + 1);
    return r.change.substr(r.change.rfind('/') + 1);
}

json nulls(size_t n) { return json(std::vector<json>(n, nullptr)); }

// An array-form record: `n` nulls with the given members at their positions.
json array_with(size_t n, std::vector<std::pair<size_t, json>> const& given)
{
    json out = nulls(n);
    for (auto const& [index, value] : given)
        out[index] = value;
    return out;
}

struct NullCase {
    char const* label;
    char const* procedure;
    json changes;
    std::optional<json> sent; // the attributes of the change sent; none: refused, nothing sent
    std::string refusal = {};  // the message of the refusal
};

std::ostream& operator<<(std::ostream& o, NullCase const& c) { return o << c.label; }

std::vector<NullCase> null_cases()
{
    auto const licence = "license.update_license", machine = "machine.update_machine", product = "product.update_product",
               policy = "policy.update_policy", user = "user.update_user", endpoint = "webhook_endpoint.update_webhook_endpoint";
    std::string const nothing = ": nothing to change";
    return {
        // Licence: 11 members; the two flags cannot be cleared.
        { "licence_object_nulls_clear", licence, { { "name", nullptr }, { "expiry", nullptr }, { "max_users", nullptr }, { "permissions", nullptr }, { "metadata", nullptr } },
            json { { "name", nullptr }, { "expiry", nullptr }, { "maxUsers", nullptr }, { "permissions", json::array() }, { "metadata", json::object() } } },
        { "licence_null_flag_refused", licence, { { "name", "N" }, { "suspended", nullptr } }, std::nullopt, "Failed to update license: \"suspended\" cannot be cleared" },
        { "licence_null_protected_refused", licence, { { "protected", nullptr } }, std::nullopt, "Failed to update license: \"protected\" cannot be cleared" },
        { "licence_nothing_given", licence, json::object(), std::nullopt, "Failed to update license" + nothing },
        { "licence_array_nulls_leave", licence, nulls(11), std::nullopt, "Failed to update license" + nothing },
        { "licence_array_one_member", licence, array_with(11, { { 0, "N" }, { 2, 5 } }), json { { "name", "N" }, { "maxMachines", 5 } } },
        { "licence_array_null_flags_leave", licence, array_with(11, { { 3, 2 } }), json { { "maxCores", 2 } } },

        // Machine: 6 members, every one can be cleared.
        { "machine_object_nulls_clear", machine, json::parse(R"({"name":null,"platform":null,"hostname":null,"ip":null,"cores":null,"metadata":null})"),
            json::parse(R"({"name":null,"platform":null,"hostname":null,"ip":null,"cores":null,"metadata":{}})") },
        { "machine_array_nulls_leave", machine, nulls(6), std::nullopt, "Failed to update machine" + nothing },
        { "machine_array_one_member", machine, array_with(6, { { 0, "n" }, { 3, "2001:db8::1" } }), json { { "name", "n" }, { "ip", "2001:db8::1" } } },
        { "machine_nothing_given", machine, json::object(), std::nullopt, "Failed to update machine" + nothing },

        // Product: 7 members; the name and the distribution strategy cannot be cleared, and the
        // permissions are sent only when given.
        { "product_array_name_only", product, array_with(7, { { 0, "N" } }), json { { "name", "N" } } },
        { "product_array_nulls_leave", product, nulls(7), std::nullopt, "Failed to update product" + nothing },
        { "product_object_nulls_clear", product, json::parse(R"({"code":null,"url":null,"platforms":null,"permissions":null,"metadata":null})"),
            json::parse(R"({"code":null,"url":null,"platforms":[],"permissions":[],"metadata":{}})") },
        { "product_null_name_refused", product, { { "name", nullptr }, { "code", "C" } }, std::nullopt, "Failed to update product: \"name\" cannot be cleared" },
        { "product_null_strategy_refused", product, { { "distribution_strategy", nullptr } }, std::nullopt,
            "Failed to update product: \"distribution_strategy\" cannot be cleared" },
        { "product_unrecognised_strategy_alone", product, { { "distribution_strategy", "sideways" } }, std::nullopt, "Failed to update product" + nothing },

        // Policy: 31 members; limits, durations and the metadata can be cleared.
        { "policy_object_nulls_clear", policy, { { "duration", nullptr }, { "max_machines", nullptr }, { "check_in_interval_count", nullptr }, { "metadata", nullptr } },
            json { { "duration", nullptr }, { "maxMachines", nullptr }, { "checkInIntervalCount", nullptr }, { "metadata", json::object() } } },
        { "policy_null_name_refused", policy, { { "name", nullptr } }, std::nullopt, "Failed to update policy: \"name\" cannot be cleared" },
        { "policy_null_flag_refused", policy, { { "max_uses", 3 }, { "strict", nullptr } }, std::nullopt, "Failed to update policy: \"strict\" cannot be cleared" },
        { "policy_null_strategy_refused", policy, { { "overage_strategy", nullptr } }, std::nullopt, "Failed to update policy: \"overage_strategy\" cannot be cleared" },
        { "policy_null_protected_refused", policy, { { "protected", nullptr } }, std::nullopt, "Failed to update policy: \"protected\" cannot be cleared" },
        { "policy_array_one_member", policy, array_with(31, { { 0, "Pro 2" }, { 21, 4 } }), json { { "name", "Pro 2" }, { "maxMachines", 4 } } },
        { "policy_array_nulls_leave", policy, nulls(31), std::nullopt, "Failed to update policy" + nothing },

        // User: 5 members; the e-mail address and the role cannot be cleared.
        { "user_object_nulls_clear", user, { { "first_name", nullptr }, { "last_name", nullptr }, { "metadata", nullptr } },
            json { { "firstName", nullptr }, { "lastName", nullptr }, { "metadata", json::object() } } },
        { "user_null_email_refused", user, { { "email", nullptr } }, std::nullopt, "Failed to update user: \"email\" cannot be cleared" },
        { "user_null_role_refused", user, { { "first_name", "Ann" }, { "role", nullptr } }, std::nullopt, "Failed to update user: \"role\" cannot be cleared" },
        { "user_array_one_member", user, array_with(5, { { 1, "Ann" } }), json { { "firstName", "Ann" } } },
        { "user_array_nulls_leave", user, nulls(5), std::nullopt, "Failed to update user" + nothing },

        // Webhook endpoint: 3 members, none of which can be cleared.
        { "endpoint_null_url_refused", endpoint, { { "url", nullptr } }, std::nullopt, "Failed to update webhook endpoint: \"url\" cannot be cleared" },
        { "endpoint_null_subscriptions_refused", endpoint, { { "subscriptions", nullptr } }, std::nullopt,
            "Failed to update webhook endpoint: \"subscriptions\" cannot be cleared" },
        { "endpoint_null_algorithm_refused", endpoint, { { "signature_algorithm", nullptr } }, std::nullopt,
            "Failed to update webhook endpoint: \"signature_algorithm\" cannot be cleared" },
        { "endpoint_array_one_member", endpoint, array_with(3, { { 2, "rsa-sha256" } }), json { { "signatureAlgorithm", "rsa-sha256" } } },
        { "endpoint_array_nulls_leave", endpoint, nulls(3), std::nullopt, "Failed to update webhook endpoint" + nothing },
        { "endpoint_nothing_given", endpoint, json::object(), std::nullopt, "Failed to update webhook endpoint" + nothing },
    };
}

class UpdateNulls : public ::testing::TestWithParam<NullCase> {
protected:
    StandIn service;
    ConfigScope scope { service };
    quorvel_test::RpcHarness h { api::create_rpc_router() };
};

}

TEST_P(UpdateNulls, ObjectNullsClearArrayNullsLeaveAndNothingUnsendableIsSent)
{
    auto const& c = GetParam();
    auto const& route = route_of(c.procedure);
    if (route.read)
        service.on("GET", *route.read, one(route.answer));
    service.on("PATCH", route.change, one(route.answer));

    auto r = quorvel_test::rpc(h, "mutation", c.procedure, json::array({ asked_id(route), c.changes }));
    auto sent = service.requests();
    if (!c.sent) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, 400);
        EXPECT_EQ(r.message, c.refusal);
        EXPECT_TRUE(sent.empty()) << sent.size() << " requests, the first " << (sent.empty() ? "" : sent[0].method + " " + sent[0].target);
        return;
    }
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data["id"], route.answer["id"]);
    ASSERT_EQ(sent.size(), route.read ? 2u : 1u);
    if (route.read)
        EXPECT_EQ(sent[0].method + " " + sent[0].target, "GET " + *route.read);
    auto const& change = sent.back();
    EXPECT_EQ(change.method + " " + change.target, "PATCH " + route.change);
    auto body = change.json_body();
    ASSERT_TRUE(body.is_object()) << change.body;
    EXPECT_EQ(body["data"]["attributes"], *c.sent) << change.body;
}

INSTANTIATE_TEST_SUITE_P(EveryUpdate, UpdateNulls, ::testing::ValuesIn(null_cases()), [](auto const& info) { return std::string(info.param.label); });
