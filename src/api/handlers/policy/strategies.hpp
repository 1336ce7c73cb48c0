#pragma once
// The seven kinds of policy strategy. Every value has three distinct texts: its display name
// (what the page receives), its service text (what is written to and read from the service,
// exactly) and the texts the parser accepts from the page after full Unicode upper-casing.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel_lib::api::handlers::policy {

enum class PolicyExpirationStrategy { RestrictAccess, RevokeAccess, MaintainAccess, AllowAccess };
enum class PolicyAuthenticationStrategy { Token, License, Mixed, None };
enum class PolicyOverageStrategy { NoOverage, AlwaysAllowOverage, Allow125xOverage, Allow15xOverage, Allow2xOverage };
enum class PolicyTransferStrategy { KeepPolicy, ResetPolicy, KeepExpiry, ResetExpiry };
enum class PolicyLeasingStrategy { PerMachine, PerLicense, PerUser };
enum class PolicyUniquenessStrategy { UniquePerAccount, UniquePerProduct, UniquePerPolicy, UniquePerLicense, UniquePerMachine };
enum class PolicyMatchingStrategy { MatchAny, MatchTwo, MatchMost, MatchAll };

template<class E>
struct StrategyRow {
    E value;
    std::string_view display;
    std::string_view service;
    std::array<std::string_view, 2> accepted; // an empty slot accepts nothing
};

// The text of the page upper-cased with the full Unicode mapping in the root locale (ß gives
// SS, the ligature ﬁ gives FI); nothing trimmed or otherwise normalised.
std::string upper_case(std::string_view text);

std::optional<PolicyExpirationStrategy> parse_expiration_strategy(std::string_view text);
std::optional<PolicyAuthenticationStrategy> parse_authentication_strategy(std::string_view text);
std::optional<PolicyOverageStrategy> parse_overage_strategy(std::string_view text);
std::optional<PolicyTransferStrategy> parse_transfer_strategy(std::string_view text);
std::optional<PolicyLeasingStrategy> parse_leasing_strategy(std::string_view text);
std::optional<PolicyUniquenessStrategy> parse_uniqueness_strategy(std::string_view text);
std::optional<PolicyMatchingStrategy> parse_matching_strategy(std::string_view text);

template<class E>
std::string_view service_text(E value);
template<class E>
std::string_view display_name(E value);

// A strategy text read from the service as the page sees it: the display name of the value
// whose service text it is exactly, or the service's text unchanged when no value has it.
template<class E>
std::string display_from_service(std::string const& service);

} // namespace quorvel_lib::api::handlers::policy
