#include <gtest/gtest.h>

#include "client/url.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::client;
using api::ServiceErrorKind;

TEST(PathSegment, EncodesEverythingThatCouldEndOrSplitASegment)
{
    struct Case {
        std::string in, out;
    };
    Case cases[] = {
        { "abc-123_~.!$&'()*+,;=:@", "abc-123_~.!$&'()*+,;=:@" },
        { "a/b?c d", "a%2Fb%3Fc%20d" },
        { "../x", "..%2Fx" },
        { "x\ny", "x%0Ay" },
        { "\t\r", "%09%0D" },
        { "#%\"<>\\`{}", "%23%25%22%3C%3E%5C%60%7B%7D" },
        { std::string("\x00\x1f\x7f", 3), "%00%1F%7F" },
        { "\xC3\xA9", "%C3%A9" },
        { "%41", "%2541" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(encode_path_segment(c.in), c.out) << c.in;
}

TEST(PathSegment, EmptyAndDotSegmentsAreRefused)
{
    for (std::string id : { "", ".", ".." }) {
        auto r = check_path_segment(id);
        ASSERT_FALSE(r) << id;
        EXPECT_EQ(r.error().kind, ServiceErrorKind::InvalidPathSegment);
        EXPECT_EQ(api::to_rpc_error(r.error(), "Ctx").numeric_code(), 400);
    }
    for (std::string id : { "...", ".a", " ", "%2E" })
        EXPECT_TRUE(check_path_segment(id)) << id;
}

TEST(Query, FormEncodingAndValueKinds)
{
    EXPECT_EQ(form_encode("a b*-._~[]/é"), "a+b*-._%7E%5B%5D%2F%C3%A9");
    auto q = encode_query({ { "page[size]", 20 }, { "status", "a b" }, { "neg", -1 }, { "flag", true }, { "empty", "" } });
    ASSERT_TRUE(q);
    EXPECT_EQ(*q, "page%5Bsize%5D=20&status=a+b&neg=-1&flag=true&empty=");
    for (auto bad : { nlohmann::json(nullptr), nlohmann::json::array(), nlohmann::json::object() }) {
        auto r = encode_query({ { "k", bad } });
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), "URL encoding error: unsupported value");
    }
}

TEST(BuildUrl, AccountSegmentOnlyForTheExactPublicAddress)
{
    quorvel_test::PublicUrlScope public_url("https://api.example.test");
    struct Case {
        std::string api_url;
        std::string account;
        std::string url;
    };
    Case cases[] = {
        { "https://api.example.test", "A", "https://api.example.test/v1/accounts/A/licenses/L" },
        { "https://api.example.test/", "A", "https://api.example.test/v1/licenses/L" },
        { "https://API.example.test", "A", "https://API.example.test/v1/licenses/L" },
        { "https://api.example.test:443", "A", "https://api.example.test:443/v1/licenses/L" },
        { "https://api.example.test", "", "https://api.example.test/v1/accounts//licenses/L" },
        { "http://self.example/api", "A", "http://self.example/api/v1/licenses/L" },
        { "http://self.example/api/", "A", "http://self.example/api//v1/licenses/L" },
        { "http://self.example/api?x=1#f", "A", "http://self.example/api/v1/licenses/L?x=1#f" },
    };
    for (auto const& c : cases) {
        auto config = quorvel_test::ConfigScope::account(c.api_url, c.account, "t");
        auto url = build_url(config, { "licenses", "L" });
        ASSERT_TRUE(url) << c.api_url;
        EXPECT_EQ(url->text(), c.url);
    }
}

TEST(BuildUrl, AnAccountIdThatIsADotSegmentIsRefused)
{
    quorvel_test::PublicUrlScope public_url("https://api.example.test");
    for (std::string account : { ".", ".." }) {
        auto config = quorvel_test::ConfigScope::account("https://api.example.test", account, "t");
        auto url = build_url(config, { "licenses" });
        ASSERT_FALSE(url) << account;
        EXPECT_EQ(url.error().kind, ServiceErrorKind::InvalidPathSegment);
        EXPECT_NE(url.error().display().find('"' + account + "\" cannot name an account"), std::string::npos) << url.error().display();
    }
    auto self_hosted = quorvel_test::ConfigScope::account("https://self.example", "..", "t");
    EXPECT_EQ(build_url(self_hosted, { "licenses" })->text(), "https://self.example/v1/licenses") << "no account segment, nothing to refuse";
}

TEST(BuildUrl, UnusableAddressesFailWithTheirKinds)
{
    struct Case {
        std::string api_url;
        ServiceErrorKind kind;
    };
    Case cases[] = {
        { "", ServiceErrorKind::UrlParse },
        { "api.example.test", ServiceErrorKind::UrlParse },
        { "https://", ServiceErrorKind::UrlParse },
        { "https://exa mple.test", ServiceErrorKind::UrlParse },
        { "https://host:port", ServiceErrorKind::UrlParse },
        { "mailto:someone", ServiceErrorKind::InvalidUrl },
    };
    for (auto const& c : cases) {
        auto config = quorvel_test::ConfigScope::account(c.api_url, "A", "t");
        auto url = build_url(config, { "licenses" });
        ASSERT_FALSE(url) << c.api_url;
        EXPECT_EQ(url.error().kind, c.kind) << c.api_url;
    }
}
