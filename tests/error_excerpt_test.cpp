// A failure quotes at most util::quote_limit characters of what the service wrote, code, detail
// and body together, and cuts a text only between two user-perceived characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "api/error.hpp"
#include "util/excerpt.hpp"
#include "util/utf8.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;

namespace {

std::string times(std::string const& piece, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

// Characters (code points) of well-formed UTF-8.
size_t characters(std::string_view text)
{
    size_t n = 0;
    for (size_t at = 0; at < text.size(); ++n)
        at += std::max<size_t>(1, util::utf8_sequence_length(text.substr(at)));
    return n;
}

size_t count(std::string const& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

std::string const e_acute = "e\xcc\x81";                                              // e + COMBINING ACUTE ACCENT
std::string const precomposed = "\xc3\xa9";                                            // é
std::string const family = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"; // man ZWJ woman ZWJ girl
std::string const germany = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";                      // regional indicators D E
std::string const france = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";                       // regional indicators F R
std::string const thumbs_medium = "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd";                // thumbs up + skin tone

struct CutCase {
    char const* label;
    std::string text;
    std::string expected;
};

std::ostream& operator<<(std::ostream& o, CutCase const& c) { return o << c.label; }

class Excerpt : public ::testing::TestWithParam<CutCase> { };

}

TEST_P(Excerpt, CutsOnlyBetweenGraphemesWithinTheLimit)
{
    auto const& c = GetParam();
    auto cut = util::excerpt(c.text, 400);
    EXPECT_EQ(cut, c.expected);
    EXPECT_LE(characters(cut.ends_with("...") && cut != c.text ? cut.substr(0, cut.size() - 3) : cut), 400u);
}

INSTANTIATE_TEST_SUITE_P(Texts, Excerpt,
    ::testing::Values(
        CutCase { "short_unchanged", "NOT_FOUND", "NOT_FOUND" },
        CutCase { "exactly_the_limit", std::string(400, 'a'), std::string(400, 'a') },
        CutCase { "one_over", std::string(401, 'a'), std::string(400, 'a') + "..." },
        CutCase { "two_byte_characters_count_once", times(precomposed, 401), times(precomposed, 400) + "..." },
        // The 400th character is a letter whose accent is the 401st: both go.
        CutCase { "accent_kept_with_its_letter", std::string(399, 'a') + e_acute + "z", std::string(399, 'a') + "..." },
        CutCase { "accented_letter_fits_whole", std::string(398, 'a') + e_acute + "z", std::string(398, 'a') + e_acute + "..." },
        CutCase { "zwj_sequence_whole_or_not_at_all", std::string(398, 'a') + family + "b", std::string(398, 'a') + "..." },
        CutCase { "zwj_sequence_fitting", std::string(395, 'a') + family + "b", std::string(395, 'a') + family + "..." },
        CutCase { "flags_stay_pairs", std::string(397, 'a') + germany + france, std::string(397, 'a') + germany + "..." },
        CutCase { "flag_pair_not_split", std::string(399, 'a') + germany + "b", std::string(399, 'a') + "..." },
        CutCase { "skin_tone_stays_with_its_emoji", std::string(399, 'a') + thumbs_medium + "b", std::string(399, 'a') + "..." },
        CutCase { "one_grapheme_longer_than_the_limit", "a" + times("\xcc\x81", 500), "..." },
        // A byte that begins no UTF-8 sequence is one character; a sequence is never split.
        CutCase { "ill_formed_bytes", std::string(399, 'a') + "\xff" + precomposed + "z", std::string(399, 'a') + "\xff" + "..." }),
    [](auto const& info) { return std::string(info.param.label); });

TEST(QuoteBudget, CodeDetailAndBodyShareOneLimit)
{
    // Letters that the console's own words around them never hold.
    std::string const code(300, 'X'), detail(300, 'Y'), body_detail(1000, 'Z');
    struct Case {
        char const* label;
        ServiceError error;
    };
    Case cases[] = {
        { "not_found", ServiceError::with_code(ServiceErrorKind::NotFound, code, detail) },
        { "token_invalid", ServiceError::with_code(ServiceErrorKind::TokenInvalid, code, detail) },
        { "api_detail_in_body", ServiceError::api(code, detail, { { "errors", { { { "detail", body_detail } } } } }) },
        { "api_body_described", ServiceError::api(code, detail, { { "errors", { { { "title", body_detail } } } } }) },
        { "api_long_code_alone", ServiceError::api(std::string(1000, 'X'), detail, nlohmann::json::object()) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto message = to_rpc_error(c.error, "Failed to fetch product").message;
        EXPECT_LE(count(message, 'X') + count(message, 'Y') + count(message, 'Z'), util::quote_limit) << message;
        EXPECT_NE(message.find(code), std::string::npos) << "the code comes first and whole";
        EXPECT_TRUE(message.starts_with("Failed to fetch product: ")) << message;
    }
    EXPECT_EQ(ServiceError::with_code(ServiceErrorKind::NotFound, code, detail).display(),
        "Resource not found " + code + ": " + std::string(100, 'Y') + "...");
}

TEST(QuoteBudget, TakesWholeTextsWhileTheyFit)
{
    util::QuoteBudget budget(10);
    EXPECT_EQ(budget.take("abcd"), "abcd");
    EXPECT_EQ(budget.left(), 6u);
    EXPECT_EQ(budget.take("ef" + e_acute + "ghij"), "ef" + e_acute + "gh...");
    EXPECT_EQ(budget.left(), 0u);
    EXPECT_EQ(budget.take("more"), "...");
    EXPECT_EQ(budget.take(""), "");
}
