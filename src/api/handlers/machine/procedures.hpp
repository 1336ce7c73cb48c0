#pragma once
// The machine procedures: list, read, create, update, deactivate and reset the heartbeat of
// the active account's machines.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "api/context.hpp"
#include "api/error.hpp"
#include "api/handlers/common/routes.hpp"
#include "api/handlers/machine/records.hpp"
#include "api/router.hpp"
#include "client/url.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::machine {

// The machine on the shared record path (common/record_calls.hpp), for the machine procedures
// and the licence-side ones. A successful deactivation's body is of no use, so it is not read.
struct MachineKind {
    using Response = MachineResponse;
    static constexpr std::string_view collection = "machines";
    static constexpr KindNames names { "machine", "machines" };
    static constexpr bool reads_delete_answer = false;

    static constexpr auto read_document = &read_machine_answer;
    static constexpr auto read_list_document = &read_machine_list_answer;
    static constexpr auto to_response = &MachineResponse::from;
};

// The pairs of a machine list query, as the shared client sends them.
client::QueryPairs list_query(MachineFilter const&);

RouterFragment create_routes();

Result<std::vector<MachineResponse>, RpcError> list_machines(Context&, std::optional<MachineListFiltersDto> filters);
Result<MachineResponse, RpcError> get_machine(Context&, std::string id);
Result<MachineResponse, RpcError> create_machine(Context&, CreateMachineRequestDto request);
Result<MachineResponse, RpcError> update_machine(Context&, std::tuple<std::string, UpdateMachineRequestDto> input);
Result<records::Null, RpcError> deactivate_machine(Context&, std::string id);
Result<MachineResponse, RpcError> reset_machine_heartbeat(Context&, std::string id);

} // namespace quorvel_lib::api::handlers::machine
