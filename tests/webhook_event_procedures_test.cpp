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

// A resource as the service sends it: camelCase names, upper-case status, account id nested under
// relationships. The created time has a +02:00 offset and half a second so that the conversion
// shows: 12:00:00.5+02:00 must come back as 10:00:00.500+00:00.
json event_resource(std::string const& id, std::string status = "DELIVERED", json payload = json::object())
{
    return { { "id", id }, { "type", "webhook-events" },
        { "attributes", { { "endpoint", "https://hooks.example.com/k" }, { "payload", std::move(payload) }, { "event", "license.created" },
                            { "status", std::move(status) }, { "lastResponseCode", 200 }, { "lastResponseBody", "ok" },
                            { "created", "2024-05-01T12:00:00.5+02:00" }, { "updated", "2024-05-01T10:00:00Z" } } },
        { "relationships", { { "account", { { "data", { { "type", "accounts" }, { "id", "acc" } } } } } } } };
}

Answer one_event(std::string const& id, std::string status = "DELIVERED") { return Answer::json(200, { { "data", event_resource(id, std::move(status)) } }); }

// Member order matters: scope takes service, and the router in h is created after both, so it
// starts with the scope in place. Destruction runs the other way round, router first.
struct EventProcedures : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    quorvel_test::RpcHarness h { api::create_rpc_router() };

    // Without input the call carries no argument, which is not the same as passing json(nullptr):
    // the list accepts a missing input, while retry answers an explicit null with 400.
    quorvel_test::RpcOutcome call(char const* method, std::string const& name, std::optional<json> input = std::nullopt)
    {
        return quorvel_test::rpc(h, method, "webhook_events." + name, std::move(input));
    }
};

}

TEST_F(EventProcedures, ListSendsPagingInItsOrderAndPassesPayloadsThrough)
{
    struct Case {
        char const* input; // nullptr: no input
        char const* target;
    };
    // The page number goes out before the size, though the input names the size first. A limit of
    // -1 is forwarded with no range check. An array fills the members by position, so [10,null,1]
    // is limit 10, no page size, page number 1; the null leaves its parameter out of the query.
    Case cases[] = {
        { nullptr, "/v1/webhook-events" },
        { "{}", "/v1/webhook-events" },
        { R"({"page_size":5,"page_number":2})", "/v1/webhook-events?page%5Bnumber%5D=2&page%5Bsize%5D=5" },
        { R"({"limit":-1})", "/v1/webhook-events?limit=-1" },
        { "[10,null,1]", "/v1/webhook-events?limit=10&page%5Bnumber%5D=1" },
    };
    // One payload of each shape: null, a string that itself holds JSON, and an object with a
    // fraction. The string must stay a string and not be parsed into an object.
    json payloads = json::array({ nullptr, "{\"data\":{\"id\":\"l-1\"}}", json::parse(R"({"data":{"id":"l-1","attributes":{"n":1.5}}})") });
    auto list = json::array();
    for (size_t i = 0; i < payloads.size(); ++i)
        list.push_back(event_resource("ev-" + std::to_string(i), "FAILED", payloads[i]));
    service.set_default(Answer::json(200, { { "data", list } }));
    for (auto const& c : cases) {
        service.clear();
        auto r = call("query", "list_webhook_events", c.input ? std::optional(json::parse(c.input)) : std::nullopt);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(service.last().method, "GET");
        EXPECT_EQ(service.last().target, c.target);
        // Has to stop the test on failure, since the loop below indexes r.data up to this size.
        ASSERT_EQ(r.data.size(), 3u);
        for (size_t i = 0; i < payloads.size(); ++i)
            EXPECT_EQ(r.data[i]["payload"], payloads[i]) << i;
    }
    auto r = call("query", "list_webhook_events");
    // Compares the whole record, so an extra or missing member fails too. The order of members
    // doesn't count in a JSON object comparison.
    EXPECT_EQ(r.data[0], json::parse(R"({"id":"ev-0","endpoint":"https://hooks.example.com/k","payload":null,"event":"license.created",
        "status":"failed","last_response_code":200,"last_response_body":"ok","created":"2024-05-01T10:00:00.500+00:00",
        "updated":"2024-05-01T10:00:00+00:00","account_id":"acc"})"));
}

TEST_F(EventProcedures, UnknownStatusIsCarriedWhileWrongKindsFailTheList)
{
    // Status texts are matched by exact case: QUEUED is unknown and passes unchanged, and so does
    // lower-case "failed", which the service's own spelling FAILED would also turn into.
    service.set_default(Answer::json(200, { { "data", json::array({ event_resource("ev-1", "QUEUED"), event_resource("ev-2", "failed") }) } }));
    auto r = call("query", "list_webhook_events");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data[0]["status"], "QUEUED");
    EXPECT_EQ(r.data[1]["status"], "failed");

    // The first entry is good and the second has its response code as text. One bad entry fails
    // the whole list with 500; the good one is not returned alone.
    auto broken = event_resource("ev-2");
    broken["attributes"]["lastResponseCode"] = "502";
    service.set_default(Answer::json(200, { { "data", json::array({ event_resource("ev-1"), broken }) } }));
    r = call("query", "list_webhook_events");
    EXPECT_EQ(r.code, 500);
    EXPECT_TRUE(r.message.starts_with("Failed to fetch webhook events: JSON error: ")) << r.message;
}

TEST_F(EventProcedures, RetryReadsFirstThenPostsWithoutBody)
{
    // The two ids differ on purpose. The line break in the requested id must be escaped as %0A in
    // the read, and the retry must then use the id from the answer, ev-1, not the one the caller
    // gave. The ev-2 in the POST answer shows that the result comes from the retry and not from
    // the read.
    service.on("GET", "/v1/webhook-events/ev%0A1", one_event("ev-1", "FAILING"));
    service.on("POST", "/v1/webhook-events/ev-1/actions/retry", one_event("ev-2", "DELIVERING"));
    auto r = call("mutation", "retry_webhook_event", json("ev\n1"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data["id"], "ev-2");
    EXPECT_EQ(r.data["status"], "delivering");
    auto sent = service.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target, "/v1/webhook-events/ev%0A1");
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_EQ(sent[1].target, "/v1/webhook-events/ev-1/actions/retry");
    EXPECT_EQ(sent[1].body, "");
    EXPECT_FALSE(sent[1].has_header("Content-Type"));
}

TEST_F(EventProcedures, FailedReadStopsRetryAndDelete)
{
    service.set_default(Answer::error(404, "NOT_FOUND", "gone"));
    for (char const* name : { "retry_webhook_event", "delete_webhook_event" }) {
        service.clear();
        auto r = call("mutation", name, json("ev-1"));
        EXPECT_EQ(r.code, 404) << name;
        EXPECT_EQ(r.message, "Failed to find webhook event: Resource not found NOT_FOUND: gone");
        // A single recorded request proves that the failed read ended the procedure before any
        // POST or DELETE.
        ASSERT_EQ(service.count(), 1u) << name;
        EXPECT_EQ(service.last().method, "GET");
    }
    // The same 404 reads "fetch" here and "find" above, because the read is the whole job of this
    // procedure but a first step of the other two.
    auto r = call("query", "get_webhook_event", json("ev-1"));
    EXPECT_EQ(r.code, 404);
    EXPECT_EQ(r.message, "Failed to fetch webhook event: Resource not found NOT_FOUND: gone");

    service.clear();
    // The read gets the default answer and succeeds, while the route set for the POST overrides
    // that default, so the failure comes from the second step. The service's 422 reaches the page
    // as 400, unlike the 404, which keeps its number.
    service.set_default(one_event("ev-1"));
    service.on("POST", "/v1/webhook-events/ev-1/actions/retry", Answer::error(422, "EVENT_NOT_RETRYABLE", "cannot retry"));
    r = call("mutation", "retry_webhook_event", json("ev-1"));
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message, "Failed to retry webhook event: API Error EVENT_NOT_RETRYABLE: cannot retry");
}

TEST_F(EventProcedures, DeleteReadsFirstAndAcceptsNoContentOrNullOnly)
{
    struct Case {
        Answer answer;
        bool ok;
    };
    // An empty body counts as success with 204 but not with 200. With other statuses the body must
    // be JSON null, so even an empty object is an error.
    Case cases[] = {
        { Answer::empty(204), true },
        { Answer::text(202, "null", "application/json"), true },
        { Answer::text(200, "{}", "application/json"), false },
        { Answer::empty(200), false },
    };
    for (auto const& c : cases) {
        service.clear();
        service.on("GET", "/v1/webhook-events/ev-1", one_event("ev-1"));
        service.on("DELETE", "/v1/webhook-events/ev-1", c.answer);
        auto r = call("mutation", "delete_webhook_event", json("ev-1"));
        auto sent = service.requests();
        // Checked for the failing cases too: the DELETE has been sent by then, and the error is
        // about its answer.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].method, "DELETE");
        EXPECT_EQ(sent[1].body, "");
        if (c.ok) {
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(r.data, nullptr);
        } else {
            EXPECT_EQ(r.code, 500);
            EXPECT_TRUE(r.message.starts_with("Failed to delete webhook event: ")) << r.message;
        }
    }
}

// A single event goes through the same status and date conversion as a list entry.
TEST_F(EventProcedures, GetConvertsTheEvent)
{
    service.set_default(one_event("ev-1", "DELIVERED"));
    auto r = call("query", "get_webhook_event", json("ev-1"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(service.last().target, "/v1/webhook-events/ev-1");
    EXPECT_EQ(r.data["status"], "delivered");
    EXPECT_EQ(r.data["created"], "2024-05-01T10:00:00.500+00:00");
}

TEST_F(EventProcedures, BadInputsNeverReachTheService)
{
    struct Case {
        char const* method;
        char const* name;
        char const* input;
    };
    // The array needs more than two elements: [10,null] is refused although [10,null,1] is
    // accepted by the list test. 2147483648 is one above the largest 32-bit signed integer. An id
    // must be a bare string, so a one-element array around it is not unwrapped.
    Case cases[] = {
        { "query", "list_webhook_events", "[10,null]" },
        { "query", "list_webhook_events", R"({"limit":10.5})" },
        { "query", "list_webhook_events", R"({"page_size":2147483648})" },
        { "query", "list_webhook_events", R"("x")" },
        { "query", "get_webhook_event", "1" },
        { "mutation", "retry_webhook_event", "null" },
        { "mutation", "delete_webhook_event", R"(["ev-1"])" },
    };
    for (auto const& c : cases) {
        auto r = call(c.method, c.name, json::parse(c.input));
        EXPECT_EQ(r.code, 400) << c.name << " " << c.input;
        EXPECT_EQ(r.message, "error deserializing procedure arguments");
    }
    EXPECT_EQ(service.count(), 0u);
}
