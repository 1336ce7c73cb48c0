#include <gtest/gtest.h>

#include "client/text.hpp"
#include "util/utf8.hpp"

using namespace quorvel_lib;

namespace {

std::string const fffd = "\xEF\xBF\xBD";

struct LossyCase {
    char const* name;
    std::string body;
    std::string text;
};

} // namespace

// Every edge of well-formed UTF-8 (RFC 3629), and how a body that breaks it reads as text.
TEST(AnswerText, InvalidSequencesBecomeOneReplacementEach)
{
    LossyCase const cases[] = {
        { "ascii and multibyte kept", "a é 中 😀", "a é 中 😀" },
        { "largest code point kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF" },
        { "last before the surrogates kept", "\xED\x9F\xBF", "\xED\x9F\xBF" },
        { "lone continuation byte", "a\x80z", "a" + fffd + "z" },
        { "overlong two-byte form", "\xC0\xAF", fffd + fffd },
        { "overlong three-byte form", "\xE0\x80\xAF", fffd + fffd + fffd },
        { "surrogate", "\xED\xA0\x80", fffd + fffd + fffd },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "truncated sequence at the end", "ok \xE4\xB8", "ok " + fffd },
        { "truncated sequence before ASCII", "\xF0\x9F\x98z", fffd + "z" },
        { "byte never used", "\xFF", fffd },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(client::utf8_lossy(c.body), c.text) << c.name;
        std::string_view rest = c.body;
        bool valid = true;
        while (!rest.empty() && valid) {
            auto n = util::utf8_sequence_length(rest);
            valid = n != 0;
            rest.remove_prefix(n);
        }
        EXPECT_EQ(valid, c.body == c.text) << c.name;
    }
    EXPECT_EQ(util::utf8_sequence_length(""), 0u);
}
