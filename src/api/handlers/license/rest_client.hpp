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
#include "api/handlers/license/documents.hpp"
#include "api/handlers/license/records.hpp"
#include "client/config.hpp"
#include "client/http.hpp"
#include "client/url.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::license::keygen_admin {

using client::Method;
using Path = std::vector<std::string>;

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
