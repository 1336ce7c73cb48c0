#include <gtest/gtest.h>

#include "support/answer_tree.hpp"

#include "api/routes.hpp"
#include "client/config.hpp"
#include "product_stand_in.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;
using Json = nlohmann::json;

namespace {

std::string const product_a = R"({"id":"prod-a","type":"products","attributes":{"name":"App","code":null,
    "distributionStrategy":"LICENSED","platforms":["macOS","Windows"],"permissions":null,"metadata":{},
    "created":"2024-05-01T10:00:00.000Z","updated":"2024-05-02T10:00:00.5+02:00"}})";

std::string one(std::string const& resource) { return R"({"data":)" + resource + "}"; }

std::string const not_found = R"({"errors":[{"title":"Not found","detail":"The requested product was not found","code":"NOT_FOUND"}]})";

class ProductProcedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        client::ServiceClientConfig config = client::ServiceClientConfig::defaults();
        config.api_url = service.base_url();
        config.account = "acc-1";
        config.token = "tok-secret";
        config.user_agent = client::console_user_agent;
        ASSERT_TRUE(client::set_client_config(config));
    }
    void TearDown() override { (void)client::set_client_config(client::ServiceClientConfig::defaults()); }

    Result<Json, RpcError> call(ProcedureKind kind, char const* key, std::string const& input)
    {
        auto const* procedure = router.find(kind, key);
        if (!procedure)
            return fail(RpcError::internal(std::string("no procedure ") + key));
        Context ctx { app::AppHandle({}) };
        return quorvel_test::answer_tree(procedure->call(ctx, Json::parse(input)));
    }
    Result<Json, RpcError> query(char const* key, std::string const& input) { return call(ProcedureKind::Query, key, input); }
    Result<Json, RpcError> mutation(char const* key, std::string const& input) { return call(ProcedureKind::Mutation, key, input); }

    quorvel_test::RecordStandIn service;
    Router router = create_rpc_router();
};

void expect_service_headers(quorvel_test::ProductRecordedRequest const& r, bool with_content_type)
{
    EXPECT_EQ(r.header("Accept"), "application/vnd.api+json") << r.target;
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-secret") << r.target;
    EXPECT_EQ(r.header("Keygen-Version"), "1.7") << r.target;
    EXPECT_EQ(r.header("User-Agent"), "Quorvel/1.0.0") << r.target;
    EXPECT_FALSE(r.has_header("Keygen-Environment")) << r.target;
    EXPECT_EQ(r.has_header("Content-Type"), with_content_type) << r.target;
    if (with_content_type)
        EXPECT_EQ(r.header("Content-Type"), "application/vnd.api+json") << r.target;
}

}

TEST_F(ProductProcedures, ListSendsOnlyTheGivenPagingMembersInTheirOrder)
{
    struct Case {
        char const* input;
        char const* target;
    };
    Case cases[] = {
        { "null", "/v1/products" },
        { "{}", "/v1/products" },
        { R"({"page_number":2})", "/v1/products?page%5Bnumber%5D=2" },
        { R"({"page_number":1,"limit":0,"page_size":20})", "/v1/products?limit=0&page%5Bsize%5D=20&page%5Bnumber%5D=1" },
        { "[4294967295,null,null]", "/v1/products?limit=4294967295" },
    };
    for (auto const& c : cases) {
        service.answer(200, R"({"data":[)" + product_a + "," + product_a + "]}");
        auto out = query("product.list_products", c.input);
        ASSERT_TRUE(out) << c.input << " " << out.error().message;
        ASSERT_EQ(out->size(), 2u);
        auto r = service.requests().back();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, c.target);
        EXPECT_TRUE(r.body.empty());
        expect_service_headers(r, std::string(c.target).find('?') != std::string::npos);
    }
    EXPECT_EQ(service.requests().size(), std::size(cases));
}

TEST_F(ProductProcedures, ListAnswerCarriesUnknownPlatformsButFailsOnAWrongKind)
{
    service.answer(200, R"({"data":[)" + product_a + "]}");
    auto out = query("product.list_products", "null");
    ASSERT_TRUE(out) << out.error().message;
    EXPECT_EQ(*out, Json::parse(R"([{"id":"prod-a","name":"App","code":null,"distribution_strategy":"licensed","url":null,
        "platforms":["macos","Windows"],"permissions":null,"metadata":{},"created":"2024-05-01T10:00:00.000Z",
        "updated":"2024-05-02T10:00:00.5+02:00"}])"));

    Json bad = Json::parse(product_a);
    bad["attributes"]["platforms"] = { "macOS", 3 };
    service.answer(200, R"({"data":[)" + product_a + "," + bad.dump() + "]}");
    auto failed = query("product.list_products", "null");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().numeric_code(), 500);
    EXPECT_EQ(failed.error().message.rfind("Failed to fetch products: JSON error: ", 0), 0u) << failed.error().message;
}

TEST_F(ProductProcedures, GetSendsTheIdAsOneSegment)
{
    struct Case {
        char const* input;
        char const* target;
    };
    Case cases[] = {
        { R"("prod-a")", "/v1/products/prod-a" },
        { R"("a/b?c d")", "/v1/products/a%2Fb%3Fc%20d" },
        { R"("..%2Fx")", "/v1/products/..%252Fx" },
    };
    for (auto const& c : cases) {
        service.answer(200, one(product_a));
        auto out = query("product.get_product", c.input);
        ASSERT_TRUE(out) << out.error().message;
        EXPECT_EQ((*out)["id"], "prod-a");
        auto r = service.requests().back();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, c.target);
        expect_service_headers(r, false);
    }

    service.answer(404, not_found);
    auto missing = query("product.get_product", R"("nope")");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (RpcError { RpcErrorCode::NotFound, "Failed to fetch product: Resource not found NOT_FOUND: The requested product was not found" }));
}

TEST_F(ProductProcedures, CreateBuildsTheDocumentFromTheRecord)
{
    struct Case {
        char const* input;
        char const* body;
    };
    Case cases[] = {
        { R"({"name":"App","code":""})", R"({"data":{"type":"products","attributes":{"name":"App"}}})" },
        { R"({"name":"","code":"APP","distribution_strategy":"LiCeNsEd","url":"x y","platforms":["MacOS","linux","beos","linux"],
              "permissions":["license.read"],"metadata":{"k":[1,{"n":null}]}})",
            R"({"data":{"type":"products","attributes":{"name":"","code":"APP","distributionStrategy":"LICENSED","url":"x y",
              "platforms":["macOS","linux","linux"],"metadata":{"k":[1,{"n":null}]}}}})" },
        { R"({"name":"App","code":"c","distribution_strategy":"sometimes","platforms":[],"metadata":{}})",
            R"({"data":{"type":"products","attributes":{"name":"App","code":"c","platforms":[],"metadata":{}}}})" },
        { R"({"name":"App","code":"c","platforms":["beos"]})", R"({"data":{"type":"products","attributes":{"name":"App","code":"c","platforms":[]}}})" },
    };
    for (auto const& c : cases) {
        service.answer(201, one(product_a));
        auto out = mutation("product.create_product", c.input);
        ASSERT_TRUE(out) << out.error().message;
        auto r = service.requests().back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/v1/products");
        EXPECT_EQ(Json::parse(r.body), Json::parse(c.body)) << c.input;
        expect_service_headers(r, true);
    }
}

TEST_F(ProductProcedures, BadInputIsRefusedBeforeAnythingIsSent)
{
    std::pair<char const*, char const*> cases[] = {
        { "product.create_product", R"({"name":"App"})" },
        { "product.create_product", R"({"name":"App","code":null})" },
        { "product.create_product", R"({"name":1,"code":""})" },
        { "product.create_product", "null" },
        { "product.update_product", R"(["p",null])" },
        { "product.update_product", R"({"id":"p"})" },
        { "product.delete_product", "5" },
    };
    for (auto [key, input] : cases) {
        auto out = mutation(key, input);
        ASSERT_FALSE(out) << key << " " << input;
        EXPECT_EQ(out.error(), RpcError::bad_request("error deserializing procedure arguments"));
    }
    auto list = query("product.list_products", R"({"limit":-1})");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), RpcError::bad_request("error deserializing procedure arguments"));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ProductProcedures, UpdateReadsFirstThenPatchesTheReturnedId)
{
    struct Case {
        char const* input;
        char const* attributes;
    };
    Case cases[] = {
        { R"(["asked",{"code":""}])", R"({"code":""})" },
        { R"(["asked",{"name":"N","platforms":["beos"],"permissions":["x"],"distribution_strategy":"Open"}])",
            R"({"name":"N","platforms":[],"distributionStrategy":"OPEN","permissions":["x"]})" },
        { R"(["asked",{"url":"u","metadata":{}}])", R"({"url":"u","metadata":{}})" },
        // Null clears the code, the address, the lists and the metadata.
        { R"(["asked",{"url":null,"code":null,"metadata":null}])", R"({"url":null,"code":null,"metadata":{}})" },
        // In the array form a null leaves the member as it is.
        { R"(["asked",["N",null,null,null,null,null,null]])", R"({"name":"N"})" },
        { R"(["asked",[null,"C",null,null,["Windows"],null,null]])", R"({"code":"C","platforms":["windows"]})" },
        { R"(["asked",{"platforms":null,"permissions":null}])", R"({"platforms":[],"permissions":[]})" },
        { R"(["asked",{"code":"APP"}])", R"({"code":"APP"})" },
    };
    for (auto const& c : cases) {
        size_t before = service.requests().size();
        service.answer(200, one(product_a));
        Json changed = Json::parse(product_a);
        changed["attributes"]["name"] = "Changed";
        service.answer(200, one(changed.dump()));
        auto out = mutation("product.update_product", c.input);
        ASSERT_TRUE(out) << out.error().message;
        EXPECT_EQ((*out)["name"], "Changed");
        auto all = service.requests();
        ASSERT_EQ(all.size(), before + 2);
        EXPECT_EQ(all[before].method, "GET");
        EXPECT_EQ(all[before].target, "/v1/products/asked");
        EXPECT_EQ(all[before + 1].method, "PATCH");
        EXPECT_EQ(all[before + 1].target, "/v1/products/prod-a");
        EXPECT_EQ(Json::parse(all[before + 1].body), (Json { { "data", { { "type", "products" }, { "attributes", Json::parse(c.attributes) } } } })) << c.input;
        expect_service_headers(all[before + 1], true);
    }
}

TEST_F(ProductProcedures, AFailedReadSendsNoChange)
{
    service.answer(404, not_found);
    auto update = mutation("product.update_product", R"(["gone",{"name":"N"}])");
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error().numeric_code(), 404);
    EXPECT_EQ(update.error().message.rfind("Failed to find product: ", 0), 0u);

    service.answer(404, not_found);
    auto remove = mutation("product.delete_product", R"("gone")");
    ASSERT_FALSE(remove);
    EXPECT_EQ(remove.error().numeric_code(), 404);
    EXPECT_EQ(remove.error().message.rfind("Failed to find product: ", 0), 0u);

    auto all = service.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].method, "GET");
    EXPECT_EQ(all[1].method, "GET");
}

TEST_F(ProductProcedures, DeleteAcceptsNoContentOrJsonNullOnly)
{
    struct Case {
        int status;
        char const* body;
        bool ok;
    };
    Case cases[] = {
        { 204, "", true },
        { 200, "null", true },
        { 200, " null\n", true },
        { 200, "", false },
        { 200, "{}", false },
    };
    for (auto const& c : cases) {
        size_t before = service.requests().size();
        service.answer(200, one(product_a));
        service.answer(c.status, c.body);
        auto out = mutation("product.delete_product", R"("asked")");
        auto all = service.requests();
        ASSERT_EQ(all.size(), before + 2);
        EXPECT_EQ(all[before + 1].method, "DELETE");
        EXPECT_EQ(all[before + 1].target, "/v1/products/prod-a");
        EXPECT_TRUE(all[before + 1].body.empty());
        expect_service_headers(all[before + 1], false);
        if (c.ok) {
            ASSERT_TRUE(out) << c.status << " " << c.body << " " << out.error().message;
            EXPECT_TRUE(out->is_null());
        } else {
            ASSERT_FALSE(out) << c.status << " " << c.body;
            EXPECT_EQ(out.error().numeric_code(), 500);
            EXPECT_EQ(out.error().message.rfind("Failed to delete product: ", 0), 0u);
        }
    }
}

TEST_F(ProductProcedures, UnusableIdsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        ProcedureKind kind;
        char const* key;
        char const* input;
        char const* context;
    };
    Case cases[] = {
        { ProcedureKind::Query, "product.get_product", R"("")", "Failed to fetch product: " },
        { ProcedureKind::Query, "product.get_product", R"("..")", "Failed to fetch product: " },
        { ProcedureKind::Mutation, "product.update_product", R"([".",{"name":"N"}])", "Failed to find product: " },
        { ProcedureKind::Mutation, "product.delete_product", R"("")", "Failed to find product: " },
    };
    for (auto const& c : cases) {
        auto out = call(c.kind, c.key, c.input);
        ASSERT_FALSE(out) << c.input;
        EXPECT_EQ(out.error().numeric_code(), 400) << c.input;
        EXPECT_EQ(out.error().message.rfind(c.context, 0), 0u) << out.error().message;
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ProductProcedures, AnAccountSwitchDuringAnUpdateCannotRedirectTheChange)
{
    quorvel_test::RecordStandIn other;
    service.on_request([&](quorvel_test::ProductRecordedRequest const&) {
        auto switched = client::ServiceClientConfig::defaults();
        switched.api_url = other.base_url();
        switched.token = "other-token";
        (void)client::set_client_config(switched);
    });
    service.answer(200, one(product_a));
    service.answer(200, one(product_a));
    auto out = mutation("product.update_product", R"(["asked",{"name":"N"}])");
    ASSERT_TRUE(out) << out.error().message;
    auto all = service.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].method, "PATCH");
    EXPECT_EQ(all[1].header("Authorization"), "Bearer tok-secret");
    EXPECT_TRUE(other.requests().empty());
}
