#include "api/handlers/machine/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"

namespace quorvel_lib::api::handlers::machine {

using records::Null;

namespace {

using Calls = RecordCalls<MachineKind>;

MachineChanges changes_of(UpdateMachineRequestDto&& dto)
{
    return { std::move(dto.name), std::move(dto.platform), std::move(dto.hostname), std::move(dto.ip), dto.cores, std::move(dto.metadata) };
}

MachineFilter filter_of(MachineListFiltersDto&& dto)
{
    return {
        dto.limit, dto.page_size, dto.page_number, std::move(dto.page_cursor),
        std::move(dto.license), std::move(dto.user), std::move(dto.platform), std::move(dto.name),
        std::move(dto.fingerprint), std::move(dto.ip), std::move(dto.hostname), std::move(dto.product),
        std::move(dto.owner), std::move(dto.group), std::move(dto.metadata),
    };
}

} // namespace

client::QueryPairs list_query(MachineFilter const& filter)
{
    client::QueryPairs query;
    for (auto& [key, value] : machine_list_query(filter))
        query.emplace_back(std::move(key), std::move(value));
    return query;
}

Result<std::vector<MachineResponse>, RpcError> list_machines(Context&, std::optional<MachineListFiltersDto> filters)
{
    return Calls::list(list_query(filters ? filter_of(std::move(*filters)) : MachineFilter {}));
}

Result<MachineResponse, RpcError> get_machine(Context&, std::string id) { return Calls::get(std::move(id)); }

Result<MachineResponse, RpcError> create_machine(Context&, CreateMachineRequestDto request)
{
    MachineAttributes attributes { std::move(request.name), std::move(request.platform), std::move(request.hostname),
        std::move(request.ip), request.cores, std::move(request.metadata) };
    return Calls::create(machine_create_document(request.fingerprint, request.license_id, attributes));
}

// The changes read the machine first and act on the id the service returned.

Result<MachineResponse, RpcError> update_machine(Context&, std::tuple<std::string, UpdateMachineRequestDto> input)
{
    auto& [id, dto] = input;
    std::string const& step = Calls::update_text();
    TRY(refuse_uncleared(dto, step));
    auto document = machine_update_document(changes_of(std::move(dto)));
    TRY(refuse_empty(document, step));
    return Calls::update(std::move(id), std::move(document));
}

Result<Null, RpcError> deactivate_machine(Context&, std::string id) { return Calls::remove(std::move(id), "Failed to deactivate machine"); }

Result<MachineResponse, RpcError> reset_machine_heartbeat(Context&, std::string id)
{
    return Calls::act_on_found(std::move(id), "reset", "Failed to reset machine heartbeat");
}

RouterFragment create_routes()
{
    return procedures_of({ "machine", "machines" }, as_query("list", &list_machines), as_query("get", &get_machine),
        as_mutation("create", &create_machine), as_mutation("update", &update_machine), as_mutation("deactivate", &deactivate_machine),
        as_mutation("reset", &reset_machine_heartbeat, "machine heartbeat"));
}

} // namespace quorvel_lib::api::handlers::machine
