#pragma once
// The service policy as read from one JSON:API resource, and its conversion into the record
// the page receives.

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "api/handlers/policy_records.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::policy {

// The policy's values in the response's shape, but with every strategy still in the
// service's own text; the conversion turns known texts into display names.
struct ServicePolicy {
    PolicyResponse values;
};

// Fails (as a decoding failure) when an attribute that every policy has is missing or null,
// or any attribute present has the wrong JSON kind or does not fit its width.
Result<ServicePolicy, ServiceError> read_service_policy(nlohmann::json const& resource);

PolicyResponse to_response(ServicePolicy policy);

} // namespace quorvel_lib::api::handlers::policy
