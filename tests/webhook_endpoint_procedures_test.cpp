#include <gtest/gtest.h>

#include "api/routes.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

namespace {

// Builds an endpoint the way the service writes it. The environment linkage is null, which must
// come out as a null environment_id, and the two dates differ in offset and fraction so that a
// conversion to UTC shows in the result.
json endpoint_resource(std::string const& id, std::string algorithm = "ed25519")
{
    return { { "id", id }, { "type", "webhook-endpoints" },
        { "attributes", { { "url", "https://hooks.example.com/" + id }, { "subscriptions", { "*" } }, { "signatureAlgorithm", algorithm },
                            { "created", "2024-05-01T12:00:00.5+02:00" }, { "updated", "2024-05-01T10:00:00Z" } } },
        { "relationships", { { "account", { { "data", { { "type", "accounts" }, { "id", "acc" } } } } }, { "environment", { { "data", nullptr } } } } } };
}

// A single resource sits directly under "data"; the list answers put an array there instead.
Answer one_endpoint(std::string const& id, std::string algorithm = "ed25519") { return Answer::json(200, { { "data", endpoint_resource(id, std::move(algorithm)) } }); }

struct EndpointProcedures : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    quorvel_test::RpcHarness h { api::create_rpc_router() };

    quorvel_test::RpcOutcome call(char const* method, std::string const& name, std::optional<json> input = std::nullopt)
    {
        return quorvel_test::rpc(h, method, "webhook_endpoint." + name, std::move(input));
    }
};

}

TEST_F(EndpointProcedures, ListSendsPagingInItsOrderAndConvertsEveryEndpoint)
{
    struct Case {
        char const* input; // nullptr: no input
        char const* target;
    };
    // An array input is positional: limit, page_size, page_number. [10,20,1] therefore means limit
    // 10, size 20, number 1, while the query is written as limit, page[number], page[size]
    // whatever order the input used. Null members add nothing to the query, and a negative limit
    // is passed on as it is.
    Case cases[] = {
        { nullptr, "/v1/webhook-endpoints" },
        { "{}", "/v1/webhook-endpoints" },
        { "[null,null,null]", "/v1/webhook-endpoints" },
        { R"({"page_size":5,"page_number":2})", "/v1/webhook-endpoints?page%5Bnumber%5D=2&page%5Bsize%5D=5" },
        { R"({"limit":-1})", "/v1/webhook-endpoints?limit=-1" },
        { "[10,20,1]", "/v1/webhook-endpoints?limit=10&page%5Bnumber%5D=1&page%5Bsize%5D=20" },
    };
    // The second endpoint uses the service's key-type spelling, which has to come out under the
    // same display name as "rsa-sha256" would.
    service.set_default(Answer::json(200, { { "data", json::array({ endpoint_resource("we-1"), endpoint_resource("we-2", "RSA_2048_PKCS1_SHA256") }) } }));
    for (auto const& c : cases) {
        service.clear();
        auto r = call("query", "list_webhook_endpoints", c.input ? std::optional(json::parse(c.input)) : std::nullopt);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(service.last().method, "GET");
        EXPECT_EQ(service.last().target, c.target);
        ASSERT_EQ(r.data.size(), 2u);
        // 12:00:00.5 at +02:00 becomes 10:00:00.500 at +00:00: two hours are taken off and the
        // fraction is padded to three digits. The updated time has no fraction and gets none, and
        // its Z is written as +00:00.
        EXPECT_EQ(r.data[0], json::parse(R"({"id":"we-1","url":"https://hooks.example.com/we-1","subscriptions":["*"],
            "signature_algorithm":"Ed25519","created":"2024-05-01T10:00:00.500+00:00","updated":"2024-05-01T10:00:00+00:00",
            "account_id":"acc","environment_id":null})"));
        EXPECT_EQ(r.data[1]["signature_algorithm"], "RsaSha256");
    }
}

// An algorithm text nobody knows is still a text and passes through unchanged. A value of the
// wrong JSON kind is an error, and one such endpoint fails the whole list.
TEST_F(EndpointProcedures, UnknownAlgorithmIsCarriedWhileWrongKindsFailTheList)
{
    service.set_default(Answer::json(200, { { "data", json::array({ endpoint_resource("we-1"), endpoint_resource("we-2", "hmac-sha512") }) } }));
    auto r = call("query", "list_webhook_endpoints");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data[1]["signature_algorithm"], "hmac-sha512");

    auto broken = endpoint_resource("we-2");
    broken["attributes"]["signatureAlgorithm"] = 1;
    // The first endpoint is good, so this also shows that no partial list is returned.
    service.set_default(Answer::json(200, { { "data", json::array({ endpoint_resource("we-1"), broken }) } }));
    r = call("query", "list_webhook_endpoints");
    EXPECT_EQ(r.code, 500);
    EXPECT_TRUE(r.message.starts_with("Failed to fetch webhook endpoints: JSON error: ")) << r.message;
}

TEST_F(EndpointProcedures, CreateBodyKeepsSubscriptionsAsGivenAndFiltersTheAlgorithm)
{
    struct Case {
        char const* input;
        char const* data;
    };
    // Null members are left out of the body rather than sent as null, and an empty url is sent on
    // for the service to judge. Subscriptions keep their order and duplicates. RsaPssSha256 is a
    // display name, not a request text, so it is dropped without an error. The array form needs
    // all four members: url, subscriptions, algorithm, environment.
    Case cases[] = {
        { R"({"url":""})", R"({"type":"webhook-endpoints","attributes":{"url":""}})" },
        { R"({"url":"u","environment_id":null,"subscriptions":null})", R"({"type":"webhook-endpoints","attributes":{"url":"u"}})" },
        // The service knows more event types than the console and checks them itself: every
        // text goes out as given, in order.
        { R"({"url":"u","subscriptions":["user.created","license.usage.incremented","policy.created"],"signature_algorithm":"rsa-sha256"})",
            R"({"type":"webhook-endpoints","attributes":{"url":"u","subscriptions":["user.created","license.usage.incremented","policy.created"],"signatureAlgorithm":"rsa-sha256"}})" },
        { R"({"url":"u","subscriptions":["some.future.event"],"signature_algorithm":"RsaPssSha256"})",
            R"({"type":"webhook-endpoints","attributes":{"url":"u","subscriptions":["some.future.event"]}})" },
        { R"(["u",["*","*","license.created"],"rsa-pss-sha256","env-1"])",
            R"({"type":"webhook-endpoints","attributes":{"url":"u","subscriptions":["*","*","license.created"],"signatureAlgorithm":"rsa-pss-sha256"},
                "relationships":{"environment":{"data":{"type":"environments","id":"env-1"}}}})" },
    };
    service.set_default(one_endpoint("we-new"));
    for (auto const& c : cases) {
        // The default answer is set once before the loop, so clear() has to keep it while dropping
        // the recorded requests; otherwise the count of one below would fail from the second case
        // on.
        service.clear();
        auto r = call("mutation", "create_webhook_endpoint", json::parse(c.input));
        ASSERT_TRUE(r.ok) << c.input << ": " << r.message;
        EXPECT_EQ(r.data["id"], "we-new");
        // A create has nothing to read first, so it is a single request, unlike update and delete.
        ASSERT_EQ(service.count(), 1u);
        auto sent = service.last();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/v1/webhook-endpoints");
        EXPECT_EQ(sent.header("Content-Type"), "application/vnd.api+json");
        // The bodies are compared as parsed JSON, so member order plays no part here.
        EXPECT_EQ(sent.json_body(), (json { { "data", json::parse(c.data) } })) << c.input;
    }
}

TEST_F(EndpointProcedures, UpdateReadsFirstThenPatchesTheIdItRead)
{
    struct Case {
        char const* input;
        char const* attributes;
    };
    // The input is a pair of id and changes, and the changes may be an object or a positional
    // array of url, subscriptions, algorithm. In the first case only url survives: the display
    // name is not a request text, and environment_id is not a member of the update record.
    Case cases[] = {
        { R"(["we 1",{"signature_algorithm":"RsaPssSha256","environment_id":"e","url":"v"}])", R"({"url":"v"})" },
        { R"(["we 1",{"url":"v","subscriptions":["machine.heartbeat.ping","x"],"signature_algorithm":"ed25519"}])",
            R"({"url":"v","subscriptions":["machine.heartbeat.ping","x"],"signatureAlgorithm":"ed25519"})" },
        // An event type the console's form has no box for is kept where the page kept it.
        { R"(["we 1",[null,["license.usage.incremented","machine.heartbeat.dead"],null]])",
            R"({"subscriptions":["license.usage.incremented","machine.heartbeat.dead"]})" },
    };
    for (auto const& c : cases) {
        service.clear();
        // The service answers the read with the record's own id, which the change then uses.
        service.on("GET", "/v1/webhook-endpoints/we%201", one_endpoint("we-1"));
        // The read answers with ed25519 and the change with rsa-pss-sha256, so the RsaPssSha256
        // expected below proves that the result comes from the PATCH answer.
        service.on("PATCH", "/v1/webhook-endpoints/we-1", one_endpoint("we-1", "rsa-pss-sha256"));
        auto r = call("mutation", "update_webhook_endpoint", json::parse(c.input));
        ASSERT_TRUE(r.ok) << c.input << ": " << r.message;
        EXPECT_EQ(r.data["signature_algorithm"], "RsaPssSha256");
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].method, "GET");
        // The space in the caller's id has to be percent-encoded in the path, so "we 1" is
        // requested as we%201.
        EXPECT_EQ(sent[0].target, "/v1/webhook-endpoints/we%201");
        EXPECT_EQ(sent[1].method, "PATCH");
        EXPECT_EQ(sent[1].target, "/v1/webhook-endpoints/we-1");
        // The body names the type but no id; the id stands only in the target.
        EXPECT_EQ(sent[1].json_body(), (json { { "data", { { "type", "webhook-endpoints" }, { "attributes", json::parse(c.attributes) } } } })) << c.input;
    }
}

// The service refuses an endpoint subscribed to nothing; such a create or update is refused
// before anything is sent, never sent to fail or left out to look done.
TEST_F(EndpointProcedures, AnEmptySubscriptionListIsRefusedBeforeSending)
{
    // The update appears in both its object and its array form, because either can carry an empty
    // list.
    struct Case {
        char const* name;
        char const* input;
        char const* message;
    } cases[] = {
        { "create_webhook_endpoint", R"({"url":"u","subscriptions":[]})",
            "Failed to create webhook endpoint: \"subscriptions\" must hold at least one event type" },
        { "update_webhook_endpoint", R"(["we-1",{"url":"u","subscriptions":[]}])",
            "Failed to update webhook endpoint: \"subscriptions\" must hold at least one event type" },
        { "update_webhook_endpoint", R"(["we-1",[null,[],null]])",
            "Failed to update webhook endpoint: \"subscriptions\" must hold at least one event type" },
    };
    // With this default a request that did go out would be answered with success, so a missing
    // check would show up as an accepted call.
    service.set_default(one_endpoint("we-1"));
    for (auto const& c : cases) {
        auto r = call("mutation", c.name, json::parse(c.input));
        EXPECT_FALSE(r.ok) << c.input;
        // The input reads well as a record and is refused afterwards, so the message names the
        // failed action instead of the general argument error that BadInputsNeverReachTheService
        // expects.
        EXPECT_EQ(r.code, 400) << c.input;
        EXPECT_EQ(r.message, c.message) << c.input;
    }
    // Zero rather than one: an update is refused even before its read.
    EXPECT_EQ(service.count(), 0u);
}

// Whatever the endpoint is subscribed to reaches the page as the service wrote it, whether the
// console knows the event type or not.
TEST_F(EndpointProcedures, ReadsKeepEverySubscriptionAsWritten)
{
    json subscriptions = { "license.created", "license.usage.incremented", "machine.heartbeat.dead", "some.future.event", "*" };
    auto endpoint = endpoint_resource("we-1");
    endpoint["attributes"]["subscriptions"] = subscriptions;
    // The same endpoint is served to the list and to the single read, so both paths are held to
    // the same rule.
    service.on("GET", "/v1/webhook-endpoints", Answer::json(200, { { "data", json::array({ endpoint }) } }));
    service.on("GET", "/v1/webhook-endpoints/we-1", Answer::json(200, { { "data", endpoint } }));
    auto list = call("query", "list_webhook_endpoints");
    ASSERT_TRUE(list.ok) << list.message;
    EXPECT_EQ(list.data[0]["subscriptions"], subscriptions);
    auto one = call("query", "get_webhook_endpoint", json("we-1"));
    ASSERT_TRUE(one.ok) << one.message;
    EXPECT_EQ(one.data["subscriptions"], subscriptions);

    // Unticking one box sends the rest, the unknown ones included, exactly.
    service.on("PATCH", "/v1/webhook-endpoints/we-1", Answer::json(200, { { "data", endpoint } }));
    // This is the list above without license.created.
    json kept = { "license.usage.incremented", "machine.heartbeat.dead", "some.future.event", "*" };
    auto r = call("mutation", "update_webhook_endpoint", json::array({ "we-1", { { "subscriptions", kept } } }));
    ASSERT_TRUE(r.ok) << r.message;
    auto sent = service.last();
    EXPECT_EQ(sent.method, "PATCH");
    // The raw text is compared here, which also fixes the order of the subscriptions and shows
    // that no untouched attribute is sent. The JSON library sorts object members by name, so
    // "attributes" comes before "type".
    EXPECT_EQ(sent.body, R"({"data":{"attributes":{"subscriptions":["license.usage.incremented","machine.heartbeat.dead","some.future.event","*"]},"type":"webhook-endpoints"}})");
}

TEST_F(EndpointProcedures, FailedReadStopsUpdateAndDelete)
{
    service.set_default(Answer::error(404, "NOT_FOUND", "gone"));
    // Update takes a pair of id and changes, delete a bare id text. Both read the endpoint first
    // and word a failed read as "find", where the plain get further down says "fetch".
    for (auto [name, input] : { std::pair { "update_webhook_endpoint", json::parse(R"(["we-1",{"url":"x"}])") }, std::pair { "delete_webhook_endpoint", json("we-1") } }) {
        service.clear();
        auto r = call("mutation", name, input);
        EXPECT_EQ(r.code, 404) << name;
        EXPECT_EQ(r.message, "Failed to find webhook endpoint: Resource not found NOT_FOUND: gone");
        // One request means that the failed read ended the call and no PATCH or DELETE followed.
        ASSERT_EQ(service.count(), 1u) << name;
        EXPECT_EQ(service.last().method, "GET");
    }
    service.clear();
    auto r = call("query", "get_webhook_endpoint", json("we-1"));
    EXPECT_EQ(r.code, 404);
    EXPECT_EQ(r.message, "Failed to fetch webhook endpoint: Resource not found NOT_FOUND: gone");

    // A 422 from the service reaches the caller as 400 with the service's code and detail in the
    // message, while a 404 keeps its number.
    service.set_default(Answer::error(422, "VALUE_INVALID", "url is invalid"));
    r = call("mutation", "create_webhook_endpoint", json { { "url", "x" } });
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message, "Failed to create webhook endpoint: API Error VALUE_INVALID: url is invalid");

    service.clear();
    service.set_default(one_endpoint("we-1"));
    // Only the PATCH has a route of its own; the read falls back to the default answer and
    // succeeds. The failure then belongs to the second step and is worded "update", not "find".
    service.on("PATCH", "/v1/webhook-endpoints/we-1", Answer::error(422, "VALUE_INVALID", "url is invalid"));
    r = call("mutation", "update_webhook_endpoint", json::parse(R"(["we-1",{"url":"x"}])"));
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message, "Failed to update webhook endpoint: API Error VALUE_INVALID: url is invalid");
}

TEST_F(EndpointProcedures, DeleteReadsFirstAndAcceptsNoContentOrNullOnly)
{
    struct Case {
        Answer answer;
        bool ok;
    };
    // Success is a 204 without a body or a 200 whose whole body is the JSON value null. An object
    // holding a null "data" is not null itself, and a 200 with no body holds no JSON value, so
    // both fail with code 500.
    Case cases[] = {
        { Answer::empty(204), true },
        { Answer::text(200, "null", "application/json"), true },
        { Answer::text(200, R"({"data":null})", "application/json"), false },
        { Answer::empty(200), false },
    };
    for (auto const& c : cases) {
        service.clear();
        service.on("GET", "/v1/webhook-endpoints/we-1", one_endpoint("we-1"));
        service.on("DELETE", "/v1/webhook-endpoints/we-1", c.answer);
        auto r = call("mutation", "delete_webhook_endpoint", json("we-1"));
        auto sent = service.requests();
        // Both requests are made in every case, since the answers differ only in the second step.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].method, "DELETE");
        EXPECT_EQ(sent[1].body, "");
        if (c.ok) {
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(r.data, nullptr);
        } else {
            EXPECT_EQ(r.code, 500);
            EXPECT_TRUE(r.message.starts_with("Failed to delete webhook endpoint: ")) << r.message;
        }
    }
}

// The read and the change of one update go to the account that was active when it started.
TEST_F(EndpointProcedures, ReadAndChangeUseOneConfiguration)
{
    StandIn other;
    Answer slow_read = one_endpoint("we-1");
    // The delay holds the update between its two requests long enough for the configuration to be
    // switched under it.
    slow_read.delay = std::chrono::milliseconds(300);
    service.on("GET", "/v1/webhook-endpoints/we-1", slow_read);
    service.on("PATCH", "/v1/webhook-endpoints/we-1", one_endpoint("we-1"));
    other.set_default(one_endpoint("we-1"));
    // The message is sent directly because call() returns an outcome, and the test needs to act
    // while the update is still running.
    h.send(json { { "id", "u" }, { "method", "mutation" }, { "params", { { "path", "webhook_endpoint.update_webhook_endpoint" }, { "input", json::parse(R"(["we-1",{"url":"u"}])") } } } }.dump());
    // Waits until the read has arrived, for at most 2000 steps of 5 ms, about 10 seconds.
    // Switching earlier could change the configuration before the update had started, which is a
    // different case.
    for (int i = 0; i < 2000 && service.count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ConfigScope switched { other };
    h.wait_idle();
    EXPECT_EQ(service.count(), 2u);
    EXPECT_EQ(other.count(), 0u);
}

TEST_F(EndpointProcedures, BadInputsNeverReachTheService)
{
    struct Case {
        char const* method;
        char const* name;
        char const* input;
    };
    // The first create fails for its missing url, not for its empty list. A list input given as an
    // array needs at least its first three members, so [] and [1] are too short, and numbers must
    // be whole and not written as text. The update pair is accepted only as an array of exactly
    // two.
    Case cases[] = {
        { "mutation", "create_webhook_endpoint", R"({"subscriptions":[]})" },
        { "mutation", "create_webhook_endpoint", R"({"url":null})" },
        { "mutation", "create_webhook_endpoint", R"({"url":"u","subscriptions":["user.created",null]})" },
        { "mutation", "update_webhook_endpoint", R"(["we"])" },
        { "mutation", "update_webhook_endpoint", R"(["we",{},{}])" },
        { "mutation", "update_webhook_endpoint", R"([1,{}])" },
        { "mutation", "update_webhook_endpoint", R"({"id":"we"})" },
        { "query", "list_webhook_endpoints", "[]" },
        { "query", "list_webhook_endpoints", "[1]" },
        { "query", "list_webhook_endpoints", R"({"limit":2.5})" },
        { "query", "list_webhook_endpoints", R"({"limit":"5"})" },
        { "query", "get_webhook_endpoint", "null" },
        { "mutation", "delete_webhook_endpoint", "{}" },
    };
    for (auto const& c : cases) {
        auto r = call(c.method, c.name, json::parse(c.input));
        EXPECT_EQ(r.code, 400) << c.name << " " << c.input;
        EXPECT_EQ(r.message, "error deserializing procedure arguments");
    }
    // Zero requests in total, over all the cases, because the inputs are read before any handler
    // work starts.
    EXPECT_EQ(service.count(), 0u);
}
