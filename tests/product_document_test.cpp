#include <gtest/gtest.h>

#include "support/service_json.hpp"
#include "api/handlers/product/documents.hpp"
#include "api/handlers/common/resource_reader.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;
using namespace quorvel_lib::api::handlers::product;
using Json = nlohmann::json;

namespace {

Json product(Json attributes, Json id = "p1")
{
    Json base = { { "name", "App" }, { "created", "2024-05-01T10:00:00.123456Z" }, { "updated", "2024-05-02T10:00:00+02:00" } };
    base.update(attributes);
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (it.value().is_string() && it.value() == "<absent>")
            base.erase(it.key());
    return { { "id", id }, { "type", "products" }, { "attributes", base },
        { "relationships", { { "account", { { "data", { { "type", "accounts" }, { "id", "acc" } } } } } } } };
}

Result<Json, ServiceError> read_json(Json const& resource)
{
    auto p = read_service_product(quorvel_test::in_place(resource));
    if (!p)
        return std::move(p).release_error();
    return records::write(to_response(std::move(p).value()));
}

}

TEST(ProductDocument, ConvertsKnownValuesAndKeepsEverythingElseUnchanged)
{
    struct Case {
        Json attributes;
        char const* member;
        Json expected;
    };
    Case cases[] = {
        { { { "platforms", { "macOS", "iOS" } } }, "platforms", { "macos", "ios" } },
        { { { "platforms", Json::array() } }, "platforms", Json::array() },
        { { { "platforms", nullptr } }, "platforms", nullptr },
        { Json::object(), "platforms", nullptr },
        { { { "platforms", { "Windows", "windows", "macos" } } }, "platforms", { "Windows", "windows", "macos" } },
        { { { "distributionStrategy", "LICENSED" } }, "distribution_strategy", "licensed" },
        { { { "distributionStrategy", "Licensed" } }, "distribution_strategy", "Licensed" },
        { { { "distributionStrategy", nullptr } }, "distribution_strategy", nullptr },
        { { { "permissions", { "license.read", "quote\"d", "\xC3\xA9" } } }, "permissions", { "license.read", "quote\"d", "\xC3\xA9" } },
        { { { "metadata", { { "b", { 1, true, nullptr } }, { "a", { { "x", "y" } } } } } }, "metadata", { { "a", { { "x", "y" } } }, { "b", { 1, true, nullptr } } } },
        { Json::object(), "created", "2024-05-01T10:00:00.123456Z" },
        { Json::object(), "updated", "2024-05-02T10:00:00+02:00" },
        { Json::object(), "code", nullptr },
        { { { "code", "APP" }, { "url", "not a url" } }, "url", "not a url" },
    };
    for (auto const& c : cases) {
        auto j = read_json(product(c.attributes));
        ASSERT_TRUE(j) << c.attributes.dump() << " " << j.error().text;
        EXPECT_EQ(j->size(), 10u);
        EXPECT_EQ((*j)[c.member], c.expected) << c.attributes.dump();
        EXPECT_EQ((*j)["id"], "p1");
    }
}

TEST(ProductDocument, WrongKindsAndMissingRequiredAttributesFailTheResource)
{
    Json cases[] = {
        { { "name", 5 } },
        { { "name", nullptr } },
        { { "name", "<absent>" } },
        { { "created", "<absent>" } },
        { { "updated", 1700000000 } },
        { { "platforms", "macOS" } },
        { { "platforms", { "macOS", 7 } } },
        { { "distributionStrategy", 1 } },
        { { "metadata", Json::array() } },
        { { "permissions", { nullptr } } },
        { { "code", false } },
    };
    for (auto const& attributes : cases) {
        auto j = read_json(product(attributes));
        ASSERT_FALSE(j) << attributes.dump();
        EXPECT_EQ(j.error().kind, ServiceErrorKind::Json);
        EXPECT_EQ(to_rpc_error(j.error(), "Failed to fetch products").numeric_code(), 500);
    }
    EXPECT_FALSE(read_service_product(quorvel_test::in_place(Json { { "type", "products" }, { "attributes", { { "name", "n" } } } })));
    EXPECT_FALSE(read_service_product(quorvel_test::in_place(product(Json::object(), nullptr))));
}

TEST(ProductDocument, OneBadProductFailsTheWholeList)
{
    Json good = product(Json::object());
    Json list = { { "data", { good, product({ { "platforms", { "Windows" } } }, "p2") } } };
    auto read = handlers::read_document_list(quorvel_test::in_place(list), read_service_product);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 2u);

    list["data"].push_back(product({ { "platforms", { 1 } } }, "p3"));
    auto bad = handlers::read_document_list(quorvel_test::in_place(list), read_service_product);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, ServiceErrorKind::Json);

    EXPECT_FALSE(handlers::read_document_list(quorvel_test::in_place(Json { { "data", good } }), read_service_product));
    EXPECT_FALSE(handlers::read_document_one(quorvel_test::in_place(Json { { "data", { good } } }), read_service_product));
    EXPECT_FALSE(handlers::read_document_one(quorvel_test::in_place(Json(nullptr)), read_service_product));
}
