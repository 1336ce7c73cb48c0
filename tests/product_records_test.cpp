#include <gtest/gtest.h>

#include "api/handlers/product/records.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers::product;
using Json = nlohmann::json;

namespace {

using UpdateInput = std::tuple<std::string, UpdateProductRequestDto>;
using ListInput = std::optional<ListProductsRequestDto>;

template<class T>
bool reads(char const* text)
{
    T out {};
    return records::read(Json::parse(text), out);
}

struct Case {
    char const* json;
    bool ok;
};

}

TEST(ProductRecords, CreateInputFollowsTheReadingRules)
{
    Case cases[] = {
        { R"({"name":"App","code":""})", true },
        { R"({"name":"","code":"x","extra":[1,{}],"Name":5})", true },
        { R"({"name":"App"})", false },
        { R"({"name":"App","code":null})", false },
        { R"({"name":5,"code":"c"})", false },
        { R"({"name":"App","code":"c","platforms":"macos"})", false },
        { R"({"name":"App","code":"c","platforms":["macos",1]})", false },
        { R"({"name":"App","code":"c","platforms":["macos",null]})", false },
        { R"({"name":"App","code":"c","platforms":["macos","beos"]})", true },
        { R"({"name":"App","code":"c","permissions":[true]})", false },
        { R"({"name":"App","code":"c","distribution_strategy":null,"url":null,"platforms":null})", true },
        { R"({"name":"App","code":"c","metadata":{}})", true },
        { R"({"name":"App","code":"c","metadata":[]})", false },
        { R"({"name":"App","code":"c","metadata":"{}"})", false },
        { R"(["App","c",null,null,null,null,null])", true },
        { R"(["App","c",null,null,null,null])", false },
        { R"(["App","c",null,null,null,null,null,null])", false },
        { "null", false },
        { R"("App")", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(reads<CreateProductRequestDto>(c.json), c.ok) << c.json;
}

TEST(ProductRecords, CreateInputKeepsTextsAsSent)
{
    auto dto = records::read<CreateProductRequestDto>(Json::parse(
        R"({"name":"App","code":"","distribution_strategy":"whatever","platforms":["x","MACOS"],"metadata":{"n":[1,{"a":null}]},"name":"Later"})"));
    ASSERT_TRUE(dto);
    EXPECT_EQ(dto->name, "Later");
    EXPECT_EQ(dto->code, "");
    EXPECT_EQ(dto->distribution_strategy, "whatever");
    EXPECT_EQ(dto->platforms, (std::vector<std::string> { "x", "MACOS" }));
    EXPECT_FALSE(dto->url);
    EXPECT_EQ(dto->metadata->tree(), Json::parse(R"({"n":[1,{"a":null}]})"));
}

TEST(ProductRecords, UpdateInputIsAnIdAndARecord)
{
    Case cases[] = {
        { R"(["p1",{}])", true },
        { R"(["",{"name":"N"}])", true },
        { R"(["p1",[null,null,null,null,null,null,null]])", true },
        { R"(["p1"])", false },
        { R"(["p1",{},1])", false },
        { R"(["p1",null])", false },
        { R"([5,{}])", false },
        { R"({"id":"p1"})", false },
        { "null", false },
        { R"(["p1",{"code":5}])", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(reads<UpdateInput>(c.json), c.ok) << c.json;
}

TEST(ProductRecords, ListInputIsNullOrUnsigned32BitPaging)
{
    Case cases[] = {
        { "null", true },
        { "{}", true },
        { "[20,20,1]", true },
        { "[20,20]", false },
        { R"({"limit":-1})", false },
        { R"({"limit":4294967296})", false },
        { R"({"limit":4294967295})", true },
        { R"({"limit":20.5})", false },
        { R"({"limit":2.0})", false },
        { R"({"page_size":"20"})", false },
        { R"("20")", false },
        { "true", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(reads<ListInput>(c.json), c.ok) << c.json;
    auto paging = records::read<ListInput>(Json::parse("[20,20,1]"));
    ASSERT_TRUE(paging && *paging);
    EXPECT_EQ((*paging)->limit, 20u);
    EXPECT_EQ((*paging)->page_number, 1u);
    auto none = records::read<ListInput>(Json::parse("null"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(ProductRecords, ResponseAlwaysWritesAllTenMembers)
{
    ProductResponse r;
    r.id = "p";
    r.name = "n";
    r.created = "2024-01-01T00:00:00.123Z";
    r.updated = "2024-01-02T00:00:00+02:00";
    auto j = records::write(r);
    EXPECT_EQ(j, Json::parse(R"({"id":"p","name":"n","code":null,"distribution_strategy":null,"url":null,"platforms":null,
        "permissions":null,"metadata":null,"created":"2024-01-01T00:00:00.123Z","updated":"2024-01-02T00:00:00+02:00"})"));
}
