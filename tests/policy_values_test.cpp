#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "api/handlers/policy/strategies.hpp"

using namespace quorvel_lib::api::handlers::policy;

namespace {

// Each parser as "text in, service text out" so that one table covers all seven kinds.
template<class E>
std::function<std::string(std::string_view)> as_service(std::optional<E> (*parse)(std::string_view))
{
    return [parse](std::string_view text) {
        auto v = parse(text);
        return v ? std::string(service_text(*v)) : std::string("-");
    };
}

struct Case {
    char const* parser;
    char const* text;
    char const* service; // "-": no value
};

}

TEST(PolicyValues, ParsersAcceptTheirTextsInAnyCaseAndNothingElse)
{
    std::map<std::string, std::function<std::string(std::string_view)>> parsers {
        { "expiration", as_service(parse_expiration_strategy) },
        { "authentication", as_service(parse_authentication_strategy) },
        { "overage", as_service(parse_overage_strategy) },
        { "transfer", as_service(parse_transfer_strategy) },
        { "leasing", as_service(parse_leasing_strategy) },
        { "uniqueness", as_service(parse_uniqueness_strategy) },
        { "matching", as_service(parse_matching_strategy) },
    };
    Case cases[] = {
        { "expiration", "RESTRICT_ACCESS", "RESTRICT_ACCESS" },
        { "expiration", "restrict_access", "RESTRICT_ACCESS" },
        { "expiration", "Restrict_Access", "RESTRICT_ACCESS" },
        { "expiration", "revoke_access", "REVOKE_ACCESS" },
        { "expiration", "maintain_access", "MAINTAIN_ACCESS" },
        { "expiration", "allow_access", "ALLOW_ACCESS" },
        { "expiration", " RESTRICT_ACCESS", "-" },
        { "expiration", "RESTRICT_ACCESS ", "-" },
        { "expiration", "RESTRICT-ACCESS", "-" },
        { "expiration", "RestrictAccess", "-" }, // a display name is never accepted
        { "expiration", "", "-" },
        // The sharp s upper-cases to two letters S.
        { "expiration", "restrict_acce\xC3\x9F", "RESTRICT_ACCESS" },
        { "expiration", "re\xEF\xAC\x86rict_access", "RESTRICT_ACCESS" }, // the st ligature
        { "transfer", "keep_expiry", "KEEP_EXPIRY" },
        { "transfer", "reset_policy", "RESET_POLICY" },
        { "authentication", "\xEF\xAC\x81", "-" },
        { "matching", "match_any", "MATCH_ANY" },
        { "uniqueness", "uni\xEF\xAC\x81" "ed", "-" },
        { "leasing", "per_licen\xC5\xBF" "e", "PER_LICENSE" }, // long s upper-cases to S
        { "authentication", "token", "TOKEN" },
        { "authentication", "license", "LICENSE" },
        { "authentication", "mixed", "MIXED" },
        { "authentication", "none", "NONE" },
        { "overage", "no_overage", "NO_OVERAGE" },
        { "overage", "always_allow_overage", "ALWAYS_ALLOW_OVERAGE" },
        { "overage", "allow_1_25_x_overage", "ALLOW_1_25X_OVERAGE" },
        { "overage", "ALLOW_1_25X_OVERAGE", "ALLOW_1_25X_OVERAGE" },
        { "overage", "allow_1_5_x_overage", "ALLOW_1_5X_OVERAGE" },
        { "overage", "ALLOW_1_5X_OVERAGE", "ALLOW_1_5X_OVERAGE" },
        { "overage", "ALLOW_2_X_OVERAGE", "ALLOW_2X_OVERAGE" },
        { "overage", "allow_2x_overage", "ALLOW_2X_OVERAGE" },
        { "overage", "ALLOW125X_OVERAGE", "-" },
        { "overage", "Allow125xOverage", "-" },
        { "transfer", "keep_policy", "KEEP_POLICY" },
        { "transfer", "KEEP_EXPIRY", "KEEP_EXPIRY" },
        { "transfer", "reset_expiry", "RESET_EXPIRY" },
        { "leasing", "per_user", "PER_USER" },
        { "leasing", "PER_MACHINE", "PER_MACHINE" },
        { "uniqueness", "unique_per_account", "UNIQUE_PER_ACCOUNT" },
        { "uniqueness", "unique_per_product", "UNIQUE_PER_PRODUCT" },
        { "uniqueness", "unique_per_policy", "UNIQUE_PER_POLICY" },
        { "uniqueness", "unique_per_license", "UNIQUE_PER_LICENSE" },
        { "uniqueness", "UNIQUE_PER_MACHINE", "UNIQUE_PER_MACHINE" },
        { "matching", "match_two", "MATCH_TWO" },
        { "matching", "match_most", "MATCH_MOST" },
        { "matching", "Match_All", "MATCH_ALL" },
        // Each parser knows only its own kind's texts.
        { "matching", "PER_USER", "-" },
        { "leasing", "MATCH_ANY", "-" },
        { "uniqueness", "", "-" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parsers.at(c.parser)(c.text), c.service) << c.parser << " " << c.text;
}

TEST(PolicyValues, UpperCasingFollowsTheFullUnicodeMapping)
{
    EXPECT_EQ(upper_case("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(upper_case("\xEF\xAC\x83"), "FFI");
    EXPECT_EQ(upper_case("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
    EXPECT_EQ(upper_case("i"), "I"); // the root locale, never a Turkish dotted capital
    EXPECT_EQ(upper_case(" a-b "), " A-B ");
}

TEST(PolicyValues, ServiceTextsReadBackAsDisplayNamesAndUnknownTextsPassUnchanged)
{
    EXPECT_EQ(display_from_service<PolicyOverageStrategy>("ALLOW_1_25X_OVERAGE"), "Allow125xOverage");
    EXPECT_EQ(display_from_service<PolicyOverageStrategy>("ALLOW_1_5X_OVERAGE"), "Allow15xOverage");
    EXPECT_EQ(display_from_service<PolicyOverageStrategy>("ALLOW_2X_OVERAGE"), "Allow2xOverage");
    EXPECT_EQ(display_from_service<PolicyOverageStrategy>("ALLOW125X_OVERAGE"), "ALLOW125X_OVERAGE");
    EXPECT_EQ(display_from_service<PolicyTransferStrategy>("RESET_EXPIRY"), "ResetExpiry");
    EXPECT_EQ(display_from_service<PolicyAuthenticationStrategy>("NONE"), "None");
    EXPECT_EQ(display_from_service<PolicyUniquenessStrategy>("UNIQUE_PER_MACHINE"), "UniquePerMachine");
    EXPECT_EQ(display_from_service<PolicyExpirationStrategy>("restrict_access"), "restrict_access");
    EXPECT_EQ(display_from_service<PolicyMatchingStrategy>("MATCH_SOME_NEW_WAY"), "MATCH_SOME_NEW_WAY");
    EXPECT_EQ(display_name(PolicyLeasingStrategy::PerUser), "PerUser");
}
