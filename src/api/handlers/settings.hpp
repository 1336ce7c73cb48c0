/*
 * Declares the handlers behind the settings routes together with the small records for their
 * requests and answers; the account types come from the services layer. The specializations after
 * the namespace let the records layer carry these records: the response is described member by
 * member, while the account request is read and written as a bare map of strings.
 */
#pragma once
// The "settings." procedures: list, add, switch and remove the stored service accounts, clear
// them all, and the configuration test. Thin layers over AccountService.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/context.hpp"
#include "api/error.hpp"
#include "api/router.hpp"
#include "records/record.hpp"
#include "services/account_config.hpp"
#include "store/string_map.hpp"

namespace quorvel_lib::api::handlers::settings {

using services::AccountConfig;
using services::AddAccountRequest;

// Built only after a change went through. A failure travels as an RpcError, so the handlers here
// never send it with success set to false.
struct SettingsResponse {
    bool success = true;
    std::string message;
    bool operator==(SettingsResponse const&) const = default;
};

// An object of text members; only "account_id" (the stored account's id) is used.
struct AccountIdRequest {
    // Other text members are accepted and ignored, and a missing "account_id" is noticed by the
    // handler, not while reading.
    std::map<std::string, std::string> members;
};

RouterFragment create_routes();

// The accounts returned here and by get_active_account have an empty token.
Result<std::vector<AccountConfig>, RpcError> get_accounts(Context&, records::Null);
Result<std::optional<AccountConfig>, RpcError> get_active_account(Context&, records::Null);
Result<SettingsResponse, RpcError> add_account(Context&, AddAccountRequest);
// This and switch_account fail as a bad request without an "account_id" and as not found when the
// id matches no account.
Result<SettingsResponse, RpcError> remove_account(Context&, AccountIdRequest);
Result<SettingsResponse, RpcError> switch_account(Context&, AccountIdRequest);
Result<SettingsResponse, RpcError> clear_all_accounts(Context&, records::Null);
Result<bool, RpcError> test_current_configuration(Context&, records::Null);

} // namespace quorvel_lib::api::handlers::settings

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::settings::SettingsResponse> {
    using T = quorvel_lib::api::handlers::settings::SettingsResponse;
    static constexpr std::string_view name = "SettingsResponse";
    static constexpr auto members = std::make_tuple(member("success", &T::success), member("message", &T::message));
};

template<>
struct quorvel_lib::records::Codec<quorvel_lib::api::handlers::settings::AccountIdRequest> {
    using T = quorvel_lib::api::handlers::settings::AccountIdRequest;
    using Map = std::map<std::string, std::string>;
    // Goes straight to the map's codec, so the JSON has the text members at its top level and no
    // "members" key.
    static bool read(Json const& j, T& out, ReadError& err) { return Codec<Map>::read(j, out.members, err); }
    static Json write(T const& v) { return Codec<Map>::write(v.members); }
    static std::string ts(TypeRegistry& r)
    {
        // The first use defines the alias and later ones only return its name, so it is exported
        // once. The name is reserved before the map's own type text is requested.
        if (!r.has("AccountIdRequest")) {
            r.reserve("AccountIdRequest");
            r.define("AccountIdRequest", "export type AccountIdRequest = " + Codec<Map>::ts(r));
        }
        return "AccountIdRequest";
    }
};

template<>
struct quorvel_lib::records::TextWriter<quorvel_lib::api::handlers::settings::AccountIdRequest> {
    static bool append(quorvel_lib::api::handlers::settings::AccountIdRequest const& v, std::string& out)
    {
        // Writes the bare map, the same shape that the codec above reads.
        return TextWriter<std::map<std::string, std::string>>::append(v.members, out);
    }
};
