#include <gtest/gtest.h>

#include "support/service_json.hpp"
#include "api/handlers/machine/documents.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers::machine;
using nlohmann::json;

namespace {

json machine_resource(json attributes_patch = json::object(), json relationships = json::object())
{
    json attributes = {
        { "fingerprint", "fp-1" },
        { "requireHeartbeat", false },
        { "heartbeatStatus", "NOT_STARTED" },
        { "created", "2025-06-01T12:00:00.000Z" },
        { "updated", "2025-06-02T08:30:00Z" },
    };
    attributes.merge_patch(attributes_patch);
    return { { "id", "m1" }, { "type", "machines" }, { "attributes", attributes }, { "relationships", relationships } };
}

}

TEST(MachineDocument, ReadsAttributesAndRelatedIds)
{
    json rel = {
        { "license", { { "data", { { "type", "licenses" }, { "id", "L2" } } } } },
        { "product", { { "data", { { "type", "products" }, { "id", "P1" } } } } },
        { "owner", { { "data", nullptr } } },
        { "group", { { "links", { { "related", "/x" } } } } },
    };
    auto m = read_machine(quorvel_test::in_place(machine_resource({ { "name", "box" }, { "cores", 0 }, { "metadata", json::object() }, { "heartbeatDuration", 600 }, { "unknownAttr", 1.5 } }, rel)));
    ASSERT_TRUE(m) << m.error().text;
    EXPECT_EQ(m->id, "m1");
    EXPECT_EQ(m->fingerprint, "fp-1");
    EXPECT_EQ(m->name, "box");
    EXPECT_EQ(m->cores, 0);
    ASSERT_TRUE(m->metadata);
    EXPECT_TRUE(m->metadata->empty());
    EXPECT_EQ(m->heartbeat_duration, 600);
    EXPECT_EQ(m->heartbeat_status, "NOT_STARTED");
    EXPECT_EQ(records::format_rfc3339(m->created), "2025-06-01T12:00:00+00:00");
    EXPECT_EQ(m->license_id, "L2");
    EXPECT_EQ(m->product_id, "P1");
    EXPECT_FALSE(m->owner_id);
    EXPECT_FALSE(m->group_id);
}

TEST(MachineDocument, MissingOrNullOptionalAttributesReadAsNone)
{
    auto m = read_machine(quorvel_test::in_place(machine_resource({ { "name", nullptr } })));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->name);
    EXPECT_FALSE(m->platform);
    EXPECT_FALSE(m->hostname);
    EXPECT_FALSE(m->ip);
    EXPECT_FALSE(m->cores);
    EXPECT_FALSE(m->metadata);
    EXPECT_FALSE(m->heartbeat_duration);
    EXPECT_FALSE(m->license_id);
}

struct BadDocument {
    char const* label;
    json resource;
};

TEST(MachineDocument, UnreadableResourcesFailAsDecodingFailures)
{
    auto without = [](char const* member) {
        auto r = machine_resource();
        r.erase(member);
        return r;
    };
    auto without_attribute = [](char const* member) {
        auto r = machine_resource();
        r["attributes"].erase(member);
        return r;
    };
    BadDocument cases[] = {
        { "no id", without("id") },
        { "no type", without("type") },
        { "no attributes", without("attributes") },
        { "no relationships", without("relationships") },
        { "no fingerprint", without_attribute("fingerprint") },
        { "no requireHeartbeat", without_attribute("requireHeartbeat") },
        { "no heartbeatStatus", without_attribute("heartbeatStatus") },
        { "no created", without_attribute("created") },
        { "bad updated", machine_resource({ { "updated", "yesterday" } }) },
        { "cores as text", machine_resource({ { "cores", "4" } }) },
        { "cores beyond 32 bits", machine_resource({ { "cores", 4294967296LL } }) },
        { "metadata as list", machine_resource({ { "metadata", json::array() } }) },
        { "not an object", json::array() },
    };
    for (auto const& c : cases) {
        auto m = read_machine(quorvel_test::in_place(c.resource));
        ASSERT_FALSE(m) << c.label;
        EXPECT_EQ(m.error().kind, api::ServiceErrorKind::Json) << c.label;
        EXPECT_EQ(m.error().display().rfind("JSON error: ", 0), 0u) << c.label;
    }
}

TEST(MachineDocument, DecodingFailureNamesTheMemberButNotItsValue)
{
    auto m = read_machine(quorvel_test::in_place(machine_resource({ { "cores", "secret-value" } })));
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().text.find("attributes.cores"), std::string::npos) << m.error().text;
    EXPECT_EQ(m.error().text.find("secret-value"), std::string::npos);
}

TEST(MachineDocument, ListKeepsTheServiceOrderAndFailsOnOneBadItem)
{
    json doc = { { "data", json::array() } };
    for (auto id : { "c", "a", "b" }) {
        auto r = machine_resource();
        r["id"] = id;
        doc["data"].push_back(r);
    }
    auto list = read_machine_list_answer(quorvel_test::in_place(doc));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].id, "c");
    EXPECT_EQ((*list)[1].id, "a");
    EXPECT_EQ((*list)[2].id, "b");

    doc["data"][1]["attributes"].erase("fingerprint");
    EXPECT_FALSE(read_machine_list_answer(quorvel_test::in_place(doc)));
    EXPECT_FALSE(read_machine_list_answer(quorvel_test::in_place(nlohmann::json { { "data", machine_resource() } })));
    EXPECT_FALSE(read_machine_answer(quorvel_test::in_place(nlohmann::json { { "meta", {} } })));
    EXPECT_FALSE(read_machine_answer(quorvel_test::in_place(nlohmann::json(nullptr))));
}

TEST(MachineListQuery, NothingGivenMeansNoPairs)
{
    EXPECT_TRUE(machine_list_query({}).empty());
}

TEST(MachineListQuery, EveryGivenMemberBecomesOnePair)
{
    MachineFilter f;
    f.license = "L1";
    f.user = "U1";
    f.platform = "macOS";
    f.name = "";
    f.fingerprint = "fp";
    f.ip = "10.0.0.1";
    f.hostname = "h";
    f.product = "P";
    f.owner = "O";
    f.group = "G";
    f.page_number = 2;
    f.page_size = 20;
    f.limit = 4294967295u;
    QueryPairs expected = {
        { "license", "L1" }, { "user", "U1" }, { "platform", "macOS" }, { "name", "" }, { "fingerprint", "fp" },
        { "ip", "10.0.0.1" }, { "hostname", "h" }, { "product", "P" }, { "owner", "O" }, { "group", "G" },
        { "page[number]", "2" }, { "page[size]", "20" }, { "limit", "4294967295" },
    };
    EXPECT_EQ(machine_list_query(f), expected);
}

TEST(MachineListQuery, MetadataValuesAreSentBareOrAsTheirJsonText)
{
    struct Case {
        json value;
        char const* sent;
    } cases[] = {
        { "pro", "pro" },
        { "", "" },
        { "say \"hi\"", "say \"hi\"" },
        { 3, "3" },
        { -1.5, "-1.5" },
        { true, "true" },
        { false, "false" },
        { nullptr, "null" },
        { json::array({ 1, "a" }), "[1,\"a\"]" },
        { json { { "k", "v" } }, "{\"k\":\"v\"}" },
    };
    for (auto const& c : cases) {
        MachineFilter f;
        f.metadata = records::JsonObject { { { "tier", c.value } } };
        QueryPairs expected = { { "metadata[tier]", c.sent } };
        EXPECT_EQ(machine_list_query(f), expected) << c.value.dump();
    }
}

TEST(MachineDocuments, CreateCarriesFingerprintLicenceAndOnlyGivenAttributes)
{
    EXPECT_EQ(machine_create_document("fp", "L1", {}), json::parse(R"({"data":{"type":"machines",
        "attributes":{"fingerprint":"fp"},
        "relationships":{"license":{"data":{"type":"licenses","id":"L1"}}}}})"));

    MachineAttributes all { "n", "linux", "h", "1.2.3.4", -1, records::JsonObject { json::object() } };
    EXPECT_EQ(machine_create_document("", "", all), json::parse(R"({"data":{"type":"machines",
        "attributes":{"fingerprint":"","name":"n","platform":"linux","hostname":"h","ip":"1.2.3.4","cores":-1,"metadata":{}},
        "relationships":{"license":{"data":{"type":"licenses","id":""}}}}})"));
}

TEST(MachineDocuments, UpdateHoldsOnlyGivenAttributesAndNoId)
{
    EXPECT_EQ(machine_update_document({}), json::parse(R"({"data":{"type":"machines","attributes":{}}})"));
    MachineChanges cores;
    cores.cores = records::Tri<std::int32_t>::of(8);
    EXPECT_EQ(machine_update_document(cores), json::parse(R"({"data":{"type":"machines","attributes":{"cores":8}}})"));
}

TEST(MachineDocuments, UpdateClearsWhatIsNull)
{
    MachineChanges cleared;
    cleared.name = records::Tri<std::string>::null();
    cleared.ip = records::Tri<std::string>::null();
    cleared.metadata = records::Tri<records::JsonObject>::null();
    EXPECT_EQ(machine_update_document(cleared),
        json::parse(R"({"data":{"type":"machines","attributes":{"name":null,"ip":null,"metadata":{}}}})"));
}
