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

// The patch follows JSON merge patch rules, so a null in it removes a member: {"role": null} gives
// a resource without a role. The firstName null belongs to the starting object and stays unless a
// patch names it.
json user_resource(std::string const& id, json patch = json::object())
{
    json attributes = { { "email", id + "@example.com" }, { "firstName", nullptr }, { "status", "ACTIVE" }, { "role", "user" },
        { "created", "2024-01-01T00:00:00.000Z" }, { "updated", "2024-01-01T00:00:00.000Z" } };
    attributes.merge_patch(patch);
    return { { "id", id }, { "type", "users" }, { "attributes", attributes }, { "relationships", json::object() } };
}

Answer one_user(std::string const& id, json patch = json::object()) { return Answer::json(200, { { "data", user_resource(id, std::move(patch)) } }); }

// GoogleTest builds a new fixture for each test, so recorded requests do not leak between tests.
// Member order matters: scope is constructed from service, which therefore has to come first.
struct UserProcedures : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    quorvel_test::RpcHarness h { api::create_rpc_router() };

    quorvel_test::RpcOutcome query(std::string const& name, std::optional<json> input = std::nullopt) { return quorvel_test::rpc(h, "query", "user." + name, std::move(input)); }
    quorvel_test::RpcOutcome mutation(std::string const& name, std::optional<json> input = std::nullopt) { return quorvel_test::rpc(h, "mutation", "user." + name, std::move(input)); }
};

}

// Without a usable role filter the service would list only users of the role "user", so every
// user role is asked for, and only those: no user holds the roles of environments, products or
// licences.
constexpr char const* every_role = "roles%5B%5D=admin&roles%5B%5D=developer&roles%5B%5D=sales-agent&roles%5B%5D=support-agent"
                                   "&roles%5B%5D=read-only&roles%5B%5D=user";

// Targets are compared as whole strings, so the order of pairs counts: limit, page size, page
// number, status, assigned, product, group, roles, metadata, however the input orders its members.
TEST_F(UserProcedures, ListQueryPairsGoOutInTheirFixedOrder)
{
    struct Case {
        char const* input; // nullptr: no input at all
        std::string target;
    };
    std::string const all = every_role;
    // Unknown values are dropped without an error. Of license, support-agent and environment only
    // the second remains; when no role remains, as with superuser alone, the full list goes out.
    // Status is matched in lower case: "banned" becomes BANNED, while "Banned" yields no pair.
    // Zero and false count as given. Repeated roles are kept, and metadata is sorted by key
    // because the JSON object stores it so. In the array form position decides: 1, 2, 3 are limit,
    // page size and page number.
    Case cases[] = {
        { nullptr, "/v1/users?" + all },
        { "null", "/v1/users?" + all },
        { "{}", "/v1/users?" + all },
        { R"({"roles":[]})", "/v1/users?" + all },
        { R"({"roles":["superuser"]})", "/v1/users?" + all },
        { R"({"roles":["admin"]})", "/v1/users?roles%5B%5D=admin" },
        { R"({"roles":["environment","product","license"]})", "/v1/users?" + all },
        { R"({"roles":["license","support-agent","environment"]})", "/v1/users?roles%5B%5D=support-agent" },
        { R"({"page_number":2})", "/v1/users?page%5Bnumber%5D=2&" + all },
        { R"({"limit":0})", "/v1/users?limit=0&" + all },
        { R"({"limit":20,"page_size":20})", "/v1/users?limit=20&page%5Bsize%5D=20&" + all },
        { R"({"status":"banned","assigned":false})", "/v1/users?status=BANNED&assigned=false&" + all },
        { R"({"status":"Banned"})", "/v1/users?" + all },
        { R"({"status":"BANNED","roles":["Admin"],"metadata":{}})", "/v1/users?" + all },
        { R"({"metadata":{"tier":"gold","seats":5,"trial":true},"limit":4294967295,"page_number":1,"page_size":10,"group":"g/1","product":"p 1","assigned":true,"status":"inactive","roles":["admin","superuser","read-only","admin"]})",
            "/v1/users?limit=4294967295&page%5Bsize%5D=10&page%5Bnumber%5D=1&status=INACTIVE&assigned=true&product=p+1&group=g%2F1"
            "&roles%5B%5D=admin&roles%5B%5D=read-only&roles%5B%5D=admin&metadata%5Bseats%5D=5&metadata%5Btier%5D=gold&metadata%5Btrial%5D=true" },
        { R"([1,2,3,"active",null,null,null,["user"],{"a b":"c&d"}])",
            "/v1/users?limit=1&page%5Bsize%5D=2&page%5Bnumber%5D=3&status=ACTIVE&roles%5B%5D=user&metadata%5Ba+b%5D=c%26d" },
    };
    service.set_default(Answer::json(200, { { "data", json::array({ user_resource("u-1") }) } }));
    for (auto const& c : cases) {
        // Empties the record but keeps the default answer, so the count and last() below concern
        // this call alone.
        service.clear();
        auto r = query("list_users", c.input ? std::optional(json::parse(c.input)) : std::nullopt);
        ASSERT_TRUE(r.ok) << (c.input ? c.input : "(none)") << ": " << r.message;
        ASSERT_EQ(service.count(), 1u);
        auto sent = service.last();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target) << (c.input ? c.input : "(none)");
        EXPECT_EQ(sent.body, "");
        EXPECT_EQ(r.data.size(), 1u);
    }
}

// Text, numbers and booleans can be written as metadata pairs; null, arrays and objects cannot.
// One such value fails the whole call before a request is made, although the tier pair beside it
// is usable.
TEST_F(UserProcedures, MetadataValueThatCannotBeAPairSendsNothing)
{
    for (char const* value : { "null", "[1]", R"({"a":1})" }) {
        auto r = query("list_users", json::parse(std::string(R"({"metadata":{"tier":"gold","x":)") + value + "}}"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, 500);
        EXPECT_EQ(r.message, "Failed to fetch users: URL encoding error: unsupported value");
    }
    EXPECT_EQ(service.count(), 0u);
}

// A status the procedures know is turned to lower case, BANNED to banned, while SUSPENDED and
// ADMIN pass through untouched, so one unfamiliar value does not make the list unreadable.
TEST_F(UserProcedures, ListIsReadWholeWithUnknownValuesCarried)
{
    auto users = json::array({
        user_resource("u-1", { { "status", "BANNED" }, { "role", "sales-agent" }, { "lastSeenAt", "2024-02-02T00:00:00Z" }, { "banReason", "spam" } }),
        user_resource("u-2", { { "status", "SUSPENDED" }, { "role", "ADMIN" } }),
        user_resource("u-3", { { "permissions", json::array() }, { "updated", "2024-03-01T10:00:00.123456+02:00" } }),
    });
    // Assigned directly, because a merge patch would drop the null member and leave an empty
    // metadata object.
    users[2]["attributes"]["metadata"] = { { "k", nullptr } };
    service.set_default(Answer::json(200, { { "data", users } }));
    auto r = query("list_users");
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.data.size(), 3u);
    // Comparing the whole object also shows that lastSeenAt and banReason are not handed on, and
    // that missing attributes appear as null.
    EXPECT_EQ(r.data[0], json::parse(R"({"id":"u-1","email":"u-1@example.com","first_name":null,"last_name":null,"full_name":null,
        "status":"banned","role":"sales-agent","permissions":null,"metadata":null,
        "created":"2024-01-01T00:00:00.000Z","updated":"2024-01-01T00:00:00.000Z"})"));
    EXPECT_EQ(r.data[1]["status"], "SUSPENDED");
    EXPECT_EQ(r.data[1]["role"], "ADMIN");
    EXPECT_EQ(r.data[2]["permissions"], json::array());
    EXPECT_EQ(r.data[2]["metadata"], json::parse(R"({"k":null})"));
    EXPECT_EQ(r.data[2]["updated"], "2024-03-01T10:00:00.123456+02:00");
}

// There are no partial results: in the first case u-1 is readable, yet the numeric email of u-2
// fails the list. The service answers 200 here, so the 500 comes from reading the document.
TEST_F(UserProcedures, UnreadableAnswerFailsTheWholeCall)
{
    struct Case {
        char const* label;
        json document;
    };
    Case cases[] = {
        { "email_of_wrong_kind", { { "data", json::array({ user_resource("u-1"), user_resource("u-2", { { "email", 5 } }) }) } } },
        { "role_missing", { { "data", json::array({ user_resource("u-1", { { "role", nullptr } }) }) } } },
        { "no_data", { { "meta", json::object() } } },
        { "data_not_a_list", { { "data", user_resource("u-1") } } },
    };
    for (auto const& c : cases) {
        service.set_default(Answer::json(200, c.document));
        auto r = query("list_users");
        EXPECT_FALSE(r.ok) << c.label;
        EXPECT_EQ(r.code, 500) << c.label;
        EXPECT_TRUE(r.message.starts_with("Failed to fetch users: JSON error: ")) << c.label << ": " << r.message;
    }
}

// The id is percent-encoded to stay one path segment; a bare slash would start another segment and
// a bare question mark the query. A space becomes %20 here, unlike the plus sign in the list
// query.
TEST_F(UserProcedures, GetSendsTheIdAsOneSegment)
{
    service.set_default(one_user("a/b?c d"));
    auto r = query("get_user", json("a/b?c d"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(service.last().target, "/v1/users/a%2Fb%3Fc%20d");
    EXPECT_EQ(r.data["id"], "a/b?c d");

    // Encoding cannot help these ids: an empty one leaves no segment, and dot segments are
    // resolved away by URL rules. They are refused before sending, and the step's prefix in the
    // message shows that the input had already been read as text.
    for (char const* id : { "", ".", ".." }) {
        service.clear();
        auto refused = query("get_user", json(id));
        EXPECT_EQ(refused.code, 400) << id;
        EXPECT_TRUE(refused.message.starts_with("Failed to fetch user: ")) << refused.message;
        EXPECT_EQ(service.count(), 0u);
    }
}

// Members absent from the input are absent from the body, not sent as null, while a given but
// empty email or permission list is still sent.
TEST_F(UserProcedures, CreateBodyCarriesOnlyWhatIsGiven)
{
    struct Case {
        char const* input;
        char const* attributes;
    };
    // Input names are in snake case, so firstName is ignored as an unknown member. The
    // unrecognised role Admin is left out without an error, while environment is sent here
    // although the list filter disregards it. Repeated permissions and a null nested in metadata
    // survive.
    Case cases[] = {
        { R"({"email":"a@b"})", R"({"email":"a@b"})" },
        { R"({"email":"","role":"read-only"})", R"({"email":"","role":"read-only"})" },
        { R"({"email":"a","role":"Admin","firstName":"X"})", R"({"email":"a"})" },
        { R"({"email":"a","role":"environment"})", R"({"email":"a","role":"environment"})" },
        { R"({"email":"a","permissions":[]})", R"({"email":"a","permissions":[]})" },
        { R"(["a","Ann","Lee","admin",["p","p"],{"n":[1,{"x":null}]}])",
            R"({"email":"a","firstName":"Ann","lastName":"Lee","role":"admin","permissions":["p","p"],"metadata":{"n":[1,{"x":null}]}})" },
    };
    service.set_default(one_user("u-new"));
    for (auto const& c : cases) {
        service.clear();
        auto r = mutation("create_user", json::parse(c.input));
        ASSERT_TRUE(r.ok) << c.input << ": " << r.message;
        EXPECT_EQ(r.data["id"], "u-new");
        auto sent = service.last();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/v1/users");
        EXPECT_EQ(sent.header("Content-Type"), "application/vnd.api+json");
        EXPECT_EQ(sent.json_body(), (json { { "data", { { "type", "users" }, { "attributes", json::parse(c.attributes) } } } })) << c.input;
    }
}

// The id goes into both the path and the body. Permissions in the input cause no error but are not
// sent.
TEST_F(UserProcedures, UpdateCarriesThePathIdAndNeverPermissions)
{
    struct Case {
        char const* input;
        char const* attributes;
    };
    // An unrecognised role is left out as in create, so the second case still changes the other
    // members. Null metadata is cleared by sending an empty object, whereas null names are sent as
    // null.
    Case cases[] = {
        { R"(["u-1",{"role":"admin","permissions":["x"]}])", R"({"role":"admin"})" },
        { R"(["u-1",{"role":"Admin","email":"e","first_name":"F","last_name":"L","metadata":{}}])",
            R"({"email":"e","firstName":"F","lastName":"L","metadata":{}})" },
        // In the array form a null leaves the member as it is.
        { R"(["u-1",[null,null,null,"admin",null]])", R"({"role":"admin"})" },
        // The names and the metadata are cleared by null.
        { R"(["u-1",{"first_name":null,"last_name":null,"metadata":null}])", R"({"firstName":null,"lastName":null,"metadata":{}})" },
        { R"(["u-1",{"last_name":"L"}])", R"({"lastName":"L"})" },
    };
    service.set_default(one_user("u-1"));
    for (auto const& c : cases) {
        service.clear();
        auto r = mutation("update_user", json::parse(c.input));
        ASSERT_TRUE(r.ok) << c.input << ": " << r.message;
        ASSERT_EQ(service.count(), 1u) << "a user is never read before it is changed";
        auto sent = service.last();
        EXPECT_EQ(sent.method, "PATCH");
        EXPECT_EQ(sent.target, "/v1/users/u-1");
        EXPECT_EQ(sent.json_body(), (json { { "data", { { "type", "users" }, { "id", "u-1" }, { "attributes", json::parse(c.attributes) } } } })) << c.input;
    }

    service.set_default(Answer::error(404, "NOT_FOUND", "The requested user 'nobody' was not found"));
    auto refused = mutation("update_user", json::parse(R"(["nobody",{"last_name":"L"}])"));
    EXPECT_EQ(refused.code, 404);
    EXPECT_EQ(refused.message, "Failed to update user: Resource not found NOT_FOUND: The requested user 'nobody' was not found");
    EXPECT_EQ(service.last().json_body()["data"]["id"], "nobody");
}

// The user handed back is read from the answer, not derived from the action, hence the matching
// status in each reply: BANNED there becomes banned for the caller.
TEST_F(UserProcedures, BanAndUnbanPostAnEmptyMeta)
{
    for (char const* action : { "ban", "unban" }) {
        service.clear();
        service.set_default(one_user("u-1", { { "status", std::string(action) == "ban" ? "BANNED" : "ACTIVE" } }));
        auto r = mutation(std::string(action) + "_user", json("u-1"));
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.data["status"], std::string(action) == "ban" ? "banned" : "active");
        ASSERT_EQ(service.count(), 1u);
        auto sent = service.last();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, std::string("/v1/users/u-1/actions/") + action);
        EXPECT_EQ(sent.json_body(), json::parse(R"({"meta":{}})"));
    }
}

// Success needs an answer that says so: an empty 204, or a body that is JSON null once white space
// is ignored. A 200 with {} or with no body is reported as code 500, although the request has
// already gone out.
TEST_F(UserProcedures, DeleteAcceptsNoContentOrNullOnly)
{
    struct Case {
        Answer answer;
        bool ok;
    };
    Case cases[] = {
        { Answer::empty(204), true },
        { Answer::text(200, " null\n", "application/json"), true },
        { Answer::text(200, "{}", "application/json"), false },
        { Answer::empty(200), false },
    };
    for (auto const& c : cases) {
        service.clear();
        service.set_default(c.answer);
        auto r = mutation("delete_user", json("u-1"));
        auto sent = service.last();
        EXPECT_EQ(sent.method, "DELETE");
        EXPECT_EQ(sent.target, "/v1/users/u-1");
        EXPECT_EQ(sent.body, "");
        EXPECT_EQ(service.count(), 1u);
        if (c.ok) {
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(r.data, nullptr);
        } else {
            EXPECT_EQ(r.code, 500);
            EXPECT_TRUE(r.message.starts_with("Failed to delete user: ")) << r.message;
        }
    }
}

// The prefix belongs to the procedure, while code and wording follow the service's error: 404
// stays 404, the invalid token sent with 403 becomes 401, and 422 becomes 400. The single request
// counted after the 404 shows that it is not retried.
TEST_F(UserProcedures, RefusalsCarryTheStepTextAndTheKindsCode)
{
    struct Case {
        char const* method;
        char const* name;
        json input;
        char const* context;
    };
    Case cases[] = {
        { "mutation", "delete_user", "u-9", "Failed to delete user" },
        { "mutation", "ban_user", "u-9", "Failed to ban user" },
        { "mutation", "unban_user", "u-9", "Failed to unban user" },
        { "query", "get_user", "u-9", "Failed to fetch user" },
        { "mutation", "create_user", { { "email", "x" } }, "Failed to create user" },
    };
    for (auto const& c : cases) {
        service.clear();
        service.set_default(Answer::error(404, "NOT_FOUND", "gone"));
        auto r = quorvel_test::rpc(h, c.method, std::string("user.") + c.name, c.input);
        EXPECT_EQ(r.code, 404) << c.name;
        EXPECT_EQ(r.message, std::string(c.context) + ": Resource not found NOT_FOUND: gone");
        EXPECT_EQ(service.count(), 1u) << c.name;

        service.set_default(Answer::error(403, "TOKEN_INVALID", "bad token"));
        r = quorvel_test::rpc(h, c.method, std::string("user.") + c.name, c.input);
        EXPECT_EQ(r.code, 401) << c.name;
        EXPECT_EQ(r.message, std::string(c.context) + ": Invalid token TOKEN_INVALID: bad token");

        service.set_default(Answer::error(422, "VALUE_INVALID", "email is taken"));
        r = quorvel_test::rpc(h, c.method, std::string("user.") + c.name, c.input);
        EXPECT_EQ(r.code, 400) << c.name;
        EXPECT_EQ(r.message, std::string(c.context) + ": API Error VALUE_INVALID: email is taken");
    }
}

// These inputs fail while being read into the argument type. The message is then the same for each
// procedure and lacks the step prefix, which sets it apart from later errors such as the refused
// ids of get_user.
TEST_F(UserProcedures, BadInputsNeverReachTheService)
{
    struct Case {
        char const* method;
        char const* name;
        char const* input; // nullptr: no input
    };
    // The limit is tried just outside the unsigned 32-bit range, with -1 and 4294967296. Arrays
    // need the exact number of elements, so eight are too few for list_users. Procedures that take
    // only an id want bare text, which rules out ["u"] and 5.
    Case cases[] = {
        { "mutation", "create_user", "{}" },
        { "mutation", "create_user", R"({"email":null})" },
        { "mutation", "create_user", R"({"email":5})" },
        { "mutation", "create_user", R"({"email":"a","permissions":["x",null]})" },
        { "mutation", "create_user", nullptr },
        { "mutation", "update_user", R"(["u"])" },
        { "mutation", "update_user", R"(["u",{},1])" },
        { "mutation", "update_user", R"(["u",null])" },
        { "mutation", "update_user", R"([1,{}])" },
        { "mutation", "update_user", R"({"id":"u"})" },
        { "mutation", "update_user", nullptr },
        { "query", "list_users", R"({"limit":-1})" },
        { "query", "list_users", R"({"limit":4294967296})" },
        { "query", "list_users", R"({"assigned":"true"})" },
        { "query", "list_users", R"({"roles":"admin"})" },
        { "query", "list_users", "[1,2,3,null,null,null,null,null]" },
        { "query", "get_user", "5" },
        { "mutation", "delete_user", nullptr },
        { "mutation", "ban_user", R"(["u"])" },
    };
    for (auto const& c : cases) {
        auto r = quorvel_test::rpc(h, c.method, std::string("user.") + c.name, c.input ? std::optional(json::parse(c.input)) : std::nullopt);
        EXPECT_EQ(r.code, 400) << c.name << " " << (c.input ? c.input : "(none)");
        EXPECT_EQ(r.message, "error deserializing procedure arguments");
    }
    EXPECT_EQ(service.count(), 0u);
}

// The GET has no body and so no Content-Type, while the create test sees one on its POST.
TEST_F(UserProcedures, RequestsCarryTheServiceHeaders)
{
    service.set_default(one_user("u-1"));
    ASSERT_TRUE(query("get_user", json("u-1")).ok);
    auto sent = service.last();
    EXPECT_EQ(sent.header("Accept"), "application/vnd.api+json");
    EXPECT_EQ(sent.header("Authorization"), "Bearer test-token");
    EXPECT_EQ(sent.header("Keygen-Version"), "1.7");
    EXPECT_EQ(sent.header("User-Agent"), "Quorvel/1.0.0");
    EXPECT_FALSE(sent.has_header("Keygen-Environment"));
    EXPECT_FALSE(sent.has_header("Content-Type"));
}
