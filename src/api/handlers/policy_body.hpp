#pragma once
// The JSON:API documents that create and update a policy.

#include <nlohmann/json.hpp>

#include "api/handlers/policy_records.hpp"

namespace quorvel_lib::api::handlers::policy {

// "name" always, every other attribute when given (a strategy: when given and recognised),
// and the "product" relationship.
nlohmann::json create_policy_body(CreatePolicyRequestDto const&);

// Every attribute the record gives, under the create document's names and forms, and a null
// for each number the record clears; possibly none at all. No id and no relationships.
nlohmann::json update_policy_body(UpdatePolicyRequestDto const&);

} // namespace quorvel_lib::api::handlers::policy
