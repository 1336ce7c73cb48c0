#pragma once
// A procedure's answer read back into a JSON tree, for tests that compare whole results.

#include <nlohmann/json.hpp>

#include "api/router.hpp"

namespace quorvel_test {

inline quorvel_lib::Result<nlohmann::json, quorvel_lib::api::RpcError> answer_tree(quorvel_lib::api::Outcome outcome)
{
    if (!outcome)
        return std::move(outcome).release_error();
    return nlohmann::json::parse(outcome->json);
}

} // namespace quorvel_test
