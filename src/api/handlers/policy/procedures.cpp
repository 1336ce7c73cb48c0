#include "api/handlers/policy/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/policy/documents.hpp"

namespace quorvel_lib::api::handlers::policy {

namespace {

struct PolicyKind {
    using Response = PolicyResponse;
    using ListInput = ListPoliciesRequestDto;
    using CreateInput = CreatePolicyRequestDto;
    using UpdateInput = UpdatePolicyRequestDto;
    static constexpr std::string_view collection = "policies";
    static constexpr KindNames names { "policy", "policies" };

    static constexpr auto read_resource = &read_service_policy;
    static constexpr auto to_response = &policy::to_response;
    static constexpr auto list_query = &policy::list_query;
    static constexpr auto create_body = &create_policy_body;
    static constexpr auto update_body = &update_policy_body;
};

}

RouterFragment create_routes() { return usual_procedures<PolicyKind>(); }

} // namespace quorvel_lib::api::handlers::policy
