#include "api/handlers/policy/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/policy/documents.hpp"

namespace quorvel_lib::api::handlers::policy {

namespace {

struct PolicyKind {
    using Response = PolicyResponse;
    static constexpr std::string_view collection = "policies";
    static constexpr StepTexts texts {
        .list = "Failed to fetch policies",
        .get = "Failed to fetch policy",
        .create = "Failed to create policy",
        .find = "Failed to find policy",
        .update = "Failed to update policy",
        .remove = "Failed to delete policy",
    };

    static Result<PolicyResponse, ServiceError> read(nlohmann::json const& resource)
    {
        return to_response(TRY(read_service_policy(resource)));
    }
};

using Calls = RecordCalls<PolicyKind>;

}

RouterFragment create_routes()
{
    RouterFragment f;
    f.query("list_policies", &list_policies)
        .query("get_policy", &get_policy)
        .mutation("create_policy", &create_policy)
        .mutation("update_policy", &update_policy)
        .mutation("delete_policy", &delete_policy);
    return f;
}

Result<std::vector<PolicyResponse>, RpcError> list_policies(Context&, std::optional<ListPoliciesRequestDto> input)
{
    client::QueryPairs query;
    if (input) {
        if (input->limit)
            query.emplace_back("limit", *input->limit);
        if (input->page_size)
            query.emplace_back("page[size]", *input->page_size);
        if (input->page_number)
            query.emplace_back("page[number]", *input->page_number);
        if (input->product_id)
            query.emplace_back("product", *input->product_id);
    }
    return Calls::list(std::move(query));
}

Result<PolicyResponse, RpcError> get_policy(Context&, std::string id) { return Calls::get(std::move(id)); }

Result<PolicyResponse, RpcError> create_policy(Context&, CreatePolicyRequestDto input) { return Calls::create(create_policy_body(input)); }

Result<PolicyResponse, RpcError> update_policy(Context&, std::tuple<std::string, UpdatePolicyRequestDto> input)
{
    auto& [id, changes] = input;
    return Calls::update(std::move(id), update_policy_body(changes));
}

Result<records::Null, RpcError> delete_policy(Context&, std::string id) { return Calls::remove(std::move(id)); }

} // namespace quorvel_lib::api::handlers::policy
