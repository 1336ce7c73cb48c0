// Reading the service's licence documents and writing LicenseResponse.
#include <gtest/gtest.h>

#include "support/service_json.hpp"
#include "api/handlers/license/rest_client.hpp"
#include "api/handlers/license/documents.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers::license;
using nlohmann::json;

namespace {

json single(json attributes, json relationships = nullptr)
{
    return { { "data", quorvel_test::license_resource("L1", std::move(attributes), std::move(relationships)) } };
}

json response_of(json const& document)
{
    auto data = keygen_admin::decode_license(quorvel_test::in_place(document));
    EXPECT_TRUE(data) << (data ? "" : data.error());
    return records::write(LicenseResponse::from(keygen_admin::to_record(std::move(data).value())));
}

std::string failure_of(json const& document)
{
    auto data = keygen_admin::decode_license(quorvel_test::in_place(document));
    return data ? std::string("(read)") : data.error();
}

}

TEST(LicenseDocuments, FullDocumentFillsEveryMember)
{
    json attributes = { { "key", "K-1" }, { "name", "Pro" }, { "expiry", "2025-12-31T23:59:59+02:00" }, { "status", "ACTIVE" },
        { "uses", 0 }, { "maxMachines", -1 }, { "maxCores", 8 }, { "maxUses", 2147483647 }, { "maxProcesses", 3 }, { "maxUsers", 4 },
        { "protected", false }, { "suspended", true }, { "permissions", { "license.read", "machine.create" } },
        { "metadata", { { "tier", 2 }, { "note", nullptr }, { "deep", { { "a", json::array({ 1, "x" }) } } } } }, { "unknown", { 1, 2 } } };
    json relationships = { { "policy", { { "data", { { "type", "policies" }, { "id", "P" } } } } },
        { "account", { { "data", { { "type", "accounts" }, { "id", "A" } } } } },
        { "product", { { "data", { { "id", "PR" } } }, { "links", json::object() } } }, { "group", { { "data", nullptr } } },
        { "owner", nullptr }, { "machines", { { "links", { { "related", "/x" } } } } } };
    json document = single(attributes, relationships);
    document["links"] = { { "self", "/v1/licenses/L1" } };
    document["included"] = json::array({ 1 });

    json expected = { { "id", "L1" }, { "key", "K-1" }, { "name", "Pro" }, { "expiry", "2025-12-31T21:59:59+00:00" }, { "status", "ACTIVE" },
        { "uses", 0 }, { "max_machines", -1 }, { "max_cores", 8 }, { "max_uses", 2147483647 }, { "max_processes", 3 }, { "max_users", 4 },
        { "protected", false }, { "suspended", true }, { "permissions", { "license.read", "machine.create" } }, { "policy", "P" },
        { "metadata", attributes["metadata"] }, { "account_id", "A" }, { "product_id", "PR" }, { "group_id", nullptr }, { "owner_id", nullptr } };
    EXPECT_EQ(response_of(document), expected);
}

TEST(LicenseDocuments, EmptyAttributesGiveNineteenNulls)
{
    json response = response_of(single(json::object()));
    ASSERT_EQ(response.size(), 20u);
    for (auto it = response.begin(); it != response.end(); ++it)
        if (it.key() != "id")
            EXPECT_TRUE(it.value().is_null()) << it.key();
    EXPECT_TRUE(response_of(single({ { "metadata", json::object() } }))["metadata"].is_null());
}

TEST(LicenseDocuments, ExpiryIsWrittenInUtcWithItsFraction)
{
    std::pair<char const*, char const*> cases[] = {
        { "2025-12-31T23:59:59Z", "2025-12-31T23:59:59+00:00" },
        { "2026-03-01T12:00:00.500Z", "2026-03-01T12:00:00.500+00:00" },
        { "2026-03-01T12:00:00.123456Z", "2026-03-01T12:00:00.123456+00:00" },
        { "2026-03-01T12:00:00.000000001Z", "2026-03-01T12:00:00.000000001+00:00" },
        { "2026-03-01T02:00:00+02:00", "2026-03-01T00:00:00+00:00" },
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(response_of(single({ { "expiry", in } }))["expiry"], out) << in;
}

TEST(LicenseDocuments, MalformedDocumentsFailWhole)
{
    struct Case {
        json document;
        std::string message;
    };
    json two = { { "data", json::array({ quorvel_test::license_resource("A"), quorvel_test::license_resource("B", { { "uses", 3.0 } }) }) } };
    Case cases[] = {
        { nullptr, "invalid type: null, expected struct LicenseResponseEnvelope" },
        { "text", "invalid type: string \"text\", expected struct LicenseResponseEnvelope" },
        { json::object(), "missing field `data`" },
        { { { "data", nullptr } }, "invalid type: null, expected struct LicenseData" },
        { { { "data", { { "type", "licenses" }, { "attributes", json::object() } } } }, "missing field `id`" },
        { { { "data", { { "id", "L" }, { "attributes", json::object() } } } }, "missing field `type`" },
        { { { "data", { { "id", "L" }, { "type", "licenses" } } } }, "missing field `attributes`" },
        { { { "data", { { "id", 7 }, { "type", "licenses" }, { "attributes", json::object() } } } }, "invalid type: integer `7`, expected a string" },
        { single({ { "maxMachines", 2147483648LL } }), "invalid value: integer `2147483648`, expected i32" },
        { single({ { "uses", 3.0 } }), "invalid type: floating point `3.0`, expected i32" },
        { single({ { "protected", "yes" } }), "invalid type: string \"yes\", expected a boolean" },
        { single({ { "permissions", { 1 } } }), "invalid type: integer `1`, expected a string" },
        { single({ { "metadata", nullptr } }), "invalid type: null, expected a map" },
        { single({ { "expiry", "2025-12-31" } }), "input is not an RFC 3339 date and time" },
        { single({ { "expiry", "0000-01-01T00:30:00+01:00" } }), "input is not an RFC 3339 date and time" },
        { single({ { "expiry", "9999-12-31T23:59:59-00:01" } }), "input is not an RFC 3339 date and time" },
        { single(json::object(), { { "owner", { { "data", { { "type", "users" } } } } } }), "missing field `id`" },
        { single(json::object(), { { "owner", { { "data", json::array({ { { "id", "U" } } }) } } } }), "invalid type: map, expected a string" },
        { single({ { "uses", 1 } }, json::array({ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr })), "invalid length 6, expected struct LicenseRelationships with 5 elements" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(failure_of(c.document), c.message) << c.document.dump();

    json null_relationships = single(json::object());
    null_relationships["data"]["relationships"] = nullptr;
    EXPECT_EQ(failure_of(null_relationships), "invalid type: null, expected struct LicenseRelationships");

    auto list = keygen_admin::decode_license_list(quorvel_test::in_place(two));
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), "invalid type: floating point `3.0`, expected i32");
}

TEST(LicenseDocuments, ArrayFormsAreRead)
{
    json attributes = json::array({ "K", nullptr, nullptr, nullptr, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr });
    json document = json::array({ json::array({ "L9", "licenses", attributes, json::array({ json::array({ json::array({ "P" }) }) }) }) });
    json response = response_of(document);
    EXPECT_EQ(response["id"], "L9");
    EXPECT_EQ(response["key"], "K");
    EXPECT_EQ(response["uses"], 5);
    EXPECT_EQ(response["policy"], "P");
    EXPECT_EQ(failure_of(json::array({ json::array({ "L", "licenses" }) })), "invalid length 2, expected struct LicenseData with 4 elements");
}

TEST(LicenseDocuments, ListKeepsTheServiceOrder)
{
    json document = { { "data", json::array({ quorvel_test::license_resource("C"), quorvel_test::license_resource("A"), quorvel_test::license_resource("B") }) } };
    auto list = keygen_admin::decode_license_list(quorvel_test::in_place(document));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].id, "C");
    EXPECT_EQ((*list)[2].id, "B");
    EXPECT_TRUE(keygen_admin::decode_license_list(quorvel_test::in_place(nlohmann::json { { "data", json::array() } }))->empty());
}

TEST(LicenseUpdateRequest, DebugRenderingNamesMembersButNoValues)
{
    ServiceLicenseUpdateRequest request;
    request.name = records::Tri<std::string>::of("Secret Customer");
    request.max_users = records::Tri<std::int32_t>::null();
    request.max_cores = records::Tri<std::int32_t>::of(77);
    auto text = request.describe();
    EXPECT_EQ(text.find("Secret"), std::string::npos);
    EXPECT_EQ(text.find("77"), std::string::npos);
    for (auto name : { "name", "expiry", "max_machines", "max_processes", "max_users", "max_cores", "max_uses", "protected", "suspended", "permissions", "metadata" })
        EXPECT_NE(text.find(std::string(name) + ":"), std::string::npos) << name;
}
