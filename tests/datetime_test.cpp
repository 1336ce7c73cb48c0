#include <gtest/gtest.h>

#include "api/utils.hpp"
#include "records/datetime.hpp"

using namespace quorvel_lib;
using records::DateTime;

struct ParseCase {
    char const* text;
    std::optional<std::string> utc; // formatted back, or nullopt when it must not parse
};

inline std::ostream& operator<<(std::ostream& o, ParseCase const& c) { return o << c.text; }


class Rfc3339Parsing : public ::testing::TestWithParam<ParseCase> { };

TEST_P(Rfc3339Parsing, GivesTheSameInstantInUtc)
{
    auto const& c = GetParam();
    auto parsed = records::parse_rfc3339(c.text);
    ASSERT_EQ(parsed.has_value(), c.utc.has_value()) << c.text;
    if (parsed)
        EXPECT_EQ(records::format_rfc3339(*parsed), *c.utc) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Rfc3339Parsing,
    ::testing::Values(
        ParseCase { "2025-12-31T23:59:59Z", "2025-12-31T23:59:59+00:00" },
        ParseCase { "2025-12-31T23:59:59+02:00", "2025-12-31T21:59:59+00:00" },
        ParseCase { "2025-01-01T01:30:00-05:30", "2025-01-01T07:00:00+00:00" },
        ParseCase { "2025-01-01t00:00:00z", "2025-01-01T00:00:00+00:00" },
        ParseCase { "2024-02-29T12:00:00Z", "2024-02-29T12:00:00+00:00" },
        ParseCase { "1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.500+00:00" },
        ParseCase { "2025-06-01T00:00:00.120000Z", "2025-06-01T00:00:00.120+00:00" },
        ParseCase { "2025-06-01T00:00:00.000001Z", "2025-06-01T00:00:00.000001+00:00" },
        ParseCase { "2025-06-01T00:00:00.123456789Z", "2025-06-01T00:00:00.123456789+00:00" },
        ParseCase { "2025-06-01T00:00:00.0000000001Z", "2025-06-01T00:00:00+00:00" },
        ParseCase { "2025-06-01T00:00:00.000Z", "2025-06-01T00:00:00+00:00" },
        ParseCase { "2023-02-29T00:00:00Z", std::nullopt },
        ParseCase { "2025-13-01T00:00:00Z", std::nullopt },
        ParseCase { "2025-04-31T00:00:00Z", std::nullopt },
        ParseCase { "2025-01-01T24:00:00Z", std::nullopt },
        ParseCase { "2025-01-01T00:00:00", std::nullopt },
        ParseCase { "2025-01-01", std::nullopt },
        ParseCase { "2025-01-01T00:00:00.Z", std::nullopt },
        ParseCase { "2025-01-01T00:00:00+0200", std::nullopt },
        ParseCase { "2025-01-01T00:00:00Z ", std::nullopt },
        ParseCase { "", std::nullopt },
        ParseCase { "0000-01-01T00:00:00Z", "0000-01-01T00:00:00+00:00" },
        ParseCase { "0000-01-01T00:30:00-01:00", "0000-01-01T01:30:00+00:00" },
        ParseCase { "9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999+00:00" },
        ParseCase { "9999-12-31T23:30:00+01:00", "9999-12-31T22:30:00+00:00" },
        // Offsets that carry the instant out of the four-digit years.
        ParseCase { "0000-01-01T00:30:00+01:00", std::nullopt },
        ParseCase { "0000-01-01T00:00:00+00:01", std::nullopt },
        ParseCase { "9999-12-31T23:30:00-01:00", std::nullopt },
        ParseCase { "9999-12-31T23:59:59-00:01", std::nullopt }));

TEST(Rfc3339Formatting, FractionWidthIsTheShortestExactOne)
{
    EXPECT_EQ(records::format_rfc3339({ 0, 0 }), "1970-01-01T00:00:00+00:00");
    EXPECT_EQ(records::format_rfc3339({ 0, 1'000'000 }), "1970-01-01T00:00:00.001+00:00");
    EXPECT_EQ(records::format_rfc3339({ 0, 1'001'000 }), "1970-01-01T00:00:00.001001+00:00");
    EXPECT_EQ(records::format_rfc3339({ 0, 1 }), "1970-01-01T00:00:00.000000001+00:00");
    EXPECT_EQ(records::format_rfc3339({ -1, 0 }), "1969-12-31T23:59:59+00:00");
    EXPECT_EQ(records::format_rfc3339({ 253402300799, 0 }), "9999-12-31T23:59:59+00:00");
    EXPECT_EQ(records::format_rfc3339({ 1740787200, 999'999'999 }), "2025-03-01T00:00:00.999999999+00:00");
    EXPECT_EQ(records::format_rfc3339({ 951782400, 500'000'000 }), "2000-02-29T00:00:00.500+00:00");
}

// Instants that parsing never gives but a record can still hold keep a readable spelling.
TEST(Rfc3339Formatting, YearsBeyondFourDigitsKeepTheirSignAndDigits)
{
    EXPECT_EQ(records::format_rfc3339({ -62167219200, 0 }), "0000-01-01T00:00:00+00:00");
    EXPECT_EQ(records::format_rfc3339({ -62167219201, 0 }), "-001-12-31T23:59:59+00:00");
    EXPECT_EQ(records::format_rfc3339({ 253402300800, 1'000 }), "10000-01-01T00:00:00.000001+00:00");
}

TEST(ParseDatetime, NoTextIsNoneAndBadTextIsA400WithoutEcho)
{
    auto none = api::parse_datetime(std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());

    auto shifted = api::parse_datetime(std::string("2025-12-31T23:59:59+02:00"));
    ASSERT_TRUE(shifted && shifted->has_value());
    EXPECT_EQ(records::format_rfc3339(**shifted), "2025-12-31T21:59:59+00:00");

    for (std::string text : { "2025-12-31", "0000-01-01T00:30:00+01:00", "9999-12-31T23:30:00-01:00" }) {
        auto bad = api::parse_datetime(text);
        ASSERT_FALSE(bad) << text;
        EXPECT_EQ(bad.error().numeric_code(), 400);
        EXPECT_EQ(bad.error().message, "Invalid datetime format. Use RFC3339 format (e.g., '2025-12-31T23:59:59Z')");
    }
}
