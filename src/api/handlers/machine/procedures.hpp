#pragma once
// The machine procedures: list, read, create, update, deactivate and reset the heartbeat of
// the active account's machines.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "api/context.hpp"
#include "api/error.hpp"
#include "api/handlers/machine/records.hpp"
#include "api/router.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::machine {

RouterFragment create_routes();

Result<std::vector<MachineResponse>, RpcError> list_machines(Context&, std::optional<MachineListFiltersDto> filters);
Result<MachineResponse, RpcError> get_machine(Context&, std::string id);
Result<MachineResponse, RpcError> create_machine(Context&, CreateMachineRequestDto request);
Result<MachineResponse, RpcError> update_machine(Context&, std::tuple<std::string, UpdateMachineRequestDto> input);
Result<records::Null, RpcError> deactivate_machine(Context&, std::string id);
Result<MachineResponse, RpcError> reset_machine_heartbeat(Context&, std::string id);

} // namespace quorvel_lib::api::handlers::machine
