/*
 * Checks the limit on how deeply JSON may nest. The first test covers the counter itself,
 * json_depth_within, with small limits; the second holds the in-place reader to the same bound;
 * the last sends a text 100000 levels deep through request decoding, the settings envelope, the
 * update manifest and crash reports, and expects each to return a failure. The bound is read from
 * util::json_depth_limit, so the tests follow it if it changes.
 */
#include <gtest/gtest.h>

#include "api/rpc_transport.hpp"
#include "crash/client.hpp"
#include "crash/envelope.hpp"
#include "store/envelope.hpp"
#include "updater/manifest.hpp"
#include "util/json_depth.hpp"
#include "util/json_view.hpp"

using namespace quorvel_lib;

namespace {

// nested(3) gives "[[[]]]", three levels with nothing inside.
std::string nested(size_t depth, char open = '[', char close = ']') { return std::string(depth, open) + std::string(depth, close); }

}

TEST(JsonDepth, CountsArraysAndObjectsButNotBracketsInStrings)
{
    struct Case {
        std::string text;
        size_t limit;
        bool within;
    };
    // In {"a":{"b":[1]}} two objects and one array are open at the 1, so the depth is 3 and a
    // limit of 2 fails. Four arrays side by side in one outer array still make only 2.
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

// The in-place reader of service answers and the tree reader of everything else take exactly
// the same texts: what the console accepts from the service it can also pass on.
TEST(JsonDepth, TheServiceReaderHasTheSameBound)
{
    for (size_t depth : { util::json_depth_limit - 1, util::json_depth_limit, util::json_depth_limit + 1 }) {
        // Tries the deepest array both empty and holding a number, since a scalar adds no level.
        for (auto const& text : { nested(depth), std::string(depth, '[') + "1" + std::string(depth, ']') })
            EXPECT_EQ(bool(util::JsonDocument::parse(text)), util::json_depth_within(text)) << depth << " " << text.substr(depth - 1, 3);
        std::string objects;
        for (size_t i = 0; i < depth; ++i)
            objects += R"({"k":)";
        objects += "1" + std::string(depth, '}');
        EXPECT_EQ(bool(util::JsonDocument::parse(objects)), util::json_depth_within(objects)) << depth;
        // Fixes the bound itself: the comparison above would also hold if both sides were wrong in
        // the same way.
        EXPECT_EQ(util::json_depth_within(objects), depth <= util::json_depth_limit);
    }
}

TEST(JsonDepth, DeepTextIsUnreadableWhereverItEnters)
{
    auto deep = nested(100000);
    EXPECT_TRUE(util::parse_json_bounded(deep).is_discarded());
    EXPECT_FALSE(util::parse_json_bounded(nested(util::json_depth_limit)).is_discarded());
    // Too deep and malformed look the same to the caller: both give a discarded value, without an
    // exception.
    EXPECT_TRUE(util::parse_json_bounded("not json").is_discarded());

    EXPECT_FALSE(api::rpc_transport::decode_request(R"({"jsonrpc":"2.0","id":1,"method":"query","params":{"path":"p","input":)" + deep + "}}"));
    auto envelope = store::read_envelope(R"({"nonce":"AAAA","ciphertext":)" + deep + "}");
    ASSERT_FALSE(envelope);
    EXPECT_EQ(envelope.error().message(), "Invalid settings envelope: nested too deeply");
    EXPECT_FALSE(updater::parse_manifest(R"({"version":"1.0.0","platforms":)" + nested(100000) + "}", "linux-x86_64"));

    // A page's crash report, with crash reporting on (the address is never reached: the report
    // is refused before anything is sent).
    EXPECT_FALSE(crash::parse_envelope(R"({"a":)" + deep + "}\n" + R"({"type":"event"})" + "\n{}\n"));
    EXPECT_FALSE(crash::parse_envelope("{}\n" + std::string(R"({"type":"event","x":)") + deep + "}\n{}\n"));
    crash::Client reporting(crash::parse_dsn("http://abc@127.0.0.1:9/9").value(), "quorvel@0.2.4");
    ASSERT_TRUE(reporting.enabled());
    // Here the depth is in the event's payload, the third line; the two parses above have it in
    // the envelope header and in the item header.
    auto captured = reporting.capture_envelope("{}\n" + std::string(R"({"type":"event"})") + "\n" + R"({"extra":)" + deep + "}\n");
    ASSERT_FALSE(captured);
    EXPECT_EQ(captured.error().message(), "An envelope event is not a JSON object");
    reporting.close();
}
