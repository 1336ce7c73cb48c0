#include "api/handlers/license/machines.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/machine/procedures.hpp"
#include "util/log.hpp"

namespace quorvel_lib::api::handlers::license {

using machine::MachineKind;
using machine::MachineResponse;
using records::Null;

namespace {

constexpr std::string_view log_target = "quorvel_lib::api::handlers::license";

// A licence's machines in one answer of the service; there is no paging through them.
constexpr std::uint32_t license_machines_limit = 100;

} // namespace

Result<std::vector<MachineResponse>, RpcError> get_license_machines(Context&, std::string license_id)
{
    machine::MachineFilter filter;
    filter.license = std::move(license_id);
    filter.limit = license_machines_limit;
    return RecordCalls<MachineKind>::list(machine::list_query(filter));
}

Result<MachineResponse, RpcError> activate_machine(Context&, ActivateMachineRequest request)
{
    constexpr std::string_view context = "Failed to activate machine";
    machine::MachineAttributes attributes { std::move(request.name), std::move(request.platform), std::move(request.hostname),
        std::move(request.ip), request.cores, std::nullopt };
    return RecordCalls<MachineKind>::create(machine::machine_create_document(request.fingerprint, request.license_id, attributes), context);
}

Result<Null, RpcError> deactivate_machine(Context&, std::tuple<std::string, std::string> input)
{
    constexpr std::string_view find_context = "Failed to find machine";
    auto const& [license_id, machine_id] = input;
    // The licence the machine belongs to is only in the service's record, so the machine is
    // read here as the service has it; one client for the read and the deactivation, so both
    // reach the same account.
    using client::ServiceClient;
    auto service = TRY(in_step(ServiceClient::current(), find_context));
    auto answer = TRY(in_step(service.get({ std::string(MachineKind::collection), machine_id }), find_context));
    auto found = TRY(in_step(machine::read_machine_answer(answer.root()), find_context));
    TRY(in_step(service.remove({ std::string(MachineKind::collection), found.id }, ServiceClient::DeleteAnswer::ignored),
        "Failed to deactivate machine"));
    // The licence named by the page never stops the deactivation; a mismatch is only noted.
    if (found.license_id && *found.license_id != license_id)
        log::warn(log_target, "Deactivated machine {} that was associated with license {}, expected {}", machine_id, *found.license_id, license_id);
    return Null {};
}

void add_machine_routes(RouterFragment& f)
{
    add_procedures(f, { "license", "licenses" }, as_query("get", &get_license_machines, "license machines"),
        as_mutation("activate", &activate_machine, "machine"), as_mutation("deactivate", &deactivate_machine, "machine"));
}

} // namespace quorvel_lib::api::handlers::license
