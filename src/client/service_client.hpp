#pragma once
// The client that every record kind (products, policies, machines, users, webhook endpoints
// and events) calls the service through. It is built from one configuration snapshot: a
// procedure that reads a record and then acts on it keeps one client for both calls, so an
// account switch in between cannot send the second call to another account.
//
// Answers: 2xx is success (its body one JSON document; 204 is JSON null); every other status
// is classified into a ServiceError (api/error.hpp).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "client/config.hpp"
#include "client/request.hpp"
#include "util/json_view.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client {

using Path = std::vector<std::string>;

class ServiceClient {
public:
    explicit ServiceClient(ServiceClientConfig config) : config_(std::move(config)) { }

    // A client on the configuration current at this moment.
    static Result<ServiceClient, api::ServiceError> current();

    ServiceClientConfig const& config() const { return config_; }

    // A query is written only for a GET; pairs go out in the order given.
    Result<util::JsonDocument, api::ServiceError> get(Path path, QueryPairs query = {}) const;
    Result<util::JsonDocument, api::ServiceError> post(Path path, std::optional<nlohmann::json> body = {}) const;
    Result<util::JsonDocument, api::ServiceError> patch(Path path, nlohmann::json body) const;
    // What a successful DELETE's body is held to.
    enum class DeleteAnswer {
        null,    // 204 carries no document; any other success must carry JSON null
        ignored, // any success will do, whatever its body
    };
    Result<void, api::ServiceError> remove(Path path, DeleteAnswer = DeleteAnswer::null) const;

private:
    Result<HttpResponse, api::ServiceError> exchange(Method, Path, std::optional<nlohmann::json> body, QueryPairs query) const;

    ServiceClientConfig config_;
};

// The JSON document of a successful answer: 204 is null, anything that is not JSON is the
// JSON kind. A failure status is classified.
Result<util::JsonDocument, api::ServiceError> read_document(HttpResponse const&);

} // namespace quorvel_lib::client
