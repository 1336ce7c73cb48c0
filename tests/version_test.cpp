/*
 * Checks version parsing and ordering through a table of pairs and a list of texts that must not
 * parse. Both sides of a pair have to parse before they are compared, and only the sign of the
 * comparison counts, in both argument orders.
 */
#include <gtest/gtest.h>

#include "updater/version.hpp"

using namespace quorvel_lib::updater;

TEST(Version, OrdersBySemanticPrecedence)
{
    struct Case {
        char const* a;
        char const* b;
        int expected;
    };
    // Numeric parts compare as numbers, not as text, so 0.10.0 beats 0.9.9 and beta.2 comes before
    // beta.11.
    Case const cases[] = {
        { "0.2.4", "0.2.4", 0 },
        { "v0.2.4", "0.2.4", 0 },
        { "0.2.4+build.7", "0.2.4", 0 },
        { "0.2.5", "0.2.4", 1 },
        { "0.10.0", "0.9.9", 1 },
        { "1.0.0", "0.99.99", 1 },
        { "0.2.3", "0.2.4", -1 },
        { "0.2.4-beta.1", "0.2.4", -1 },
        { "0.2.5-beta.1", "0.2.4", 1 },
        { "1.0.0-alpha", "1.0.0-alpha.1", -1 },
        { "1.0.0-alpha.1", "1.0.0-alpha.beta", -1 },
        { "1.0.0-beta.2", "1.0.0-beta.11", -1 },
        { "1.0.0-rc.1", "1.0.0-beta.11", 1 },
        { "18446744073709551615.0.0", "1.0.0", 1 },
    };
    for (auto const& c : cases) {
        auto a = parse_version(c.a), b = parse_version(c.b);
        ASSERT_TRUE(a.ok() && b.ok()) << c.a << " / " << c.b;
        int got = compare_versions(*a, *b);
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(-((got > 0) - (got < 0)), ((compare_versions(*b, *a) > 0) - (compare_versions(*b, *a) < 0))) << "symmetry " << c.a;
    }
}

TEST(Version, RefusesWhatIsNotAVersion)
{
    // The last text starts with 2^64, one above the major number that the ordering table accepts.
    for (auto text : { "", "v", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-beta..1", "1.2.3-01", "1.2.3+", " 1.2.3", "1.2.3 ", "-1.2.3", "18446744073709551616.0.0" })
        EXPECT_FALSE(parse_version(text).ok()) << '"' << text << '"';
}
