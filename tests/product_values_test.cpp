#include <gtest/gtest.h>

#include "api/handlers/product/platforms.hpp"

using namespace quorvel_lib::api::handlers::product;

TEST(ProductValues, PlatformParserLowerCasesTheWholeTextAndComparesIt)
{
    struct Case {
        char const* text;
        char const* service; // nullptr: not recognised
    };
    Case cases[] = {
        { "windows", "windows" }, { "WINDOWS", "windows" }, { "macos", "macOS" }, { "MACOS", "macOS" },
        { "MacOs", "macOS" }, { "macOS", "macOS" }, { "linux", "linux" }, { "DARWIN", "darwin" },
        { "Android", "android" }, { "IOS", "iOS" }, { "ios", "iOS" }, { "Web", "web" },
        { "mac", nullptr }, { "osx", nullptr }, { "win", nullptr }, { " macos", nullptr },
        { "macos ", nullptr }, { "", nullptr }, { "mac-os", nullptr },
        // Non-ASCII capitals are lowered too, and must not be mistaken for ASCII letters.
        { "\xC4\xB0OS", nullptr }, // capital I with dot lowers to i plus a combining dot
        { "W\xC3\x89" "B", nullptr },
    };
    for (auto const& c : cases) {
        auto parsed = parse_platform(c.text);
        if (!c.service) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(service_text(*parsed), c.service) << c.text;
    }
}

TEST(ProductValues, DistributionStrategyParserTakesEveryCaseButNothingElse)
{
    struct Case {
        char const* text;
        char const* service;
    };
    Case cases[] = {
        { "LICENSED", "LICENSED" }, { "licensed", "LICENSED" }, { "LiCeNsEd", "LICENSED" }, { "Open", "OPEN" },
        { "closed", "CLOSED" }, { "lic", nullptr }, { "licensed ", nullptr }, { "", nullptr }, { "Licensed", "LICENSED" },
    };
    for (auto const& c : cases) {
        auto parsed = parse_distribution_strategy(c.text);
        if (!c.service) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(service_text(*parsed), c.service) << c.text;
    }
}

TEST(ProductValues, PlatformListKeepsOrderAndRepeatsAndDropsTheUnknown)
{
    auto service_texts = [](std::vector<std::string> const& in) {
        std::vector<std::string> out;
        for (auto v : parse_platforms(in))
            out.emplace_back(service_text(v));
        return out;
    };
    EXPECT_EQ(service_texts({ "macos", "beos", "WEB", "macos" }), (std::vector<std::string> { "macOS", "web", "macOS" }));
    EXPECT_EQ(service_texts({ "macos", "MacOS" }), (std::vector<std::string> { "macOS", "macOS" }));
    EXPECT_TRUE(service_texts({ "beos" }).empty());
    EXPECT_TRUE(service_texts({}).empty());
}

TEST(ProductValues, ServiceTextsBecomePageTextsAndUnknownTextsPassUnchanged)
{
    EXPECT_EQ(platform_text(ProductPlatform::MacOS), "macos");
    EXPECT_EQ(platform_text(ProductPlatform::IOS), "ios");
    EXPECT_EQ(distribution_strategy_text(ProductDistributionStrategy::Licensed), "licensed");
    EXPECT_EQ(platform_text_from_service("macOS"), "macos");
    EXPECT_EQ(platform_text_from_service("iOS"), "ios");
    EXPECT_EQ(platform_text_from_service("Windows"), "Windows");
    EXPECT_EQ(platform_text_from_service("macos"), "macos");
    EXPECT_EQ(platform_text_from_service("Solaris"), "Solaris");
    EXPECT_EQ(distribution_strategy_text_from_service("OPEN"), "open");
    EXPECT_EQ(distribution_strategy_text_from_service("Licensed"), "Licensed");
}
