#pragma once
// The console's own REST client for the service's licence endpoints. It follows the request
// conventions of every service call (client/request.hpp) with rules of its own: Content-Type
// only with a body, the list query with sorted keys, every answer read leniently (empty is
// null, anything that is not JSON a text), and every status outside 200..299 an ApiError
// with the status as its code.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "api/handlers/license/records.hpp"
#include "client/config.hpp"
#include "client/http.hpp"
#include "client/jsonapi.hpp"
#include "client/url.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::license::keygen_admin {

using client::Method;
using Path = std::vector<std::string>;

// --- licence documents -------------------------------------------------------------------

struct LicenseAttributes {
    std::optional<std::string> key;
    std::optional<std::string> name;
    std::optional<records::DateTime> expiry;
    std::optional<std::string> status;
    std::optional<std::int32_t> uses;
    std::optional<std::int32_t> max_machines;
    std::optional<std::int32_t> max_cores;
    std::optional<std::int32_t> max_uses;
    std::optional<std::int32_t> max_processes;
    std::optional<std::int32_t> max_users;
    std::optional<bool> is_protected;
    std::optional<bool> suspended;
    std::optional<std::vector<std::string>> permissions;
    records::JsonObject metadata;
};

struct LicenseDocuments {
    using Attributes = LicenseAttributes;
    static constexpr std::string_view envelope_struct = "LicenseResponseEnvelope";
    static constexpr std::string_view list_envelope_struct = "LicenseListEnvelope";
    static constexpr std::string_view data_struct = "LicenseData";
    static constexpr std::string_view attributes_struct = "LicenseAttributes";
    static constexpr std::string_view relationships_struct = "LicenseRelationships";
    static constexpr std::array<std::string_view, 5> relationships { "policy", "account", "product", "group", "owner" };
    static constexpr auto attributes = std::make_tuple(records::member("key", &LicenseAttributes::key),
        records::member("name", &LicenseAttributes::name), records::member("expiry", &LicenseAttributes::expiry),
        records::member("status", &LicenseAttributes::status), records::member("uses", &LicenseAttributes::uses),
        records::member("maxMachines", &LicenseAttributes::max_machines), records::member("maxCores", &LicenseAttributes::max_cores),
        records::member("maxUses", &LicenseAttributes::max_uses), records::member("maxProcesses", &LicenseAttributes::max_processes),
        records::member("maxUsers", &LicenseAttributes::max_users), records::member("protected", &LicenseAttributes::is_protected),
        records::member("suspended", &LicenseAttributes::suspended), records::member("permissions", &LicenseAttributes::permissions),
        records::member("metadata", &LicenseAttributes::metadata));
    // The array form may leave out only "metadata".
    static constexpr size_t attributes_min = 13;
};

using LicenseData = client::jsonapi::Resource<LicenseDocuments>;

Result<LicenseData, std::string> decode_license(nlohmann::json const& document);
Result<std::vector<LicenseData>, std::string> decode_license_list(nlohmann::json const& document);
LicenseRecord to_record(LicenseData&&);

// --- the exchange ------------------------------------------------------------------------

// The list options as query members under their keys; none when nothing is given.
std::optional<nlohmann::json> build_query(std::optional<LicenseListOptions> const&);

Result<client::BaseUrl, ServiceError> build_url(client::ServiceClientConfig const&, Path const&);
Result<HeaderList, ServiceError> build_headers(client::ServiceClientConfig const&, bool has_body);

// One exchange on the given configuration snapshot; the query's members go out in ascending
// byte order of their keys.
Result<nlohmann::json, ServiceError> send_request(client::ServiceClientConfig const&, Method, Path, std::optional<nlohmann::json> body,
    std::optional<nlohmann::json> query);

// --- licence operations, each on one configuration snapshot -------------------------------

class LicenseClient {
public:
    explicit LicenseClient(client::ServiceClientConfig config) : config_(std::move(config)) { }
    static Result<LicenseClient, ServiceError> current();

    Result<std::vector<LicenseRecord>, ServiceError> list_licenses(std::optional<LicenseListOptions> const&) const;
    Result<LicenseRecord, ServiceError> get_license(std::string const& id) const;
    Result<LicenseRecord, ServiceError> create_license(nlohmann::json document) const;
    Result<LicenseRecord, ServiceError> update_license(std::string const& id, nlohmann::json document) const;
    Result<void, ServiceError> delete_license(std::string const& id) const;
    Result<LicenseRecord, ServiceError> suspend_license(std::string const& id) const { return license_action(id, "suspend"); }
    Result<LicenseRecord, ServiceError> reinstate_license(std::string const& id) const { return license_action(id, "reinstate"); }
    Result<LicenseRecord, ServiceError> renew_license(std::string const& id) const { return license_action(id, "renew"); }
    Result<void, ServiceError> revoke_license(std::string const& id) const;
    Result<LicenseRecord, ServiceError> license_action(std::string const& id, std::string const& action) const;

private:
    Result<LicenseRecord, ServiceError> one(Method, Path, std::optional<nlohmann::json> body) const;

    client::ServiceClientConfig config_;
};

} // namespace quorvel_lib::api::handlers::license::keygen_admin
