#include "machine_fixture.hpp"

#include <future>
#include <thread>

using namespace quorvel_lib;
using namespace quorvel_test;
using nlohmann::json;

namespace {

using MachineProcedures = MachineFixture;

struct ListCase {
    char const* label;
    json input;
    char const* target;
    char const* refused = nullptr; // the failure, when the service refuses the paging
};

}

TEST_F(MachineProcedures, ListSendsOnePairPerGivenFilter)
{
    ListCase cases[] = {
        { "null", nullptr, "/v1/machines" },
        { "empty record", json::object(), "/v1/machines" },
        { "fourteen nulls", json(std::vector<json>(14, nullptr)), "/v1/machines" },
        { "empty metadata", { { "metadata", json::object() } }, "/v1/machines" },
        { "null member", { { "license", nullptr } }, "/v1/machines" },
        { "paging", { { "license", "L1" }, { "limit", 20 }, { "page_size", 20 }, { "page_number", 2 } },
            "/v1/machines?license=L1&page%5Bnumber%5D=2&page%5Bsize%5D=20&limit=20" },
        { "empty text", { { "name", "" } }, "/v1/machines?name=" },
        { "unsigned paging", { { "limit", 4294967295u }, { "page_number", 2147483648u } },
            "/v1/machines?page%5Bnumber%5D=2147483648&limit=4294967295",
            "Failed to fetch machines: API Error API_ERROR: page number must be a number between 1 and 100 (got 2147483648)" },
        { "metadata kinds", { { "metadata", { { "tier", "pro" }, { "seats", 3 }, { "beta", true } } } },
            "/v1/machines?metadata%5Bbeta%5D=true&metadata%5Bseats%5D=3&metadata%5Btier%5D=pro" },
        { "reserved characters", { { "hostname", "a b&c=d" }, { "metadata", { { "a]&b", "x y" } } } },
            "/v1/machines?hostname=a+b%26c%3Dd&metadata%5Ba%5D%26b%5D=x+y" },
        { "every text filter", { { "license", "L" }, { "user", "U" }, { "platform", "P" }, { "name", "N" }, { "fingerprint", "F" }, { "ip", "I" },
                                   { "hostname", "H" }, { "product", "R" }, { "owner", "O" }, { "group", "G" } },
            "/v1/machines?license=L&user=U&platform=P&name=N&fingerprint=F&ip=I&hostname=H&product=R&owner=O&group=G" },
        { "array form", json { 5, nullptr, nullptr, "L1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
            "/v1/machines?license=L1&limit=5" },
        // Machines may hold IPv6 addresses, a zone included: filtered by as given.
        { "ipv6 address", { { "ip", "2001:db8::1" } }, "/v1/machines?ip=2001%3Adb8%3A%3A1" },
        { "ipv6 loopback", { { "ip", "::1" } }, "/v1/machines?ip=%3A%3A1" },
        { "ipv6 with a zone", { { "ip", "fe80::1%eth0" } }, "/v1/machines?ip=fe80%3A%3A1%25eth0" },
    };
    service.set_default(Answer::json(200, { { "data", json::array() } }));
    for (auto const& c : cases) {
        service.clear();
        auto r = query("machine.list_machines", c.input);
        if (c.refused) {
            EXPECT_FALSE(r.ok) << c.label;
            EXPECT_EQ(r.message, c.refused) << c.label;
        } else {
            ASSERT_TRUE(r.ok) << c.label << ": " << r.message;
            EXPECT_EQ(r.data, json::array()) << c.label;
        }
        ASSERT_EQ(service.count(), 1u) << c.label;
        auto sent = service.last();
        EXPECT_EQ(sent.method, "GET") << c.label;
        EXPECT_EQ(sent.target, c.target) << c.label;
        expect_service_headers(sent);
        // The client library's flavour: a query carries Content-Type too, a bare GET does not.
        EXPECT_EQ(sent.has_header("Content-Type"), sent.query().has_value()) << c.label;
        EXPECT_TRUE(sent.body.empty()) << c.label;
    }
}

TEST_F(MachineProcedures, ListAnswersMachinesInTheServiceOrderWithoutRelationships)
{
    json data = json::array();
    for (auto id : { "m3", "m1", "m2" })
        data.push_back(machine_resource(id, json::object(), license_relationship("L9")));
    data[1]["attributes"].merge_patch({ { "name", "box" }, { "platform", "macOS" }, { "hostname", "h" }, { "ip", "10.0.0.1" },
        { "cores", 0 }, { "metadata", { { "n", 1 }, { "list", { 1, "a" } } } }, { "requireHeartbeat", true },
        { "heartbeatStatus", "ALIVE" }, { "heartbeatDuration", 600 } });
    service.on("GET", "/v1/machines", Answer::json(200, { { "data", data } }));

    auto r = query("machine.list_machines");
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.data.size(), 3u);
    EXPECT_EQ(r.data[0]["id"], "m3");
    EXPECT_EQ(r.data[2]["id"], "m2");
    EXPECT_EQ(r.data[1], json::parse(R"({"id":"m1","fingerprint":"fp-m1","name":"box","platform":"macOS","hostname":"h",
        "ip":"10.0.0.1","cores":0,"metadata":{"n":1,"list":[1,"a"]},"require_heartbeat":true,"heartbeat_status":"ALIVE",
        "heartbeat_duration":600,"created":"2025-06-01T12:00:00+00:00","updated":"2025-06-01T12:00:00+00:00"})"));
    EXPECT_EQ(r.data[0], json::parse(R"({"id":"m3","fingerprint":"fp-m3","name":null,"platform":null,"hostname":null,
        "ip":null,"cores":null,"metadata":null,"require_heartbeat":false,"heartbeat_status":"NOT_STARTED",
        "heartbeat_duration":null,"created":"2025-06-01T12:00:00+00:00","updated":"2025-06-01T12:00:00+00:00"})"));
}

TEST_F(MachineProcedures, GetReadsOneMachineByItsEncodedId)
{
    struct Case {
        char const* id;
        char const* target;
    } cases[] = {
        { "m1", "/v1/machines/m1" },
        { "a/b?c d", "/v1/machines/a%2Fb%3Fc%20d" },
        { "../x", "/v1/machines/..%2Fx" },
        { "x\ny", "/v1/machines/x%0Ay" },
    };
    for (auto const& c : cases) {
        service.clear();
        service.enqueue(machine_answer(machine_resource("m1")));
        auto r = query("machine.get_machine", c.id);
        ASSERT_TRUE(r.ok) << c.id << ": " << r.message;
        EXPECT_EQ(r.data["id"], "m1");
        ASSERT_EQ(service.count(), 1u);
        auto sent = service.last();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        expect_service_headers(sent);
        EXPECT_FALSE(sent.has_header("Content-Type"));
    }
}

TEST_F(MachineProcedures, AMachinesIpv6AddressIsReadAndSentAsTheServiceHoldsIt)
{
    for (char const* ip : { "2001:db8::1", "::1", "fe80::1%eth0" }) {
        service.clear();
        service.enqueue(machine_answer(machine_resource("m1", { { "ip", ip } })));
        auto read = query("machine.get_machine", "m1");
        ASSERT_TRUE(read.ok) << ip << ": " << read.message;
        EXPECT_EQ(read.data["ip"], ip);

        service.enqueue(machine_answer(machine_resource("m2", { { "ip", ip } }), 201));
        auto created = mutation("machine.create_machine", json { { "fingerprint", "fp" }, { "license_id", "L1" }, { "ip", ip } });
        ASSERT_TRUE(created.ok) << ip << ": " << created.message;
        EXPECT_EQ(created.data["ip"], ip);
        EXPECT_EQ(service.last().json_body()["data"]["attributes"]["ip"], ip) << service.last().body;
    }
}

TEST_F(MachineProcedures, IdentifiersThatCannotBeOneSegmentAreRefusedBeforeSending)
{
    struct Case {
        char const* method;
        char const* key;
        json input;
        char const* context;
    } cases[] = {
        { "query", "machine.get_machine", "", "Failed to fetch machine: " },
        { "query", "machine.get_machine", ".", "Failed to fetch machine: " },
        { "mutation", "machine.update_machine", json { "..", { { "name", "n" } } }, "Failed to find machine: " },
        { "mutation", "machine.deactivate_machine", "", "Failed to find machine: " },
        { "mutation", "machine.reset_machine_heartbeat", "..", "Failed to find machine: " },
    };
    for (auto const& c : cases) {
        auto r = rpc(h, c.method, c.key, c.input);
        EXPECT_FALSE(r.ok) << c.key;
        EXPECT_EQ(r.code, 400) << c.key;
        EXPECT_EQ(r.message.rfind(c.context, 0), 0u) << r.message;
    }
    EXPECT_EQ(service.count(), 0u);
}

TEST_F(MachineProcedures, CreateSendsTheCreateDocument)
{
    struct Case {
        json input;
        char const* body;
    } cases[] = {
        { { { "fingerprint", "fp-1" }, { "license_id", "L1" } },
            R"({"data":{"type":"machines","attributes":{"fingerprint":"fp-1"},"relationships":{"license":{"data":{"type":"licenses","id":"L1"}}}}})" },
        { { { "fingerprint", "fp-1" }, { "license_id", "L1" }, { "cores", -1 }, { "metadata", json::object() }, { "name", "" } },
            R"({"data":{"type":"machines","attributes":{"fingerprint":"fp-1","cores":-1,"metadata":{},"name":""},"relationships":{"license":{"data":{"type":"licenses","id":"L1"}}}}})" },
        { json { "fp", "n", "linux", "h", "1.2.3.4", 4, { { "k", { 1, "x" } } }, "L2" },
            R"({"data":{"type":"machines","attributes":{"fingerprint":"fp","name":"n","platform":"linux","hostname":"h","ip":"1.2.3.4","cores":4,"metadata":{"k":[1,"x"]}},"relationships":{"license":{"data":{"type":"licenses","id":"L2"}}}}})" },
    };
    for (auto const& c : cases) {
        service.clear();
        service.enqueue(machine_answer(machine_resource("new"), 201));
        auto r = mutation("machine.create_machine", c.input);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.data["id"], "new");
        auto sent = service.last();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/v1/machines");
        expect_service_headers(sent);
        EXPECT_EQ(sent.header("Content-Type"), "application/vnd.api+json");
        EXPECT_EQ(sent.json_body(), json::parse(c.body)) << sent.body;
    }
}

TEST_F(MachineProcedures, UpdateReadsFirstThenPatchesTheReturnedId)
{
    struct Case {
        json record;
        char const* attributes;
    } cases[] = {
        // Null clears: a text or a number as null, the metadata as an empty object.
        { { { "name", nullptr } }, R"({"name":null})" },
        { { { "metadata", nullptr }, { "cores", nullptr } }, R"({"cores":null,"metadata":{}})" },
        // In the array form a null leaves the member as it is.
        { json { nullptr, nullptr, nullptr, "2001:db8::1", nullptr, nullptr }, R"({"ip":"2001:db8::1"})" },
        // The service stores IPv6 addresses as it stores IPv4 ones: sent as given.
        { { { "ip", "::1" } }, R"({"ip":"::1"})" },
        { { { "ip", "fe80::1%eth0" }, { "name", "renamed" } }, R"({"name":"renamed","ip":"fe80::1%eth0"})" },
        { { { "cores", 8 } }, R"({"cores":8})" },
        { { { "name", "A" }, { "license_id", "L2" }, { "fingerprint", "x" } }, R"({"name":"A"})" },
        { json { "n", "p", "h", "i", 2, { { "a", nullptr } } }, R"({"name":"n","platform":"p","hostname":"h","ip":"i","cores":2,"metadata":{"a":null}})" },
    };
    for (auto const& c : cases) {
        service.clear();
        service.on("GET", "/v1/machines/m%201", machine_answer(machine_resource("M-1")));
        service.on("PATCH", "/v1/machines/M-1", machine_answer(machine_resource("M-1", { { "cores", 8 } })));
        auto r = mutation("machine.update_machine", json { "m 1", c.record });
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.data["cores"], 8) << "the answer is the PATCH's machine";
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].method, "GET");
        EXPECT_EQ(sent[0].target, "/v1/machines/m%201");
        EXPECT_EQ(sent[1].method, "PATCH");
        EXPECT_EQ(sent[1].target, "/v1/machines/M-1");
        expect_service_headers(sent[1]);
        EXPECT_EQ(sent[1].header("Content-Type"), "application/vnd.api+json");
        EXPECT_EQ(sent[1].json_body(), json::parse(std::string(R"({"data":{"type":"machines","attributes":)") + c.attributes + "}}"));
    }
}

TEST_F(MachineProcedures, DeactivateDeletesTheReturnedIdAndAnswersNullWhateverTheBody)
{
    Answer answers[] = {
        Answer::empty(204),
        Answer::json(200, { { "meta", { { "ok", true } } } }),
        Answer::text(200, "<html>done</html>"),
        Answer::empty(200),
    };
    for (auto const& answer : answers) {
        service.clear();
        service.on("GET", "/v1/machines/m1", machine_answer(machine_resource("M1")));
        service.on("DELETE", "/v1/machines/M1", answer);
        auto r = mutation("machine.deactivate_machine", "m1");
        ASSERT_TRUE(r.ok) << answer.body << ": " << r.message;
        EXPECT_EQ(r.data, nullptr);
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].method, "DELETE");
        EXPECT_EQ(sent[1].target, "/v1/machines/M1");
        expect_service_headers(sent[1]);
        EXPECT_FALSE(sent[1].has_header("Content-Type"));
        EXPECT_TRUE(sent[1].body.empty());
    }
}

TEST_F(MachineProcedures, ResetPostsWithoutBodyToTheReturnedId)
{
    service.on("GET", "/v1/machines/m1", machine_answer(machine_resource("M1")));
    service.on("POST", "/v1/machines/M1/actions/reset", machine_answer(machine_resource("M1", { { "heartbeatStatus", "NOT_STARTED" }, { "heartbeatDuration", 0 } })));
    auto r = mutation("machine.reset_machine_heartbeat", "m1");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.data["heartbeat_duration"], 0);
    auto sent = service.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_EQ(sent[1].target, "/v1/machines/M1/actions/reset");
    expect_service_headers(sent[1]);
    EXPECT_FALSE(sent[1].has_header("Content-Type"));
    EXPECT_TRUE(sent[1].body.empty());
}

TEST_F(MachineProcedures, FailedReadSendsNoSecondRequest)
{
    service.set_default(Answer::error(404, "NOT_FOUND", "The requested machine 'm9' was not found"));
    struct Case {
        char const* key;
        json input;
    } cases[] = {
        { "machine.update_machine", json { "m9", { { "name", "x" } } } },
        { "machine.deactivate_machine", "m9" },
        { "machine.reset_machine_heartbeat", "m9" },
    };
    for (auto const& c : cases) {
        service.clear();
        auto r = mutation(c.key, c.input);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, 404) << c.key;
        EXPECT_EQ(r.message, "Failed to find machine: Resource not found NOT_FOUND: The requested machine 'm9' was not found");
        ASSERT_EQ(service.count(), 1u) << c.key;
        EXPECT_EQ(service.last().method, "GET");
    }
    auto r = query("machine.get_machine", "m9");
    EXPECT_EQ(r.code, 404);
    EXPECT_EQ(r.message, "Failed to fetch machine: Resource not found NOT_FOUND: The requested machine 'm9' was not found");
}

TEST_F(MachineProcedures, EachStepReportsItsOwnFailure)
{
    service.on("GET", "/v1/machines/m1", machine_answer(machine_resource("m1")));
    auto refused = Answer::error(422, "INVALID", "is invalid");
    service.on("PATCH", "/v1/machines/m1", refused);
    service.on("DELETE", "/v1/machines/m1", refused);
    service.on("POST", "/v1/machines/m1/actions/reset", Answer::text(503, "<html>down</html>"));
    service.on("POST", "/v1/machines", Answer::error(422, "FINGERPRINT_TAKEN", "has already been taken"));
    service.on("GET", "/v1/machines", Answer::json(200, { { "data", { machine_resource("m1", { { "fingerprint", nullptr } }) } } }));

    struct Case {
        char const* method;
        char const* key;
        json input;
        int code;
        std::string message;
    } cases[] = {
        { "mutation", "machine.update_machine", json { "m1", { { "cores", 2 } } }, 400, "Failed to update machine: API Error INVALID: is invalid" },
        { "mutation", "machine.deactivate_machine", "m1", 400, "Failed to deactivate machine: API Error INVALID: is invalid" },
        { "mutation", "machine.reset_machine_heartbeat", "m1", 500, "Failed to reset machine heartbeat: HTTP client error: " },
        { "mutation", "machine.create_machine", { { "fingerprint", "f" }, { "license_id", "L" } }, 400, "Failed to create machine: Machine already activated" },
        { "query", "machine.list_machines", nullptr, 500, "Failed to fetch machines: JSON error: " },
    };
    for (auto const& c : cases) {
        auto r = rpc(h, c.method, c.key, c.input);
        EXPECT_FALSE(r.ok) << c.key;
        EXPECT_EQ(r.code, c.code) << c.key;
        EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << r.message;
    }
}

TEST_F(MachineProcedures, ReadAndActUseOneConfigurationSnapshot)
{
    StandIn other;
    other.set_default(Answer::error(401, "TOKEN_INVALID", "wrong account"));
    Answer slow_read = machine_answer(machine_resource("m1"));
    slow_read.delay = std::chrono::milliseconds(400);
    service.on("GET", "/v1/machines/m1", slow_read);
    service.on("PATCH", "/v1/machines/m1", machine_answer(machine_resource("m1")));

    auto pending = std::async(std::launch::async, [&] { return mutation("machine.update_machine", json { "m1", { { "name", "n" } } }); });
    for (int i = 0; i < 2000 && service.count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(service.count(), 1u);
    // The account switches while the read is under way.
    ASSERT_TRUE(client::set_client_config(ConfigScope::account(other.url(), "other", "other-token")));
    auto r = pending.get();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(other.count(), 0u);
    ASSERT_EQ(service.count(), 2u);
    EXPECT_EQ(service.last().method, "PATCH");
    EXPECT_EQ(service.last().header("Authorization"), "Bearer test-token");
}

TEST_F(MachineProcedures, PublicAddressCarriesTheAccountSegment)
{
    PublicUrlScope public_url(service.url());
    ConfigScope cloud(ConfigScope::account(service.url(), "acct-1", "test-token"));
    service.set_default(Answer::json(200, { { "data", json::array() } }));
    auto r = query("machine.list_machines", json { { "limit", 1 } });
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(service.last().target, "/v1/accounts/acct-1/machines?limit=1");
}
