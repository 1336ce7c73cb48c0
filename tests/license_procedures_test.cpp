// The licence procedures end to end: router, licence REST client, loopback stand-in.
#include <gtest/gtest.h>

#include "api/routes.hpp"
#include "util/excerpt.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

namespace {

json licence_document(std::string const& id = "L1")
{
    return { { "data", quorvel_test::license_resource(id, { { "name", "Pro" }, { "status", "ACTIVE" } }) } };
}

struct LicenseProcedures : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    quorvel_test::RpcHarness h { api::create_rpc_router() };

    LicenseProcedures() { service.set_default(Answer::json(200, licence_document())); }

    quorvel_test::RpcOutcome call(std::string const& method, std::string const& key, std::optional<json> input)
    {
        return quorvel_test::rpc(h, method, "license." + key, std::move(input));
    }
};

struct Golden {
    std::string method;   // query or mutation
    std::string key;
    json input;
    std::string http_method;
    std::string target;
    std::optional<json> body; // none: no body and no Content-Type
};

}

TEST_F(LicenseProcedures, RequestsGoOutExactlyAsTheServiceExpects)
{
    json create_body = { { "data", { { "type", "licenses" }, { "attributes", json::object() },
                                       { "relationships", { { "policy", { { "data", { { "type", "policies" }, { "id", "P1" } } } } } } } } } };
    json create_full_body = { { "data", { { "type", "licenses" },
        { "attributes", { { "name", "" }, { "maxMachines", 0 }, { "protected", false }, { "expiry", "2025-12-31T21:59:59Z" },
                            { "maxUses", -1 }, { "permissions", json::array() }, { "metadata", { { "tier", 2 }, { "note", nullptr } } } } },
        { "relationships", { { "policy", { { "data", { { "type", "policies" }, { "id", "P1" } } } } },
                               { "owner", { { "data", { { "type", "users" }, { "id", "U1" } } } } } } } } } };
    auto patch = [](json attributes) { return json { { "data", { { "type", "licenses" }, { "attributes", std::move(attributes) } } } }; };
    Golden cases[] = {
        { "query", "list_licenses", nullptr, "GET", "/v1/licenses", std::nullopt },
        { "query", "list_licenses", json::object(), "GET", "/v1/licenses", std::nullopt },
        { "query", "list_licenses", json::array({ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }), "GET", "/v1/licenses", std::nullopt },
        { "query", "list_licenses", { { "limit", 10 }, { "page_number", 2 }, { "status", "active" } }, "GET", "/v1/licenses?limit=10&page%5Bnumber%5D=2&status=active", std::nullopt },
        { "query", "list_licenses", { { "status", "active" }, { "page_size", 20 }, { "page_number", 2 } }, "GET", "/v1/licenses?page%5Bnumber%5D=2&page%5Bsize%5D=20&status=active", std::nullopt },
        { "query", "list_licenses", { { "limit", -1 }, { "foo", 1 } }, "GET", "/v1/licenses?limit=-1", std::nullopt },
        { "query", "list_licenses", { { "owner", "" } }, "GET", "/v1/licenses?owner=", std::nullopt },
        { "query", "list_licenses", json::array({ 1, 2, 3, "a b&c", "p/r", "po", "ow", "u=1" }), "GET",
            "/v1/licenses?limit=1&owner=ow&page%5Bnumber%5D=2&page%5Bsize%5D=3&policy=po&product=p%2Fr&status=a+b%26c&user=u%3D1", std::nullopt },
        { "query", "get_license", "L1", "GET", "/v1/licenses/L1", std::nullopt },
        { "mutation", "create_license", { { "policy", "P1" } }, "POST", "/v1/licenses", create_body },
        { "mutation", "create_license", { { "policy", "P1" }, { "owner", "U1" }, { "group", nullptr }, { "name", "" }, { "max_machines", 0 },
                                           { "protected", false }, { "expiry", "2025-12-31T23:59:59+02:00" }, { "max_uses", -1 },
                                           { "permissions", json::array() }, { "metadata", { { "tier", 2 }, { "note", nullptr } } }, { "user", "ignored" } },
            "POST", "/v1/licenses", create_full_body },
        { "mutation", "update_license", json::array({ "L1", { { "max_machines", 5 }, { "protected", false } } }), "PATCH", "/v1/licenses/L1",
            patch({ { "maxMachines", 5 }, { "protected", false } }) },
        // Only what the edit names is sent: null clears it in the service's form of "nothing"
        // (null; [] for permissions; {} for metadata).
        { "mutation", "update_license", json::array({ "L1", { { "max_users", nullptr }, { "name", nullptr } } }), "PATCH", "/v1/licenses/L1",
            patch({ { "maxUsers", nullptr }, { "name", nullptr } }) },
        { "mutation", "update_license", json::array({ "L1", { { "expiry", nullptr }, { "permissions", nullptr }, { "metadata", nullptr } } }),
            "PATCH", "/v1/licenses/L1", patch({ { "expiry", nullptr }, { "permissions", json::array() }, { "metadata", json::object() } }) },
        { "mutation", "update_license", json::array({ "L1", { { "name", "N" }, { "suspended", true }, { "metadata", { { "a", { 1, nullptr } } } } } }), "PATCH",
            "/v1/licenses/L1", patch({ { "name", "N" }, { "suspended", true }, { "metadata", { { "a", { 1, nullptr } } } } }) },
        { "mutation", "update_license", json::array({ "L1", { { "permissions", json::array() }, { "metadata", json::object() }, { "expiry", "2025-12-31T23:59:59.5Z" } } }),
            "PATCH", "/v1/licenses/L1", patch({ { "permissions", json::array() }, { "metadata", json::object() }, { "expiry", "2025-12-31T23:59:59.500Z" } }) },
        // In the array form a null leaves the member as it is.
        { "mutation", "update_license", json::array({ "L1", json::array({ nullptr, "2026-01-31T00:00:00Z", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true, nullptr, nullptr }) }),
            "PATCH", "/v1/licenses/L1", patch({ { "expiry", "2026-01-31T00:00:00Z" }, { "suspended", true } }) },
        { "mutation", "delete_license", "L1", "DELETE", "/v1/licenses/L1", std::nullopt },
        { "mutation", "suspend_license", "L1", "POST", "/v1/licenses/L1/actions/suspend", std::nullopt },
        { "mutation", "reinstate_license", "L1", "POST", "/v1/licenses/L1/actions/reinstate", std::nullopt },
        { "mutation", "renew_license", "L1", "POST", "/v1/licenses/L1/actions/renew", std::nullopt },
        { "mutation", "revoke_license", "L1", "DELETE", "/v1/licenses/L1/actions/revoke", std::nullopt },
    };
    for (auto const& c : cases) {
        service.clear();
        service.set_default(Answer::json(200, c.key == "list_licenses" ? json { { "data", json::array({ licence_document()["data"] }) } } : licence_document()));
        auto r = call(c.method, c.key, c.input);
        std::string label = c.key + " " + c.input.dump();
        ASSERT_TRUE(r.ok) << label << ": " << r.message;
        ASSERT_EQ(service.count(), 1u) << label;
        auto sent = service.last();
        EXPECT_EQ(sent.method, c.http_method) << label;
        EXPECT_EQ(sent.target, c.target) << label;
        EXPECT_EQ(sent.header("Accept"), "application/vnd.api+json") << label;
        EXPECT_EQ(sent.header("Keygen-Version"), "1.7") << label;
        EXPECT_EQ(sent.header("User-Agent"), "Quorvel/1.0.0") << label;
        EXPECT_EQ(sent.header("Authorization"), "Bearer test-token") << label;
        EXPECT_FALSE(sent.has_header("Keygen-Environment")) << label;
        if (c.body) {
            EXPECT_EQ(sent.header("Content-Type"), "application/vnd.api+json") << label;
            EXPECT_EQ(sent.json_body(), *c.body) << label;
        } else {
            EXPECT_FALSE(sent.has_header("Content-Type")) << label;
            EXPECT_EQ(sent.body, "") << label;
        }
    }
}

TEST_F(LicenseProcedures, ResultsCarryTheLicencesOfTheAnswer)
{
    service.on("GET", "/v1/licenses", Answer::json(200, { { "data", json::array({ licence_document("B")["data"], licence_document("A")["data"] }) } }));
    auto list = call("query", "list_licenses", nullptr);
    ASSERT_TRUE(list.ok);
    ASSERT_EQ(list.data.size(), 2u);
    EXPECT_EQ(list.data[0]["id"], "B");
    EXPECT_EQ(list.data[1]["id"], "A");
    EXPECT_EQ(list.data[0].size(), 20u);

    service.on("GET", "/v1/licenses", Answer::json(200, { { "data", json::array() } }));
    EXPECT_EQ(call("query", "list_licenses", nullptr).data, json::array());

    auto got = call("mutation", "suspend_license", "L1");
    EXPECT_EQ(got.data["name"], "Pro");
    EXPECT_EQ(got.data["status"], "ACTIVE");

    // Deleting and revoking answer null whatever the successful answer holds.
    for (auto answer : { Answer::empty(204), Answer::json(200, licence_document()), Answer::text(200, "ok") }) {
        service.on("DELETE", "/v1/licenses/L1", answer);
        service.on("DELETE", "/v1/licenses/L1/actions/revoke", answer);
        auto deleted = call("mutation", "delete_license", "L1");
        auto revoked = call("mutation", "revoke_license", "L1");
        ASSERT_TRUE(deleted.ok);
        ASSERT_TRUE(revoked.ok);
        EXPECT_TRUE(deleted.data.is_null());
        EXPECT_TRUE(revoked.data.is_null());
    }
}

TEST_F(LicenseProcedures, ServiceFailuresFollowTheClientsOwnRule)
{
    struct Case {
        std::string key;
        Answer answer;
        int code;
        std::string message;
    };
    Case cases[] = {
        { "get_license", Answer::error(404, "NOT_FOUND", "The requested license 'L1' was not found"), 400,
            "Failed to fetch license: API Error 404: The requested license 'L1' was not found" },
        // A server failure or a rate limit is a 500, which the page may ask again; any other
        // refusal a 4xx, which asking again cannot change.
        { "get_license", Answer::text(502, "<html>bad gateway</html>"), 500,
            "Failed to fetch license: API Error 502: Bad Gateway (body: String(\"<html>bad gateway</html>\"))" },
        { "get_license", Answer::json(500, { { "errors", json::array({ { { "code", "X" } }, { { "detail", "later" } } }) } }), 500,
            "Failed to fetch license: API Error 500: Internal Server Error (body: Object {\"errors\": Array [Object {\"code\": String(\"X\")}, Object {\"detail\": String(\"later\")}]})" },
        { "get_license", Answer::empty(499), 400, "Failed to fetch license: API Error 499: Unknown error (body: Null)" },
        { "get_license", Answer::error(403, "TOKEN_INVALID", "Token is invalid"), 400, "Failed to fetch license: API Error 403: Token is invalid" },
        { "get_license", Answer::empty(200), 500, "Failed to fetch license: JSON error: invalid type: null, expected struct LicenseResponseEnvelope" },
        { "suspend_license", Answer::json(200, { { "meta", json::object() } }), 500, "Failed to suspend license: JSON error: missing field `data`" },
        { "reinstate_license", Answer::error(422, "STATE", "not suspended"), 400, "Failed to reinstate license: API Error 422: not suspended" },
        { "renew_license", Answer::json(429, json::object()), 500, "Failed to renew license: API Error 429: Too Many Requests (body: Object {})" },
        { "delete_license", Answer::error(404, "NOT_FOUND", "gone"), 400, "Failed to delete license: API Error 404: gone" },
        { "revoke_license", Answer::error(404, "NOT_FOUND", "gone"), 400, "Failed to revoke license: API Error 404: gone" },
    };
    for (auto const& c : cases) {
        service.enqueue(c.answer);
        auto r = call(c.key == "get_license" ? "query" : "mutation", c.key, "L1");
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
    service.enqueue(Answer::json(200, { { "data", json::array({ licence_document("A")["data"], 5 }) } }));
    auto list = call("query", "list_licenses", nullptr);
    EXPECT_EQ(list.code, 500);
    EXPECT_EQ(list.message, "Failed to fetch licenses: JSON error: invalid type: integer `5`, expected struct LicenseData");
}

// An answer the client cannot read as a document is quoted in the error only in part: it may
// be hundreds of kilobytes and hold licence keys.
TEST_F(LicenseProcedures, AnUnreadableAnswerIsQuotedOnlyInPart)
{
    std::string const key = "KEY-0123456789ABCDEF";
    std::string const big = "<html>" + std::string(200 * 1024, 'x') + key + "</html>";
    std::string const deep = R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"errors":[{"detail":")" + key + R"("}]})";
    struct Case {
        Answer answer;
        int code;
        std::string starts;
    };
    Case cases[] = {
        { Answer::text(422, big), 400, R"(Failed to fetch license: API Error 422: Unprocessable Entity (body: String("<html>xxx)" },
        { Answer::text(503, big), 500, R"(Failed to fetch license: API Error 503: Service Unavailable (body: String("<html>xxx)" },
        { Answer::text(400, deep), 400, R"(Failed to fetch license: API Error 400: Bad Request (body: String("{\"x\":[[[)" },
        { Answer::text(200, big), 500, R"(Failed to fetch license: JSON error: invalid type: string "<html>xxx)" },
    };
    for (auto const& c : cases) {
        service.enqueue(c.answer);
        auto r = call("query", "get_license", "L1");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message.rfind(c.starts, 0), 0u) << r.message.substr(0, 200);
        // The console's own words and one excerpt of the service's text.
        EXPECT_LT(r.message.size(), util::quote_limit + 120);
        EXPECT_EQ(r.message.find(key), std::string::npos);
    }
}

TEST_F(LicenseProcedures, AdversarialIdsStayOneSegmentOrAreRefused)
{
    std::pair<std::string, std::string> encoded[] = {
        { "a/b?c d", "/v1/licenses/a%2Fb%3Fc%20d" },
        { "../x", "/v1/licenses/..%2Fx" },
        { "x\ny", "/v1/licenses/x%0Ay" },
        { "\tx\r", "/v1/licenses/%09x%0D" },
        { "#frag", "/v1/licenses/%23frag" },
        { "...", "/v1/licenses/..." },
        { "%2e%2e", "/v1/licenses/%252e%252e" },
    };
    for (auto const& [id, target] : encoded) {
        service.clear();
        service.set_default(Answer::json(200, licence_document()));
        auto r = call("mutation", "suspend_license", id);
        ASSERT_TRUE(r.ok) << id << ": " << r.message;
        EXPECT_EQ(service.last().target, target + "/actions/suspend");
    }
    service.clear();
    for (std::string id : { "", ".", ".." }) {
        for (auto [method, key, context] : { std::tuple { "query", "get_license", "Failed to fetch license" },
                 std::tuple { "mutation", "revoke_license", "Failed to revoke license" },
                 std::tuple { "mutation", "renew_license", "Failed to renew license" } }) {
            auto r = call(method, key, id);
            EXPECT_EQ(r.code, 400) << key << " '" << id << "'";
            EXPECT_EQ(r.message.rfind(std::string(context) + ": Invalid identifier: ", 0), 0u) << r.message;
        }
        auto update = call("mutation", "update_license", json::array({ id, { { "name", "N" } } }));
        EXPECT_EQ(update.code, 400);
        EXPECT_EQ(update.message.rfind("Failed to update license: Invalid identifier: ", 0), 0u) << update.message;
    }
    EXPECT_EQ(service.count(), 0u);
}

TEST_F(LicenseProcedures, RefusedInputsSendNothing)
{
    struct Case {
        std::string method, key;
        json input;
        std::string message;
    };
    std::string bad_input = "error deserializing procedure arguments";
    std::string create_expiry = "Invalid datetime format. Use RFC3339 format (e.g., '2025-12-31T23:59:59Z')";
    std::string update_expiry = "Invalid expiry date format. Use RFC3339 format (e.g., '2025-12-31T23:59:59Z')";
    Case cases[] = {
        { "query", "list_licenses", json::array({ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }), bad_input },
        { "query", "list_licenses", json::array({ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }), bad_input },
        { "query", "list_licenses", "abc", bad_input },
        { "query", "list_licenses", 5, bad_input },
        { "query", "list_licenses", { { "limit", "20" } }, bad_input },
        { "query", "list_licenses", { { "limit", 2147483648LL } }, bad_input },
        { "query", "get_license", 5, bad_input },
        { "mutation", "create_license", json::object(), bad_input },
        { "mutation", "create_license", { { "policy", nullptr } }, bad_input },
        { "mutation", "create_license", nullptr, bad_input },
        { "mutation", "create_license", { { "policy", "P" }, { "max_uses", 1.5 } }, bad_input },
        { "mutation", "create_license", json::array({ "P1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }), bad_input },
        { "mutation", "create_license", { { "policy", "P" }, { "expiry", "2025-12-31" } }, create_expiry },
        { "mutation", "create_license", { { "policy", "P" }, { "expiry", "" } }, create_expiry },
        { "mutation", "create_license", { { "policy", "P" }, { "expiry", "0000-01-01T00:30:00+01:00" } }, create_expiry },
        { "mutation", "create_license", { { "policy", "P" }, { "expiry", "9999-12-31T23:30:00-01:00" } }, create_expiry },
        { "mutation", "update_license", json::array({ "L1" }), bad_input },
        { "mutation", "update_license", json::array({ "L1", json::object(), 1 }), bad_input },
        { "mutation", "update_license", json::array({ 7, json::object() }), bad_input },
        { "mutation", "update_license", json::array({ "L1", nullptr }), bad_input },
        { "mutation", "update_license", { { "id", "L1" } }, bad_input },
        { "mutation", "update_license", json::array({ "L1", { { "expiry", "31/12/2025" } } }), update_expiry },
        { "mutation", "update_license", json::array({ "L1", { { "expiry", "" } } }), update_expiry },
        { "mutation", "update_license", json::array({ "L1", { { "expiry", "0000-01-01T00:30:00+01:00" } } }), update_expiry },
        { "mutation", "update_license", json::array({ "L1", json::object() }), "Failed to update license: nothing to change" },
        { "mutation", "update_license", json::array({ "L1", { { "suspended", nullptr } } }), "Failed to update license: \"suspended\" cannot be cleared" },
    };
    for (auto const& c : cases) {
        auto r = call(c.method, c.key, c.input);
        EXPECT_EQ(r.code, 400) << c.key << " " << c.input.dump();
        EXPECT_EQ(r.message, c.message) << c.key << " " << c.input.dump();
    }
    EXPECT_EQ(service.count(), 0u);
}

TEST(LicenseClientConfiguration, AddressAccountAndCredentialsComeFromTheSnapshot)
{
    StandIn service;
    service.set_default(Answer::json(200, licence_document()));
    quorvel_test::PublicUrlScope public_url(service.url());
    quorvel_test::RpcHarness h(api::create_rpc_router());
    auto get = [&] { return quorvel_test::rpc(h, "query", "license.get_license", "L1"); };

    {
        ConfigScope scope(ConfigScope::account(service.url(), "acct-A", "t"));
        ASSERT_TRUE(get().ok);
        EXPECT_EQ(service.last().target, "/v1/accounts/acct-A/licenses/L1");
    }
    {
        ConfigScope scope(ConfigScope::account(service.url() + "/", "acct-A", "t"));
        ASSERT_TRUE(get().ok);
        EXPECT_EQ(service.last().target, "/v1/licenses/L1");
    }
    {
        ConfigScope scope(client::ServiceClientConfig::defaults());
        ASSERT_TRUE(get().ok);
        auto sent = service.last();
        EXPECT_EQ(sent.target, "/v1/accounts//licenses/L1");
        EXPECT_FALSE(sent.has_header("User-Agent"));
        EXPECT_FALSE(sent.has_header("Authorization"));
    }
    {
        ConfigScope scope(ConfigScope::account(service.url() + "/api/", "acct-A", "t"));
        ASSERT_TRUE(get().ok);
        EXPECT_EQ(service.last().target, "/api//v1/licenses/L1");
    }
    {
        service.clear();
        ConfigScope scope(ConfigScope::account(service.url(), "acct-A", "secret\n"));
        auto r = get();
        EXPECT_EQ(r.code, 500);
        EXPECT_EQ(r.message, "Failed to fetch license: Invalid header value: failed to parse header value");
        EXPECT_EQ(service.count(), 0u);
    }
    {
        ConfigScope scope(ConfigScope::account("https://exa mple.test", "acct-A", "t"));
        auto r = get();
        EXPECT_EQ(r.code, 500);
        EXPECT_EQ(r.message.rfind("Failed to fetch license: URL parse error: ", 0), 0u) << r.message;
    }
}

// The account id reaches the path on the public address: as a dot-segment it would name
// another path once normalised, so the call stops before sending, as a record id does.
TEST_F(LicenseProcedures, AnAccountIdThatIsADotSegmentIsRefusedBeforeSending)
{
    quorvel_test::PublicUrlScope public_url(service.url());
    for (std::string account : { ".", ".." }) {
        ConfigScope scope(ConfigScope::account(service.url(), account, "t"));
        for (auto [key, context] : { std::pair { "license.list_licenses", "Failed to fetch licenses" },
                 std::pair { "product.list_products", "Failed to fetch products" } }) {
            auto r = quorvel_test::rpc(h, "query", key, nullptr);
            EXPECT_EQ(r.code, 400) << key << " '" << account << "'";
            EXPECT_EQ(r.message, std::string(context) + ": Invalid identifier: \"" + account + "\" cannot name an account");
        }
    }
    EXPECT_EQ(service.count(), 0u);
}

TEST_F(LicenseProcedures, MetadataReachesThePageAsTheServiceWroteIt)
{
    // Members in the service's order, big and small numbers, escapes and non-ASCII text: the
    // page gets the same JSON value, compact, without the console taking it apart.
    std::string resource = R"({"id":"L1","type":"licenses","attributes":{"name":"Pro","metadata":)"
                           R"({ "zeta" : 1, "alpha" : { "b" : [ 1.5, -2, null ], "a" : "caf\u00e9 \"x\"\n" }, "big" : 18446744073709551615 }}})";
    service.set_default(Answer::text(200, R"({"data":[)" + resource + "]}", "application/vnd.api+json"));
    std::string answer = h.call(R"({"id":"m","method":"query","params":{"path":"license.list_licenses","input":null}})");
    EXPECT_NE(answer.find(R"("metadata":{"zeta":1,"alpha":{"b":[1.5,-2,null],"a":"café \"x\"\n"},"big":18446744073709551615})"), std::string::npos)
        << answer;
    // A licence without metadata carries none.
    service.set_default(Answer::json(200, licence_document()));
    auto plain = call("query", "get_license", "L1");
    ASSERT_TRUE(plain.ok);
    EXPECT_TRUE(plain.data["metadata"].is_null());
}
