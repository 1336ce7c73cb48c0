#include <gtest/gtest.h>

#include "api/handlers/policy/records.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers::policy;
using Json = nlohmann::json;

namespace {

using UpdateInput = std::tuple<std::string, UpdatePolicyRequestDto>;
using ListInput = std::optional<ListPoliciesRequestDto>;

template<class T>
bool reads(std::string const& text)
{
    T out {};
    return records::read(Json::parse(text), out);
}

struct Case {
    std::string json;
    bool ok;
};

std::string nulls(size_t n, char const* first = nullptr)
{
    std::string out = "[";
    for (size_t i = 0; i < n; ++i)
        out += (i ? "," : "") + std::string(i == 0 && first ? first : "null");
    return out + "]";
}

std::string create_array(size_t n)
{
    // name first, product_id last, everything between null.
    std::string out = R"(["N")";
    for (size_t i = 1; i + 1 < n; ++i)
        out += ",null";
    return out + R"(,"prod"])";
}

}

TEST(PolicyRecords, CreateInputFollowsTheReadingRules)
{
    Case cases[] = {
        { R"({"name":"N","product_id":"p"})", true },
        { R"({"name":"N"})", false },
        { R"({"name":"N","product_id":null})", false },
        { R"({"name":1,"product_id":"p"})", false },
        { R"({"Name":"N","product_id":"p"})", false },
        { R"({"name":"N","product_id":"p","duration":null})", true },
        { R"({"name":"N","product_id":"p","duration":"86400"})", false },
        { R"({"name":"N","product_id":"p","duration":2.0})", false },
        { R"({"name":"N","product_id":"p","duration":2147483647})", true },
        { R"({"name":"N","product_id":"p","duration":2147483648})", false },
        { R"({"name":"N","product_id":"p","duration":-1})", true },
        { R"({"name":"N","product_id":"p","strict":"true"})", false },
        { R"({"name":"N","product_id":"p","strict":1})", false },
        { R"({"name":"N","product_id":"p","strict":false})", true },
        { R"({"name":"N","product_id":"p","metadata":{}})", true },
        { R"({"name":"N","product_id":"p","metadata":[]})", false },
        { R"({"name":"N","product_id":"p","whatever":{"x":[1.5]}})", true },
        { create_array(35), true },
        { create_array(34), false },
        { create_array(36), false },
        { "null", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(reads<CreatePolicyRequestDto>(c.json), c.ok) << c.json;

    auto dto = records::read<CreatePolicyRequestDto>(Json::parse(R"({"name":"A","product_id":"p","strict":false,"name":"B","duration":-1})"));
    ASSERT_TRUE(dto);
    EXPECT_EQ(dto->name, "B");
    EXPECT_EQ(dto->strict, false);
    EXPECT_EQ(dto->duration, -1);
    EXPECT_FALSE(dto->floating);
}

TEST(PolicyRecords, UpdateInputIsAnIdAndARecordOf31Members)
{
    Case cases[] = {
        { R"(["p",{}])", true },
        { R"(["",{}])", true },
        { R"(["p",{"name":null}])", true },
        { R"(["p",{"encrypted":true,"use_pool":false,"max_licenses":3,"product_id":"x"}])", true },
        { R"(["p",{"encrypted":"not even a boolean"}])", true },
        { "[\"p\"," + nulls(31) + "]", true },
        { "[\"p\"," + nulls(30) + "]", false },
        { "[\"p\"," + nulls(32) + "]", false },
        { R"(["p"])", false },
        { "[]", false },
        { R"(["p",null])", false },
        { R"(["p","x"])", false },
        { R"([1,{}])", false },
        { R"([null,{}])", false },
        { R"(["p",{},{}])", false },
        { "null", false },
        { R"({"id":"p"})", false },
        { R"(["p",{"duration":"1"}])", false },
        { R"(["p",{"duration":2.0}])", false },
        { R"(["p",{"strict":1}])", false },
        { R"(["p",{"metadata":[]}])", false },
        { R"(["p",{"max_users":2147483648}])", false },
        { R"(["p",{"max_users":2147483647}])", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(reads<UpdateInput>(c.json), c.ok) << c.json;

    auto in = records::read<UpdateInput>(Json::parse(R"(["p",{"name":"N","max_machines":5,"overage_strategy":"ALLOW_2X_OVERAGE","expiration_strategy":"RestrictAccess","Name":"x"}])"));
    ASSERT_TRUE(in);
    auto const& [id, dto] = *in;
    EXPECT_EQ(id, "p");
    EXPECT_EQ(dto.name, records::Tri<std::string>::of("N"));
    EXPECT_EQ(dto.max_machines, records::Tri<std::int32_t>::of(5));
    EXPECT_EQ(dto.overage_strategy, records::Tri<std::string>::of("ALLOW_2X_OVERAGE"));
    EXPECT_EQ(dto.expiration_strategy, records::Tri<std::string>::of("RestrictAccess"));
    EXPECT_TRUE(dto.strict.is_absent());
    EXPECT_TRUE(dto.duration.is_absent());

    // A null number is kept apart from an absent one: it clears the limit.
    auto cleared = records::read<UpdateInput>(Json::parse(R"(["p",{"max_uses":null,"name":null}])"));
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(std::get<1>(*cleared).max_uses.is_null());
    EXPECT_TRUE(std::get<1>(*cleared).max_cores.is_absent());
    EXPECT_TRUE(std::get<1>(*cleared).name.is_null());
}

TEST(PolicyRecords, ListInputIsNullOrPagingAndAProduct)
{
    Case cases[] = {
        { "null", true },
        { "{}", true },
        { "[20,20,1,null]", true },
        { "[20,20,1]", false },
        { R"([20,20,1,"cursor",null])", true },
        { "[20,20,1,null,null,null]", false },
        { R"({"limit":-1})", false },
        { R"({"limit":4294967296})", false },
        { R"({"limit":4294967295})", true },
        { R"({"page_size":"20"})", false },
        { R"({"product_id":5})", false },
        { R"("x")", false },
        { "5", false },
        { "false", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(reads<ListInput>(c.json), c.ok) << c.json;
}

TEST(PolicyRecords, ResponseWritesAll38MembersAndWideDurations)
{
    PolicyResponse r;
    r.id = "i";
    r.duration = WideInteger { 2147483648 };
    r.protected_ = true;
    auto j = records::write(r);
    EXPECT_EQ(j.size(), 38u);
    EXPECT_EQ(j["duration"], 2147483648LL);
    EXPECT_TRUE(j["heartbeat_duration"].is_null());
    EXPECT_TRUE(j["metadata"].is_null());
    EXPECT_EQ(j["protected"], true);
    EXPECT_TRUE(j["product_id"].is_null());
}
