#include "api/handlers/policy/strategies.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quorvel_lib::api::handlers::policy {

namespace {

template<class E>
struct Table;

template<>
struct Table<PolicyExpirationStrategy> {
    using E = PolicyExpirationStrategy;
    static constexpr std::array<StrategyRow<E>, 4> rows { {
        { E::RestrictAccess, "RestrictAccess", "RESTRICT_ACCESS", { "RESTRICT_ACCESS" } },
        { E::RevokeAccess, "RevokeAccess", "REVOKE_ACCESS", { "REVOKE_ACCESS" } },
        { E::MaintainAccess, "MaintainAccess", "MAINTAIN_ACCESS", { "MAINTAIN_ACCESS" } },
        { E::AllowAccess, "AllowAccess", "ALLOW_ACCESS", { "ALLOW_ACCESS" } },
    } };
};

template<>
struct Table<PolicyAuthenticationStrategy> {
    using E = PolicyAuthenticationStrategy;
    static constexpr std::array<StrategyRow<E>, 4> rows { {
        { E::Token, "Token", "TOKEN", { "TOKEN" } },
        { E::License, "License", "LICENSE", { "LICENSE" } },
        { E::Mixed, "Mixed", "MIXED", { "MIXED" } },
        { E::None, "None", "NONE", { "NONE" } },
    } };
};

// The service writes and accepts the multiplier forms with the underscores it documents
// ("ALLOW_1_25X_OVERAGE"); the page may send those or the forms with "_X".
template<>
struct Table<PolicyOverageStrategy> {
    using E = PolicyOverageStrategy;
    static constexpr std::array<StrategyRow<E>, 5> rows { {
        { E::NoOverage, "NoOverage", "NO_OVERAGE", { "NO_OVERAGE" } },
        { E::AlwaysAllowOverage, "AlwaysAllowOverage", "ALWAYS_ALLOW_OVERAGE", { "ALWAYS_ALLOW_OVERAGE" } },
        { E::Allow125xOverage, "Allow125xOverage", "ALLOW_1_25X_OVERAGE", { "ALLOW_1_25_X_OVERAGE", "ALLOW_1_25X_OVERAGE" } },
        { E::Allow15xOverage, "Allow15xOverage", "ALLOW_1_5X_OVERAGE", { "ALLOW_1_5_X_OVERAGE", "ALLOW_1_5X_OVERAGE" } },
        { E::Allow2xOverage, "Allow2xOverage", "ALLOW_2X_OVERAGE", { "ALLOW_2_X_OVERAGE", "ALLOW_2X_OVERAGE" } },
    } };
};

template<>
struct Table<PolicyTransferStrategy> {
    using E = PolicyTransferStrategy;
    static constexpr std::array<StrategyRow<E>, 4> rows { {
        { E::KeepPolicy, "KeepPolicy", "KEEP_POLICY", { "KEEP_POLICY" } },
        { E::ResetPolicy, "ResetPolicy", "RESET_POLICY", { "RESET_POLICY" } },
        { E::KeepExpiry, "KeepExpiry", "KEEP_EXPIRY", { "KEEP_EXPIRY" } },
        { E::ResetExpiry, "ResetExpiry", "RESET_EXPIRY", { "RESET_EXPIRY" } },
    } };
};

template<>
struct Table<PolicyLeasingStrategy> {
    using E = PolicyLeasingStrategy;
    static constexpr std::array<StrategyRow<E>, 3> rows { {
        { E::PerMachine, "PerMachine", "PER_MACHINE", { "PER_MACHINE" } },
        { E::PerLicense, "PerLicense", "PER_LICENSE", { "PER_LICENSE" } },
        { E::PerUser, "PerUser", "PER_USER", { "PER_USER" } },
    } };
};

template<>
struct Table<PolicyUniquenessStrategy> {
    using E = PolicyUniquenessStrategy;
    static constexpr std::array<StrategyRow<E>, 5> rows { {
        { E::UniquePerAccount, "UniquePerAccount", "UNIQUE_PER_ACCOUNT", { "UNIQUE_PER_ACCOUNT" } },
        { E::UniquePerProduct, "UniquePerProduct", "UNIQUE_PER_PRODUCT", { "UNIQUE_PER_PRODUCT" } },
        { E::UniquePerPolicy, "UniquePerPolicy", "UNIQUE_PER_POLICY", { "UNIQUE_PER_POLICY" } },
        { E::UniquePerLicense, "UniquePerLicense", "UNIQUE_PER_LICENSE", { "UNIQUE_PER_LICENSE" } },
        { E::UniquePerMachine, "UniquePerMachine", "UNIQUE_PER_MACHINE", { "UNIQUE_PER_MACHINE" } },
    } };
};

template<>
struct Table<PolicyMatchingStrategy> {
    using E = PolicyMatchingStrategy;
    static constexpr std::array<StrategyRow<E>, 4> rows { {
        { E::MatchAny, "MatchAny", "MATCH_ANY", { "MATCH_ANY" } },
        { E::MatchTwo, "MatchTwo", "MATCH_TWO", { "MATCH_TWO" } },
        { E::MatchMost, "MatchMost", "MATCH_MOST", { "MATCH_MOST" } },
        { E::MatchAll, "MatchAll", "MATCH_ALL", { "MATCH_ALL" } },
    } };
};

template<class E>
std::optional<E> parse(std::string_view text)
{
    auto upper = upper_case(text);
    for (auto const& row : Table<E>::rows)
        for (auto accepted : row.accepted)
            if (!accepted.empty() && accepted == upper)
                return row.value;
    return std::nullopt;
}

template<class E>
StrategyRow<E> const& row_of(E value)
{
    for (auto const& row : Table<E>::rows)
        if (row.value == value)
            return row;
    return Table<E>::rows.front(); // unreachable: every enumerator has its row
}

}

std::string upper_case(std::string_view text)
{
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::optional<PolicyExpirationStrategy> parse_expiration_strategy(std::string_view t) { return parse<PolicyExpirationStrategy>(t); }
std::optional<PolicyAuthenticationStrategy> parse_authentication_strategy(std::string_view t) { return parse<PolicyAuthenticationStrategy>(t); }
std::optional<PolicyOverageStrategy> parse_overage_strategy(std::string_view t) { return parse<PolicyOverageStrategy>(t); }
std::optional<PolicyTransferStrategy> parse_transfer_strategy(std::string_view t) { return parse<PolicyTransferStrategy>(t); }
std::optional<PolicyLeasingStrategy> parse_leasing_strategy(std::string_view t) { return parse<PolicyLeasingStrategy>(t); }
std::optional<PolicyUniquenessStrategy> parse_uniqueness_strategy(std::string_view t) { return parse<PolicyUniquenessStrategy>(t); }
std::optional<PolicyMatchingStrategy> parse_matching_strategy(std::string_view t) { return parse<PolicyMatchingStrategy>(t); }

template<class E>
std::string_view service_text(E value) { return row_of(value).service; }

template<class E>
std::string_view display_name(E value) { return row_of(value).display; }

template<class E>
std::string display_from_service(std::string const& service)
{
    for (auto const& row : Table<E>::rows)
        if (row.service == service)
            return std::string(row.display);
    return service;
}

#define QUORVEL_POLICY_STRATEGY_KIND(E)                         \
    template std::string_view service_text<E>(E);               \
    template std::string_view display_name<E>(E);               \
    template std::string display_from_service<E>(std::string const&);
QUORVEL_POLICY_STRATEGY_KIND(PolicyExpirationStrategy)
QUORVEL_POLICY_STRATEGY_KIND(PolicyAuthenticationStrategy)
QUORVEL_POLICY_STRATEGY_KIND(PolicyOverageStrategy)
QUORVEL_POLICY_STRATEGY_KIND(PolicyTransferStrategy)
QUORVEL_POLICY_STRATEGY_KIND(PolicyLeasingStrategy)
QUORVEL_POLICY_STRATEGY_KIND(PolicyUniquenessStrategy)
QUORVEL_POLICY_STRATEGY_KIND(PolicyMatchingStrategy)
#undef QUORVEL_POLICY_STRATEGY_KIND

} // namespace quorvel_lib::api::handlers::policy
