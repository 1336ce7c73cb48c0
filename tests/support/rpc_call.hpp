#pragma once
// Calls one procedure through the bridge and takes its answer apart.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/rpc_harness.hpp"

namespace quorvel_test {

struct RpcOutcome {
    bool ok = false;
    nlohmann::json data;  // the result, when ok
    int code = 0;         // the error's code, when not
    std::string message;  // the error's message, when not
};

inline RpcOutcome rpc(RpcHarness& h, std::string const& method, std::string const& key, std::optional<nlohmann::json> input = std::nullopt)
{
    nlohmann::json params = { { "path", key } };
    if (input)
        params["input"] = *input;
    nlohmann::json request = { { "id", "t" }, { "method", method }, { "params", params } };
    auto answer = nlohmann::json::parse(h.call(request.dump()), nullptr, false);
    RpcOutcome out;
    if (answer.is_discarded() || !answer.contains("result"))
        return out;
    auto const& result = answer["result"];
    if (result.value("type", "") == "response") {
        out.ok = true;
        out.data = result["data"];
    } else {
        out.code = result["data"].value("code", 0);
        out.message = result["data"].value("message", "");
    }
    return out;
}

} // namespace quorvel_test
