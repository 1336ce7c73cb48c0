#include <gtest/gtest.h>

#include "api/rpc_transport.hpp"
#include "store/envelope.hpp"
#include "updater/manifest.hpp"
#include "util/json_depth.hpp"

using namespace quorvel_lib;

namespace {

std::string nested(size_t depth, char open = '[', char close = ']') { return std::string(depth, open) + std::string(depth, close); }

}

TEST(JsonDepth, CountsArraysAndObjectsButNotBracketsInStrings)
{
    struct Case {
        std::string text;
        size_t limit;
        bool within;
    };
    Case cases[] = {
        { "", 0, true },
        { "1", 0, true },
        { "[]", 0, false },
        { "[]", 1, true },
        { nested(3), 3, true },
        { nested(4), 3, false },
        { R"({"a":{"b":[1]}})", 3, true },
        { R"({"a":{"b":[1]}})", 2, false },
        { R"(["[[[[", "{{{{"])", 1, true },
        { R"(["\"[[[[", "\\", "[["])", 1, true },
        { R"([[1],[2],[3],[4]])", 2, true },
        // Unbalanced text is left to the parser.
        { "]]]][", 1, true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(util::json_depth_within(c.text, c.limit), c.within) << c.text << " at " << c.limit;
}

TEST(JsonDepth, DeepTextIsUnreadableWhereverItEnters)
{
    auto deep = nested(100000);
    EXPECT_TRUE(util::parse_json_bounded(deep).is_discarded());
    EXPECT_FALSE(util::parse_json_bounded(nested(util::json_depth_limit)).is_discarded());
    EXPECT_TRUE(util::parse_json_bounded("not json").is_discarded());

    EXPECT_FALSE(api::rpc_transport::decode_request(R"({"jsonrpc":"2.0","id":1,"method":"query","params":{"path":"p","input":)" + deep + "}}"));
    auto envelope = store::read_envelope(R"({"nonce":"AAAA","ciphertext":)" + deep + "}");
    ASSERT_FALSE(envelope);
    EXPECT_EQ(envelope.error().message(), "Invalid settings envelope: nested too deeply");
    EXPECT_FALSE(updater::parse_manifest(R"({"version":"1.0.0","platforms":)" + nested(100000) + "}", "linux-x86_64"));
}
