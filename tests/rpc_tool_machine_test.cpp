// The machine procedures through the real quorvel-rpc, on an account at the public address and
// on a self-hosted one.

#include "machine_fixture.hpp"
#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolMachines = RpcToolFixture;

std::vector<ProcedureRow> machine_rows()
{
    // What a read of the asked id returns: the service's own id, which the act must use.
    auto found = [] { return machine_answer(machine_resource("m-real")); };
    // Both dates as the service wrote them ("...000Z" and "...14:00:00+02:00"), in UTC.
    auto dated = [](json excerpt) {
        excerpt["created"] = "2025-06-01T12:00:00+00:00";
        excerpt["updated"] = "2025-06-01T12:00:00+00:00";
        return excerpt;
    };
    return {
        { "query", "machine.list_machines", { { "license", "L1" }, { "metadata", { { "tier", "pro" }, { "seats", 3 } } }, { "limit", 4294967295u } },
            { { "GET", "/machines?license=L1&metadata%5Bseats%5D=3&metadata%5Btier%5D=pro&limit=4294967295",
                Answer::json(200, { { "data", json::array({ machine_resource("m1") }) } }) } },
            json::array({ dated({ { "id", "m1" }, { "fingerprint", "fp-m1" } }) }) },
        { "query", "machine.get_machine", "m1", { { "GET", "/machines/m1", machine_answer(machine_resource("m1", { { "name", "box" } })) } },
            dated({ { "id", "m1" }, { "name", "box" } }) },
        { "mutation", "machine.create_machine", { { "fingerprint", "fp-new" }, { "license_id", "L1" }, { "metadata", { { "a", 1 } } } },
            { { "POST", "/machines", machine_answer(machine_resource("new", { { "metadata", { { "a", 1 } } } }), 201) } },
            { { "id", "new" }, { "metadata", { { "a", 1 } } } } },
        { "mutation", "machine.update_machine", json::array({ "m 1", { { "name", "renamed" } } }),
            { { "GET", "/machines/m%201", found() }, { "PATCH", "/machines/m-real", machine_answer(machine_resource("m-real", { { "name", "renamed" } })) } },
            { { "id", "m-real" }, { "name", "renamed" } } },
        { "mutation", "machine.deactivate_machine", "m 1",
            { { "GET", "/machines/m%201", found() }, { "DELETE", "/machines/m-real", Answer::empty(204) } }, nullptr },
        { "mutation", "machine.reset_machine_heartbeat", "m 1",
            { { "GET", "/machines/m%201", found() },
                { "POST", "/machines/m-real/actions/reset", machine_answer(machine_resource("m-real", { { "heartbeatStatus", "NOT_STARTED" } })) } },
            { { "id", "m-real" }, { "heartbeat_status", "NOT_STARTED" } } },
    };
}

}

TEST_F(RpcToolMachines, EveryMachineProcedureReachesBothAccountForms)
{
    run_on_both(machine_rows());
}
