#include "api/handlers/machine/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/machine/client.hpp"

namespace quorvel_lib::api::handlers::machine {

using records::Null;

MachineResponse MachineResponse::from(MachineRecord&& m)
{
    return MachineResponse {
        std::move(m.id),
        std::move(m.fingerprint),
        std::move(m.name),
        std::move(m.platform),
        std::move(m.hostname),
        std::move(m.ip),
        m.cores,
        std::move(m.metadata),
        m.require_heartbeat,
        std::move(m.heartbeat_status),
        m.heartbeat_duration,
        m.created,
        m.updated,
    };
}

namespace {

Result<MachineClient, RpcError> client_for(std::string_view context) { return in_step(MachineClient::current(), context); }

constexpr std::string_view find_context = "Failed to find machine";

MachineAttributes attributes_of(UpdateMachineRequestDto&& dto)
{
    return { std::move(dto.name), std::move(dto.platform), std::move(dto.hostname), std::move(dto.ip), dto.cores, std::move(dto.metadata) };
}

MachineFilter filter_of(MachineListFiltersDto&& dto)
{
    return {
        dto.limit, dto.page_size, dto.page_number,
        std::move(dto.license), std::move(dto.user), std::move(dto.platform), std::move(dto.name),
        std::move(dto.fingerprint), std::move(dto.ip), std::move(dto.hostname), std::move(dto.product),
        std::move(dto.owner), std::move(dto.group), std::move(dto.metadata),
    };
}

} // namespace

Result<std::vector<MachineResponse>, RpcError> list_machines(Context&, std::optional<MachineListFiltersDto> filters)
{
    constexpr std::string_view context = "Failed to fetch machines";
    auto client = TRY(client_for(context));
    MachineFilter filter = filters ? filter_of(std::move(*filters)) : MachineFilter {};
    return in_step(converted(client.list(filter), &MachineResponse::from), context);
}

Result<MachineResponse, RpcError> get_machine(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to fetch machine";
    auto client = TRY(client_for(context));
    return MachineResponse::from(TRY(in_step(client.get(id), context)));
}

Result<MachineResponse, RpcError> create_machine(Context&, CreateMachineRequestDto request)
{
    constexpr std::string_view context = "Failed to create machine";
    auto client = TRY(client_for(context));
    MachineAttributes attributes { std::move(request.name), std::move(request.platform), std::move(request.hostname),
        std::move(request.ip), request.cores, std::move(request.metadata) };
    return MachineResponse::from(TRY(in_step(client.create(request.fingerprint, request.license_id, attributes), context)));
}

// The two-step procedures read the machine first and then act on the id the service returned,
// both on one client so that both calls reach the same account.

Result<MachineResponse, RpcError> update_machine(Context&, std::tuple<std::string, UpdateMachineRequestDto> input)
{
    auto& [id, dto] = input;
    auto client = TRY(client_for(find_context));
    auto found = TRY(in_step(client.get(id), find_context));
    auto updated = TRY(in_step(client.update(found.id, attributes_of(std::move(dto))), "Failed to update machine"));
    return MachineResponse::from(std::move(updated));
}

Result<Null, RpcError> deactivate_machine(Context&, std::string id)
{
    auto client = TRY(client_for(find_context));
    auto found = TRY(in_step(client.get(id), find_context));
    TRY(in_step(client.deactivate(found.id), "Failed to deactivate machine"));
    return Null {};
}

Result<MachineResponse, RpcError> reset_machine_heartbeat(Context&, std::string id)
{
    auto client = TRY(client_for(find_context));
    auto found = TRY(in_step(client.get(id), find_context));
    return MachineResponse::from(TRY(in_step(client.reset_heartbeat(found.id), "Failed to reset machine heartbeat")));
}

RouterFragment create_routes()
{
    return procedures_of({ "machine", "machines" }, as_query("list", &list_machines), as_query("get", &get_machine),
        as_mutation("create", &create_machine), as_mutation("update", &update_machine), as_mutation("deactivate", &deactivate_machine),
        as_mutation("reset", &reset_machine_heartbeat, "machine heartbeat"));
}

} // namespace quorvel_lib::api::handlers::machine
