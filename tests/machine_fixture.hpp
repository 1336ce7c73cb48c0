#pragma once
// A stand-in service, the active account pointing at it and the bridge with the real router,
// for the machine suites; and machine documents as the service writes them.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "api/routes.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"

namespace quorvel_test {

// A machine resource object with the attributes the service always sends; `patch` is merged
// into the attributes (null removes one).
inline nlohmann::json machine_resource(std::string const& id, nlohmann::json patch = nlohmann::json::object(),
    nlohmann::json relationships = nlohmann::json::object())
{
    nlohmann::json attributes = {
        { "fingerprint", "fp-" + id },
        { "requireHeartbeat", false },
        { "heartbeatStatus", "NOT_STARTED" },
        { "created", "2025-06-01T12:00:00.000Z" },
        { "updated", "2025-06-01T14:00:00+02:00" },
    };
    attributes.merge_patch(patch);
    return { { "id", id }, { "type", "machines" }, { "attributes", attributes }, { "relationships", relationships } };
}

inline nlohmann::json license_relationship(std::string const& license_id)
{
    return { { "license", { { "data", { { "type", "licenses" }, { "id", license_id } } } } } };
}

inline Answer machine_answer(nlohmann::json resource, int status = 200)
{
    return Answer::json(status, { { "data", std::move(resource) } });
}

struct MachineFixture : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    RpcHarness h { quorvel_lib::api::create_rpc_router() };

    RpcOutcome query(std::string const& key, std::optional<nlohmann::json> input = std::nullopt) { return rpc(h, "query", key, std::move(input)); }
    RpcOutcome mutation(std::string const& key, std::optional<nlohmann::json> input = std::nullopt) { return rpc(h, "mutation", key, std::move(input)); }
};

// The headers every machine call carries, whatever its method.
inline void expect_service_headers(RecordedRequest const& r)
{
    EXPECT_EQ(r.header("Accept"), "application/vnd.api+json");
    EXPECT_EQ(r.header("Keygen-Version"), "1.7");
    EXPECT_EQ(r.header("Authorization"), "Bearer test-token");
    EXPECT_EQ(r.header("User-Agent"), "Quorvel/1.0.0");
    EXPECT_FALSE(r.has_header("Keygen-Environment"));
}

} // namespace quorvel_test
