#pragma once
// The machine calls of the licensing service on one configuration snapshot. A procedure that
// reads a machine and then acts on it uses one MachineClient for both calls.

#include <string>
#include <vector>

#include "api/error.hpp"
#include "api/handlers/machine/documents.hpp"
#include "client/service_client.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::machine {

class MachineClient {
public:
    explicit MachineClient(client::ServiceClient client) : client_(std::move(client)) { }

    // A client on the configuration current at this moment.
    static Result<MachineClient, ServiceError> current();

    // GET machines, with the filter's pairs as the query (none when nothing is given).
    Result<std::vector<MachineRecord>, ServiceError> list(MachineFilter const&) const;
    // GET machines/{id}
    Result<MachineRecord, ServiceError> get(std::string const& id) const;
    // POST machines
    Result<MachineRecord, ServiceError> create(std::string const& fingerprint, std::string const& license_id, MachineAttributes const&) const;
    // PATCH machines/{id}
    Result<MachineRecord, ServiceError> update(std::string const& id, MachineAttributes const&) const;
    // DELETE machines/{id}; the body of a successful answer is not read.
    Result<void, ServiceError> deactivate(std::string const& id) const;
    // POST machines/{id}/actions/reset, without a body.
    Result<MachineRecord, ServiceError> reset_heartbeat(std::string const& id) const;

private:
    client::ServiceClient client_;
};

} // namespace quorvel_lib::api::handlers::machine
