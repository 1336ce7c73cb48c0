#include "api/handlers/machine/client.hpp"

#include "client/request.hpp"

namespace quorvel_lib::api::handlers::machine {

namespace {

constexpr char const* machines = "machines";

}

Result<MachineClient, ServiceError> MachineClient::current()
{
    return MachineClient(TRY(client::ServiceClient::current()));
}

Result<std::vector<MachineRecord>, ServiceError> MachineClient::list(MachineFilter const& filter) const
{
    client::QueryPairs query;
    for (auto& [key, value] : machine_list_query(filter))
        query.emplace_back(std::move(key), std::move(value));
    return read_machine_list_answer(TRY(client_.get({ machines }, std::move(query))).root());
}

Result<MachineRecord, ServiceError> MachineClient::get(std::string const& id) const
{
    return read_machine_answer(TRY(client_.get({ machines, id })).root());
}

Result<MachineRecord, ServiceError> MachineClient::create(std::string const& fingerprint, std::string const& license_id, MachineAttributes const& attributes) const
{
    return read_machine_answer(TRY(client_.post({ machines }, machine_create_document(fingerprint, license_id, attributes))).root());
}

Result<MachineRecord, ServiceError> MachineClient::update(std::string const& id, MachineAttributes const& attributes) const
{
    return read_machine_answer(TRY(client_.patch({ machines, id }, machine_update_document(attributes))).root());
}

Result<void, ServiceError> MachineClient::deactivate(std::string const& id) const
{
    // Whatever a successful deactivation answers with is of no use to the console, so its body
    // is not read; a failure is classified as every other answer.
    client::Request request { client::Method::Delete, { machines, id }, std::nullopt, {} };
    auto response = TRY(client::send(client_.config(), client::record_conventions, request));
    if (response.status >= 200 && response.status <= 299)
        return {};
    return fail(classify_failure(response.status, reason_phrase(response.status), response.body, response.headers));
}

Result<MachineRecord, ServiceError> MachineClient::reset_heartbeat(std::string const& id) const
{
    return read_machine_answer(TRY(client_.post({ machines, id, "actions", "reset" })).root());
}

} // namespace quorvel_lib::api::handlers::machine
