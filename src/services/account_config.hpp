#pragma once
// One stored service account, and the page's request to add one.

#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace quorvel_lib::services {

struct AccountConfig {
    std::string id;        // random UUID made when the account is added; its key in "accounts"
    std::string name;      // display name
    std::string account_id; // the licensing service's account identifier
    std::string token;
    std::string domain;    // API address; empty for the service's public endpoint
    std::optional<std::string> token_kind;
    std::vector<std::string> permissions;
    bool is_active = false;
    bool operator==(AccountConfig const&) const = default;
};

struct AddAccountRequest {
    std::string name;
    std::string account_id;
    std::string token;
    std::string domain;
};

} // namespace quorvel_lib::services

template<>
struct quorvel_lib::records::Describe<quorvel_lib::services::AccountConfig> {
    using T = quorvel_lib::services::AccountConfig;
    static constexpr std::string_view name = "AccountConfig";
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("name", &T::name),
        member("account_id", &T::account_id), member("token", &T::token), member("domain", &T::domain),
        member("token_kind", &T::token_kind), member("permissions", &T::permissions), member("is_active", &T::is_active));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::services::AddAccountRequest> {
    using T = quorvel_lib::services::AddAccountRequest;
    static constexpr std::string_view name = "AddAccountRequest";
    static constexpr auto members = std::make_tuple(member("name", &T::name), member("account_id", &T::account_id),
        member("token", &T::token), member("domain", &T::domain));
};
