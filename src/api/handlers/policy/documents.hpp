#pragma once
// The service's policy documents: the policy as read from one JSON:API resource, its
// conversion into the record the page receives, and the documents that create and update one.

#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "api/handlers/policy/records.hpp"
#include "client/url.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::policy {

// The policy's values in the response's shape, but with every strategy still in the
// service's own text; the conversion turns known texts into display names.
struct ServicePolicy {
    PolicyResponse values;
};

// Fails (as a decoding failure) when an attribute that every policy has is missing or null,
// or any attribute present has the wrong JSON kind or does not fit its width.
Result<ServicePolicy, ServiceError> read_service_policy(util::JsonView const& resource);

PolicyResponse to_response(ServicePolicy policy);

// The JSON:API documents that create and update a policy.

// "name" always, every other attribute when given (a strategy: when given and recognised),
// and the "product" relationship.
nlohmann::json create_policy_body(CreatePolicyRequestDto const&);

// Every attribute the record gives, under the create document's names and forms, and a null
// for each number the record clears; possibly none at all. No id and no relationships.
nlohmann::json update_policy_body(UpdatePolicyRequestDto const&);

// The list query pairs of the given members, in their fixed order; none for no input.
client::QueryPairs list_query(ListPoliciesRequestDto const&);

} // namespace quorvel_lib::api::handlers::policy
