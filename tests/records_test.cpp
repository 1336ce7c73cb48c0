#include <gtest/gtest.h>

#include "records/record.hpp"

using namespace quorvel_lib::records;

namespace {

struct Limits {
    std::string name;
    std::int32_t count = 0;
    std::uint32_t limit = 0;
    std::optional<bool> flag;
    std::vector<std::string> tags;
    Tri<std::int32_t> cap;
    std::optional<JsonObject> metadata;
};

struct Outer {
    std::string id;
    std::optional<Limits> inner;
};

// A record that gained a member between two of its old ones.
struct Grown {
    std::optional<std::int32_t> first;
    std::optional<std::string> added;
    std::optional<std::string> last;
};

}

template<>
struct quorvel_lib::records::Describe<Grown> {
    static constexpr std::string_view name = "Grown";
    static constexpr auto members = std::make_tuple(member("first", &Grown::first), added_member("added", &Grown::added), member("last", &Grown::last));
};

QUORVEL_RECORD(Limits, name, count, limit, flag, tags, cap, metadata);
QUORVEL_RECORD(Outer, id, inner);

struct ReadCase {
    char const* label;
    char const* json;
    bool ok;
};

inline std::ostream& operator<<(std::ostream& o, ReadCase const& c) { return o << c.label; }


class RecordReading : public ::testing::TestWithParam<ReadCase> { };

TEST_P(RecordReading, AcceptsOnlyWhatTheRulesAllow)
{
    auto const& c = GetParam();
    auto parsed = Json::parse(c.json);
    EXPECT_EQ(read<Limits>(parsed).has_value(), c.ok) << c.json;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordReading,
    ::testing::Values(
        ReadCase { "minimal", R"({"name":"a","count":1,"limit":2,"tags":[]})", true },
        ReadCase { "unknown_members_ignored", R"({"name":"a","count":1,"limit":2,"tags":[],"zzz":{"bad":1.5}})", true },
        ReadCase { "required_missing", R"({"count":1,"limit":2,"tags":[]})", false },
        ReadCase { "required_null", R"({"name":null,"count":1,"limit":2,"tags":[]})", false },
        ReadCase { "names_case_sensitive", R"({"Name":"a","count":1,"limit":2,"tags":[]})", false },
        ReadCase { "text_from_number", R"({"name":5,"count":1,"limit":2,"tags":[]})", false },
        ReadCase { "float_for_int", R"({"name":"a","count":5.0,"limit":2,"tags":[]})", false },
        ReadCase { "exponent_for_int", R"({"name":"a","count":5e0,"limit":2,"tags":[]})", false },
        ReadCase { "i32_min", R"({"name":"a","count":-2147483648,"limit":2,"tags":[]})", true },
        ReadCase { "i32_below_min", R"({"name":"a","count":-2147483649,"limit":2,"tags":[]})", false },
        ReadCase { "i32_above_max", R"({"name":"a","count":2147483648,"limit":2,"tags":[]})", false },
        ReadCase { "u32_max", R"({"name":"a","count":1,"limit":4294967295,"tags":[]})", true },
        ReadCase { "u32_above_max", R"({"name":"a","count":1,"limit":4294967296,"tags":[]})", false },
        ReadCase { "u32_negative", R"({"name":"a","count":1,"limit":-1,"tags":[]})", false },
        ReadCase { "bool_from_number", R"({"name":"a","count":1,"limit":2,"flag":1,"tags":[]})", false },
        ReadCase { "optional_null", R"({"name":"a","count":1,"limit":2,"flag":null,"tags":[]})", true },
        ReadCase { "text_list_with_number", R"({"name":"a","count":1,"limit":2,"tags":["x",1]})", false },
        ReadCase { "metadata_array", R"({"name":"a","count":1,"limit":2,"tags":[],"metadata":[1]})", false },
        ReadCase { "array_form", R"(["a",1,2,null,[],null,null])", true },
        ReadCase { "array_form_short", R"(["a",1,2,null,[],null])", false },
        ReadCase { "array_form_long", R"(["a",1,2,null,[],null,null,null])", false },
        ReadCase { "array_form_required_null", R"([null,1,2,null,[],null,null])", false },
        ReadCase { "null_record", "null", false },
        ReadCase { "text_record", R"("a")", false },
        ReadCase { "number_record", "5", false }),
    [](auto const& info) { return std::string(info.param.label); });

TEST(RecordReading, LastDuplicateWinsAndValuesAreUntouched)
{
    auto r = read<Limits>(Json::parse(R"({"name":"first","name":"  Second ","count":0,"limit":0,"tags":[""]})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "  Second ");
    EXPECT_EQ(r->tags, std::vector<std::string> { "" });
}

TEST(RecordReading, TriStateKeepsAbsentNullAndValueApart)
{
    auto base = Json::parse(R"({"name":"a","count":1,"limit":2,"tags":[]})");
    EXPECT_TRUE(read<Limits>(base)->cap.is_absent());
    base["cap"] = nullptr;
    EXPECT_TRUE(read<Limits>(base)->cap.is_null());
    base["cap"] = 7;
    EXPECT_EQ(read<Limits>(base)->cap, Tri<std::int32_t>::of(7));

    // The array form has no way to leave a member out: its null leaves it, as absence does.
    auto array = Json::parse(R"(["a",1,2,null,[],null,null])");
    EXPECT_TRUE(read<Limits>(array)->cap.is_absent());
    array[5] = 7;
    EXPECT_EQ(read<Limits>(array)->cap, Tri<std::int32_t>::of(7));
}

TEST(RecordReading, MetadataIsKeptUnchanged)
{
    auto meta = Json::parse(R"({"a":1.5,"b":[null,{"c":"d"}],"e":true})");
    auto j = Json::parse(R"({"name":"a","count":1,"limit":2,"tags":[]})");
    j["metadata"] = meta;
    EXPECT_EQ(read<Limits>(j)->metadata->tree(), meta);
}

TEST(RecordReading, FailurePathNamesTheMember)
{
    ReadError err;
    Outer out;
    EXPECT_FALSE(read(Json::parse(R"({"id":"x","inner":{"name":"a","count":"1","limit":2,"tags":[]}})"), out, &err));
    EXPECT_EQ(err.path, (std::vector<std::string> { "inner", "count" }));
}

TEST(RecordReading, UpdatePairNeedsExactlyTwoElements)
{
    using Pair = std::tuple<std::string, Limits>;
    auto rec = R"({"name":"a","count":1,"limit":2,"tags":[]})";
    EXPECT_TRUE(read<Pair>(Json::parse(std::string(R"(["id",)") + rec + "]")));
    EXPECT_FALSE(read<Pair>(Json::parse(rec)));
    EXPECT_FALSE(read<Pair>(Json::parse(R"(["id",null])")));
    EXPECT_FALSE(read<Pair>(Json::parse(R"(["id"])")));
    EXPECT_FALSE(read<Pair>(Json::parse(std::string(R"([5,)") + rec + "]")));
}

TEST(RecordReading, ArrayWithoutAnAddedMemberKeepsTheOldPositions)
{
    auto old_form = read<Grown>(Json::parse(R"([1,"z"])"));
    ASSERT_TRUE(old_form);
    EXPECT_EQ(old_form->first, 1);
    EXPECT_EQ(old_form->added, std::nullopt);
    EXPECT_EQ(old_form->last, "z");

    auto whole = read<Grown>(Json::parse(R"([1,"a","z"])"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->added, "a");
    EXPECT_EQ(whole->last, "z");

    EXPECT_FALSE(read<Grown>(Json::parse(R"([1])")));
    EXPECT_FALSE(read<Grown>(Json::parse(R"([1,"a","z",null])")));
    EXPECT_FALSE(read<Grown>(Json::parse(R"([1,5])"))) << "the old positions keep their types";
    EXPECT_TRUE(read<Grown>(Json::parse(R"({"added":"a"})")));

    TypeRegistry r;
    typescript<Grown>(r);
    EXPECT_EQ(r.render(), "export type Grown = { first: number | null; added: string | null; last: string | null }\n\n");
}

TEST(RecordWriting, EveryMemberIsWrittenWithNullForNone)
{
    Limits l;
    l.name = "n";
    auto j = write(l);
    EXPECT_EQ(j.dump(), R"({"cap":null,"count":0,"flag":null,"limit":0,"metadata":null,"name":"n","tags":[]})");
}

// A tri-state member may be left out (leave as is) or be null (clear): it is optional.
TEST(RecordTypes, DescribeMembersInDeclarationOrderWithNullables)
{
    TypeRegistry r;
    EXPECT_EQ(typescript<Outer>(r), "Outer");
    EXPECT_EQ(r.render(),
        "export type Outer = { id: string; inner: Limits | null }\n\n"
        "export type Limits = { name: string; count: number; limit: number; flag: boolean | null; tags: string[]; cap?: number | null; metadata: { [key in string]: JsonValue } | null }\n\n");
}
