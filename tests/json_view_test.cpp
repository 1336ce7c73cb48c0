#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/json_depth.hpp"
#include "util/json_view.hpp"

using quorvel_lib::util::JsonDocument;
using quorvel_lib::util::JsonView;

namespace {

std::string nested(size_t depth, std::string inner = "") { return std::string(depth, '[') + inner + std::string(depth, ']'); }

}

TEST(JsonDocument, AcceptsExactlyWhatTheNestingBoundAccepts)
{
    struct Case {
        std::string text;
        bool readable;
    };
    size_t limit = quorvel_lib::util::json_depth_limit;
    Case cases[] = {
        { nested(limit), true },
        { nested(limit, "1"), true },
        { nested(limit + 1, "1"), false },
        { nested(limit + 2), false },
        { "{\"a\":" + nested(limit - 1, "\"x\"") + "}", true },
        { "{\"a\":" + nested(limit, "\"x\"") + "}", false },
        { nested(100000), false },
        { "", false },
        { "[1,]", false },
        { "\"\xff\"", false },
        { "{\"a\":1} x", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(bool(JsonDocument::parse(c.text)), c.readable) << c.text.substr(0, 40);
        // Whatever the tree readers' bound lets through, the in-place reader reads too.
        if (c.text.size() > 100 && quorvel_lib::util::json_depth_within(c.text))
            EXPECT_TRUE(JsonDocument::parse(c.text)) << c.text.substr(0, 40);
    }
}

TEST(JsonDocument, ReadsEachKindInPlace)
{
    auto doc = JsonDocument::parse(R"({"s":"caf\u00e9 \"q\"","i":-5,"u":18446744073709551615,"f":2.5,"t":true,"n":null,"a":[1,"x"],"o":{}})");
    ASSERT_TRUE(doc);
    JsonView root = doc.value().root();
    ASSERT_TRUE(root.is_object());
    EXPECT_EQ(root.size(), 8u);
    JsonView v;
    ASSERT_TRUE(root.find("s", v));
    EXPECT_EQ(v.string(), "café \"q\"");
    ASSERT_TRUE(root.find("i", v));
    EXPECT_EQ(v.kind(), JsonView::Kind::Integer);
    EXPECT_EQ(v.integer(), -5);
    ASSERT_TRUE(root.find("u", v));
    EXPECT_EQ(v.kind(), JsonView::Kind::Unsigned);
    EXPECT_EQ(v.unsigned_integer(), 18446744073709551615u);
    ASSERT_TRUE(root.find("f", v));
    EXPECT_FALSE(v.is_integer());
    EXPECT_EQ(v.number(), 2.5);
    ASSERT_TRUE(root.find("t", v));
    EXPECT_TRUE(v.boolean());
    ASSERT_TRUE(root.find("n", v));
    EXPECT_TRUE(v.is_null());
    EXPECT_FALSE(root.find("missing", v));

    ASSERT_TRUE(root.find("a", v));
    std::vector<std::string> seen;
    v.each_element([&](JsonView const& item) {
        seen.push_back(item.text());
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::string> { "1", "\"x\"" }));
}

TEST(JsonDocument, ARepeatedMemberReadsAsItsLastValue)
{
    auto doc = JsonDocument::parse(R"({"id":"first","id":"last"})");
    ASSERT_TRUE(doc);
    JsonView id;
    ASSERT_TRUE(doc.value().root().find("id", id));
    EXPECT_EQ(id.string(), "last");
}

TEST(JsonDocument, KeepsValuesAsCompactTextInTheirOrder)
{
    auto doc = JsonDocument::parse("{ \"z\" : [ 1 , { \"b\" : null , \"a\" : \"\\u0001\\n\" } ] , \"a\" : 1.0 }");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc.value().root().text(), R"({"z":[1,{"b":null,"a":"\u0001\n"}],"a":1.0})");
    EXPECT_EQ(doc.value().root().tree(), nlohmann::json::parse(R"({"z":[1,{"b":null,"a":"\u0001\n"}],"a":1.0})"));
}

TEST(JsonDocument, AnIntegerBeyondSixtyFourBitsIsReadAsTheTreeReaderReadsIt)
{
    // Such a number may sit in a record's metadata; the whole answer must not fail for it.
    auto doc = JsonDocument::parse(R"({"big":123456789012345678901234567890,"n":-99999999999999999999})");
    ASSERT_TRUE(doc) << doc.error();
    JsonView big;
    ASSERT_TRUE(doc.value().root().find("big", big));
    EXPECT_EQ(big.kind(), JsonView::Kind::Float);
    EXPECT_DOUBLE_EQ(big.number(), 1.2345678901234568e29);
    // So may a number no double holds: it reads as the largest double and is written back as
    // the service wrote it.
    auto beyond = JsonDocument::parse(R"({"a":1e999})");
    ASSERT_TRUE(beyond) << beyond.error();
    EXPECT_EQ(beyond.value().root().text(), R"({"a":1e999})");
}

TEST(JsonDocument, OutlivesTheTextItWasParsedFrom)
{
    JsonDocument kept;
    {
        std::string text = R"({"name":"kept"})";
        kept = JsonDocument::parse(text).value();
        text.assign(text.size(), 'x');
    }
    // Another parse on the same thread must not disturb the first document.
    auto other = JsonDocument::parse(R"({"name":"other"})");
    JsonView name;
    ASSERT_TRUE(kept.root().find("name", name));
    EXPECT_EQ(name.string(), "kept");
}
