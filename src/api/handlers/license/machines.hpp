#pragma once
// The licence procedures that look at machines from a licence's side: list a licence's
// machines, activate a machine for a licence and deactivate a machine of a licence.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "api/context.hpp"
#include "api/handlers/machine/records.hpp"
#include "api/router.hpp"

namespace quorvel_lib::api::handlers::license {

struct ActivateMachineRequest {
    std::string license_id;
    std::string fingerprint;
    std::optional<std::string> name;
    std::optional<std::string> platform;
    std::optional<std::string> hostname;
    std::optional<std::string> ip;
    std::optional<std::int32_t> cores;
};

// Adds get_license_machines, activate_machine and deactivate_machine, in that order.
void add_machine_routes(RouterFragment&);

Result<std::vector<machine::MachineResponse>, RpcError> get_license_machines(Context&, std::string license_id);
Result<machine::MachineResponse, RpcError> activate_machine(Context&, ActivateMachineRequest request);
Result<records::Null, RpcError> deactivate_machine(Context&, std::tuple<std::string, std::string> input);

} // namespace quorvel_lib::api::handlers::license

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::license::ActivateMachineRequest> {
    using T = quorvel_lib::api::handlers::license::ActivateMachineRequest;
    static constexpr std::string_view name = "ActivateMachineRequest";
    static constexpr auto members = std::make_tuple(
        member("license_id", &T::license_id),
        member("fingerprint", &T::fingerprint),
        member("name", &T::name),
        member("platform", &T::platform),
        member("hostname", &T::hostname),
        member("ip", &T::ip),
        member("cores", &T::cores));
};
