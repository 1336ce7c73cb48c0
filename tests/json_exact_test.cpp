// Exact trees: numbers kept as written inside nlohmann trees, read from the page's requests and
// written into the service's documents.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "records/record.hpp"
#include "records/text_writer.hpp"
#include "util/json_depth.hpp"
#include "util/json_exact.hpp"
#include "util/json_view.hpp"

using namespace quorvel_lib;
using nlohmann::json;
using util::exact_number_text;
using util::parse_exact;

namespace {

std::string written(json const& tree)
{
    std::string out;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
    // cannot be used in a function that returns a string.
    EXPECT_TRUE(util::append_exact_text(tree, out));
    return out;
}

}

TEST(JsonExact, CompactTextsComeBackByteForByte)
{
    // The object keys are in sorted order, because the tree sorts its members and would not give
    // another order back.
    char const* texts[] = {
        R"({"big":123456789012345678901234567890,"dec":0.1000000000000000055511151231257827,"note":"changed"})",
        R"([1E+2,1.10,-0,-0.0,1e400,-1e400,1e-400,5.0,2.5e-3])",
        R"([0,-7,9007199254740993,18446744073709551615,-9223372036854775808,18446744073709551616,-9223372036854775809])",
        R"({"a":{"b":[{"c":1.10}]},"s":"1.10","t":true,"u":null,"v":"\u0001\"\\"})",
        R"(1e400)",
        R"(-0)",
        R"("text")",
        R"({})",
    };
    for (std::string const text : texts) {
        auto tree = parse_exact(text);
        ASSERT_TRUE(tree) << text << ": " << tree.error();
        EXPECT_EQ(written(tree.value()), text);
        EXPECT_EQ(util::exact_text(tree.value()), text);
    }
}

TEST(JsonExact, OnlyNumbersTheTreeWouldChangeAreKeptAsText)
{
    struct Case {
        char const* token;
        bool kept; // as written text, not as the tree's own number
    };
    // 2^64 - 1 fits the tree's unsigned integer and stays a number; 2^64 does not and is kept as
    // text. -0 is kept because an integer has no negative zero, and 5.0 because of its written
    // form, though a double holds its value.
    Case const cases[] = {
        { "0", false }, { "-7", false }, { "18446744073709551615", false }, { "-9223372036854775808", false },
        { "-0", true }, { "1.5", true }, { "1E+2", true }, { "5.0", true }, { "18446744073709551616", true },
        { "1e400", true }, { "-123456789012345678901234567890", true },
    };
    for (auto const& c : cases) {
        auto tree = parse_exact(std::string("[") + c.token + "]");
        ASSERT_TRUE(tree) << c.token;
        auto const& number = tree.value()[0];
        EXPECT_EQ(exact_number_text(number).has_value(), c.kept) << c.token;
        EXPECT_EQ(number.is_number(), !c.kept) << c.token;
        if (c.kept)
            EXPECT_EQ(*exact_number_text(number), c.token);
    }
    // A plain string that looks like a number must not be taken for a kept one, or "1.5" would
    // lose its quotes when written.
    EXPECT_FALSE(exact_number_text(json("1.5")));
    // Integers of the same kinds as the tree's own parser gives.
    auto integers = parse_exact("[0,7,-7,18446744073709551615]").value();
    EXPECT_EQ(integers, json::parse("[0,7,-7,18446744073709551615]"));
    // Equality of nlohmann values treats 7 as the same whether signed or unsigned, so the stored
    // kind needs its own check.
    for (auto const& [i, kind] : { std::pair { 0, json::value_t::number_unsigned }, { 1, json::value_t::number_unsigned },
             { 2, json::value_t::number_integer }, { 3, json::value_t::number_unsigned } })
        EXPECT_EQ(integers[i].type(), kind) << i;
    EXPECT_FALSE(exact_number_text(json::binary({ '1' })));
}

TEST(JsonExact, ReadsWhatTheInPlaceReaderReads)
{
    size_t const limit = util::json_depth_limit;
    std::string const texts[] = {
        std::string(limit, '[') + std::string(limit, ']'),
        std::string(limit + 1, '[') + std::string(limit + 1, ']'),
        "", "[1,]", "\"\xff\"", "{\"a\":1} x", "[1e400e5]", "[0123]", "[1.e999]", "[\"\\ud800\"]", "{\"a\":1,\"a\":1.10}",
    };
    // Asks only that both readers agree on each text, either way. The first two texts sit on the
    // depth limit and one level past it.
    for (auto const& text : texts)
        EXPECT_EQ(bool(parse_exact(text)), bool(util::JsonDocument::parse(text))) << text.substr(0, 40);
    // The last of a repeated member wins.
    EXPECT_EQ(written(parse_exact(R"({"a":1,"a":1.10})").value()), R"({"a":1.10})");
}

TEST(JsonExact, StringsThatAreNotUtf8AreRefusedOrReplaced)
{
    // A 0xFF byte is never valid in UTF-8. append_exact_text reports it by returning false, while
    // exact_text still gives a text, with U+FFFD, the bytes EF BF BD, in its place.
    json tree = { { "s", "\xff" }, { "n", util::exact_number("1.10") } };
    std::string out;
    EXPECT_FALSE(util::append_exact_text(tree, out));
    EXPECT_EQ(util::exact_text(tree), "{\"n\":1.10,\"s\":\"\xEF\xBF\xBD\"}");
}

TEST(JsonExact, TypedReadersTakeKeptNumbersOnlyWhereTheirTypeHoldsThem)
{
    auto tree = parse_exact(R"({"dec":1.10,"inf":1e400,"nz":-0,"long":123456789012345678901234567890,"small":7})").value();
    // Starts at -1 so that a read that claimed success without storing anything would show up in
    // the check for 0 below.
    std::int32_t count = -1;
    EXPECT_FALSE(records::read(tree["dec"], count));
    EXPECT_FALSE(records::read(tree["inf"], count));
    EXPECT_FALSE(records::read(tree["long"], count));
    std::int64_t wide = -1;
    EXPECT_FALSE(records::read(tree["long"], wide));
    ASSERT_TRUE(records::read(tree["nz"], count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(records::read(tree["small"], count));
    EXPECT_EQ(count, 7);

    double number = 0;
    ASSERT_TRUE(records::read(tree["dec"], number));
    EXPECT_EQ(number, 1.1);
    // A double takes the 30-digit integer with rounding, though it failed as a 64-bit integer
    // above. 1e400 has no finite double and is refused here, unlike in JsonView::number(), which
    // stops at the largest double.
    ASSERT_TRUE(records::read(tree["long"], number));
    EXPECT_DOUBLE_EQ(number, 1.2345678901234568e29);
    EXPECT_FALSE(records::read(tree["inf"], number)) << "no double holds it";

    // Free values keep them, in answers too.
    json any;
    // Reading into a json value or a JsonObject keeps the written numbers, since neither has to
    // fit a numeric type. The expected text has its keys sorted, with "long" before "nz".
    ASSERT_TRUE(records::read(tree, any));
    std::string answer;
    ASSERT_TRUE(records::write_text(any, answer));
    EXPECT_EQ(answer, R"({"dec":1.10,"inf":1e400,"long":123456789012345678901234567890,"nz":-0,"small":7})");
    records::JsonObject object;
    ASSERT_TRUE(records::read(tree, object));
    EXPECT_EQ(object.text(), answer);
}
