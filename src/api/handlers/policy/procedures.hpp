#pragma once
// The policy procedures: list, read, create, update and delete the active account's policies.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "api/context.hpp"
#include "api/error.hpp"
#include "api/handlers/policy/records.hpp"
#include "api/router.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::policy {

// Registered under "policy.".
RouterFragment create_routes();

Result<std::vector<PolicyResponse>, RpcError> list_policies(Context&, std::optional<ListPoliciesRequestDto>);
Result<PolicyResponse, RpcError> get_policy(Context&, std::string id);
Result<PolicyResponse, RpcError> create_policy(Context&, CreatePolicyRequestDto);
Result<PolicyResponse, RpcError> update_policy(Context&, std::tuple<std::string, UpdatePolicyRequestDto>);
Result<records::Null, RpcError> delete_policy(Context&, std::string id);

} // namespace quorvel_lib::api::handlers::policy
