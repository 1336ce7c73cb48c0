// The licence, licence-machine and service-information procedures through the real quorvel-rpc,
// on an account at the public address and on a self-hosted one.

#include "machine_fixture.hpp"
#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolLicences = RpcToolFixture;

Answer licence(std::string const& id, int status = 200)
{
    return Answer::json(status, { { "data", license_resource(id, { { "key", "K-" + id }, { "name", "Pro" }, { "status", "ACTIVE" }, { "expiry", "2025-12-31T23:59:59+02:00" } }) } });
}

json licence_excerpt(std::string const& id) { return { { "id", id }, { "key", "K-" + id }, { "name", "Pro" }, { "expiry", "2025-12-31T21:59:59+00:00" } }; }

Answer ping(std::vector<std::pair<std::string, std::string>> headers)
{
    Answer a = Answer::text(200, R"({"meta":{"message":"Pong!"}})", "application/json");
    a.headers = std::move(headers);
    return a;
}

std::vector<ProcedureRow> licence_rows()
{
    json list = { { "data", json::array({ license_resource("L2", { { "name", "Pro" } }), license_resource("L1", { { "name", "Pro" } }) }) } };
    return {
        { "query", "license.list_licenses", { { "status", "active" }, { "limit", 10 } }, { { "GET", "/licenses?limit=10&status=active", Answer::json(200, list) } },
            json::array({ { { "id", "L2" } }, { { "id", "L1" } } }) },
        { "query", "license.get_license", "L1", { { "GET", "/licenses/L1", licence("L1") } }, licence_excerpt("L1") },
        { "query", "license.get_license", "a/b c", { { "GET", "/licenses/a%2Fb%20c", licence("L1") } }, licence_excerpt("L1") },
        { "mutation", "license.create_license", { { "policy", "P1" }, { "name", "Pro" } }, { { "POST", "/licenses", licence("L3", 201) } }, licence_excerpt("L3") },
        { "mutation", "license.update_license", json::array({ "L1", { { "max_machines", 5 } } }), { { "PATCH", "/licenses/L1", licence("L1") } }, licence_excerpt("L1") },
        { "mutation", "license.delete_license", "L1", { { "DELETE", "/licenses/L1", Answer::empty(204) } }, nullptr },
        { "mutation", "license.suspend_license", "L1", { { "POST", "/licenses/L1/actions/suspend", licence("L1") } }, licence_excerpt("L1") },
        { "mutation", "license.reinstate_license", "L1", { { "POST", "/licenses/L1/actions/reinstate", licence("L1") } }, licence_excerpt("L1") },
        { "mutation", "license.renew_license", "L1", { { "POST", "/licenses/L1/actions/renew", licence("L1") } }, licence_excerpt("L1") },
        { "mutation", "license.revoke_license", "L1", { { "DELETE", "/licenses/L1/actions/revoke", Answer::empty(204) } }, nullptr },

        { "query", "license.get_license_machines", "L1",
            { { "GET", "/machines?license=L1&limit=100", Answer::json(200, { { "data", json::array({ machine_resource("m2"), machine_resource("m1") }) } }) } },
            json::array({ { { "id", "m2" } }, { { "id", "m1" }, { "created", "2025-06-01T12:00:00+00:00" } } }) },
        { "mutation", "license.activate_machine", { { "license_id", "L1" }, { "fingerprint", "fp-new" }, { "cores", 4 } },
            { { "POST", "/machines", machine_answer(machine_resource("new", { { "cores", 4 } }), 201) } },
            { { "id", "new" }, { "fingerprint", "fp-new" }, { "cores", 4 } } },
        // The machine is read first and deactivated under the id the service returned.
        { "mutation", "license.deactivate_machine", json::array({ "L1", "m 1" }),
            { { "GET", "/machines/m%201", machine_answer(machine_resource("m-real", json::object(), license_relationship("L1"))) },
                { "DELETE", "/machines/m-real", Answer::empty(204) } },
            nullptr },

        // The ping carries no Keygen-Version.
        { "query", "service_info.supports_product_code", nullptr, { { "GET", "/ping", ping({ { "Keygen-Version", "1.10" } }), false } }, true },
        { "query", "service_info.get_service_info", nullptr,
            { { "GET", "/ping", ping({ { "X-Api-Version", "1.7" }, { "Date", "Tue, 01 Jul 2025 10:00:00 GMT" } }), false } },
            { { "api_version", "1.7" }, { "timestamp", "Tue, 01 Jul 2025 10:00:00 GMT" }, { "message", R"({"meta":{"message":"Pong!"}})" },
                { "headers", { { "x-api-version", "1.7" } } } } },
    };
}

}

TEST_F(RpcToolLicences, EveryLicenceAndServiceInfoProcedureReachesBothAccountForms)
{
    run_on_both(licence_rows());
}
