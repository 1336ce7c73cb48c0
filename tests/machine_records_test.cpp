// The machine records as the page meets them: which inputs the procedures accept, and how a
// machine is written back.

#include "support/service_json.hpp"
#include "machine_fixture.hpp"

#include "api/handlers/license/machines.hpp"
#include "api/handlers/machine/records.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers;
using namespace quorvel_test;
using nlohmann::json;

namespace {

struct InputCase {
    char const* method;
    char const* key;
    char const* input;  // JSON text; nullptr sends no input at all
    bool accepted;
};

std::ostream& operator<<(std::ostream& o, InputCase const& c) { return o << c.key << " " << (c.input ? c.input : "(none)"); }

class MachineInputs : public MachineFixture, public ::testing::WithParamInterface<InputCase> { };

}

// A refused input is answered with the router's input error and reaches nothing; an accepted
// one reaches the procedure (whose call the stand-in then answers with a scripted failure).
TEST_P(MachineInputs, ReadOnlyWhatTheRecordsAllow)
{
    auto const& c = GetParam();
    service.set_default(Answer::error(422, "STOP", "stopped here"));
    std::optional<json> input;
    if (c.input)
        input = json::parse(c.input);
    auto r = rpc(h, c.method, c.key, input);
    EXPECT_FALSE(r.ok);
    if (c.accepted) {
        EXPECT_NE(r.message, "error deserializing procedure arguments") << c;
        EXPECT_GE(service.count(), 1u) << c;
    } else {
        EXPECT_EQ(r.code, 400) << c;
        EXPECT_EQ(r.message, "error deserializing procedure arguments") << c;
        EXPECT_EQ(service.count(), 0u) << c;
    }
}

INSTANTIATE_TEST_SUITE_P(ListFilters, MachineInputs,
    ::testing::Values(
        InputCase { "query", "machine.list_machines", "null", true },
        InputCase { "query", "machine.list_machines", nullptr, true },
        InputCase { "query", "machine.list_machines", "{}", true },
        InputCase { "query", "machine.list_machines", R"({"limit": 20, "foo": 1})", true },
        InputCase { "query", "machine.list_machines", R"({"license": ""})", true },
        InputCase { "query", "machine.list_machines", R"({"limit": 4294967295})", true },
        InputCase { "query", "machine.list_machines", R"({"limit": -1})", false },
        InputCase { "query", "machine.list_machines", R"({"limit": 20.5})", false },
        InputCase { "query", "machine.list_machines", R"({"limit": 20.0})", false },
        InputCase { "query", "machine.list_machines", R"({"limit": 4294967296})", false },
        InputCase { "query", "machine.list_machines", R"({"limit": "20"})", false },
        InputCase { "query", "machine.list_machines", R"({"metadata": []})", false },
        InputCase { "query", "machine.list_machines", R"("abc")", false },
        InputCase { "query", "machine.list_machines", "[null,null,null,null,null,null,null,null,null,null,null,null,null,null]", true },
        InputCase { "query", "machine.list_machines", "[null,null,null,null,null,null,null,null,null,null,null,null,null]", false },
        InputCase { "query", "machine.list_machines", "[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]", true },
        InputCase { "query", "machine.list_machines", "[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]", false }));

INSTANTIATE_TEST_SUITE_P(CreateAndUpdate, MachineInputs,
    ::testing::Values(
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "fp-1", "license_id": "L1"})", true },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "fp-1", "license_id": "L1", "cores": -1})", true },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "", "license_id": ""})", true },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "f", "license_id": "L", "metadata": {"n": 1, "t": "x", "l": [1]}})", true },
        InputCase { "mutation", "machine.create_machine", R"(["fp-1", null, null, null, null, null, null, "L1"])", true },
        InputCase { "mutation", "machine.create_machine", R"(["fp-1", null, null, null, null, null, null])", false },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "fp-1"})", false },
        InputCase { "mutation", "machine.create_machine", R"({"license_id": "L1"})", false },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": null, "license_id": "L1"})", false },
        InputCase { "mutation", "machine.create_machine", "null", false },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "f", "license_id": "L", "cores": 2147483648})", false },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "f", "license_id": "L", "cores": 2.5})", false },
        InputCase { "mutation", "machine.create_machine", R"({"fingerprint": "f", "license_id": "L", "metadata": []})", false },
        InputCase { "mutation", "machine.update_machine", R"(["m1", {"cores": 1}])", true },
        InputCase { "mutation", "machine.update_machine", R"(["m1", {"name": null}])", true },
        InputCase { "mutation", "machine.update_machine", R"(["m1", [null, null, null, null, 2, null]])", true },
        InputCase { "mutation", "machine.update_machine", R"(["m1"])", false },
        InputCase { "mutation", "machine.update_machine", R"(["m1", {}, 1])", false },
        InputCase { "mutation", "machine.update_machine", R"([5, {}])", false },
        InputCase { "mutation", "machine.update_machine", R"(["m1", null])", false },
        InputCase { "mutation", "machine.update_machine", R"({"id": "m1"})", false },
        InputCase { "mutation", "machine.update_machine", R"(["m1", [null, null, null, null, null]])", false }));

INSTANTIATE_TEST_SUITE_P(Identifiers, MachineInputs,
    ::testing::Values(
        InputCase { "query", "machine.get_machine", R"("m1")", true },
        InputCase { "query", "machine.get_machine", "5", false },
        InputCase { "query", "machine.get_machine", "null", false },
        InputCase { "mutation", "machine.deactivate_machine", R"(["m1"])", false },
        InputCase { "mutation", "machine.reset_machine_heartbeat", "{}", false },
        InputCase { "query", "license.get_license_machines", R"("L1")", true },
        InputCase { "query", "license.get_license_machines", "null", false }));

INSTANTIATE_TEST_SUITE_P(LicenceMachines, MachineInputs,
    ::testing::Values(
        InputCase { "mutation", "license.activate_machine", R"({"license_id": "L1", "fingerprint": "fp"})", true },
        InputCase { "mutation", "license.activate_machine", R"(["L1", "fp", null, null, null, null, 4])", true },
        InputCase { "mutation", "license.activate_machine", R"(["L1", "fp", null, null, null, null])", false },
        InputCase { "mutation", "license.activate_machine", R"({"fingerprint": "fp"})", false },
        InputCase { "mutation", "license.activate_machine", R"({"license_id": "L1", "fingerprint": null})", false },
        InputCase { "mutation", "license.activate_machine", "null", false },
        InputCase { "mutation", "license.deactivate_machine", R"(["L1", "m1"])", true },
        InputCase { "mutation", "license.deactivate_machine", R"({"license_id": "L1", "machine_id": "m1"})", false },
        InputCase { "mutation", "license.deactivate_machine", R"(["m1"])", false },
        InputCase { "mutation", "license.deactivate_machine", R"(["L1", "m1", "x"])", false },
        InputCase { "mutation", "license.deactivate_machine", R"(["L1", null])", false }));

TEST(MachineResponseRecord, DatesAreWrittenInUtcWithTheShortestExactFraction)
{
    struct Case {
        char const* service;
        char const* written;
    } cases[] = {
        { "2025-06-01T12:00:00.000Z", "2025-06-01T12:00:00+00:00" },
        { "2025-06-01T12:00:00.250Z", "2025-06-01T12:00:00.250+00:00" },
        { "2025-06-01T14:00:00+02:00", "2025-06-01T12:00:00+00:00" },
        { "2025-06-01T00:30:00-01:00", "2025-06-01T01:30:00+00:00" },
        { "2025-06-01T12:00:00.123456Z", "2025-06-01T12:00:00.123456+00:00" },
        { "2025-06-01T12:00:00.123456789Z", "2025-06-01T12:00:00.123456789+00:00" },
        { "2025-06-01T12:00:00.1Z", "2025-06-01T12:00:00.100+00:00" },
    };
    for (auto const& c : cases) {
        auto record = machine::read_machine(quorvel_test::in_place(machine_resource("m1", { { "created", c.service }, { "updated", c.service } })));
        ASSERT_TRUE(record) << c.service;
        auto written = records::write(machine::MachineResponse::from(std::move(record).value()));
        EXPECT_EQ(written["created"], c.written) << c.service;
        EXPECT_EQ(written["updated"], c.written) << c.service;
    }
}

TEST(MachineResponseRecord, EveryMemberIsWrittenAndNoRelationship)
{
    json relationships = license_relationship("L1");
    relationships["product"] = { { "data", { { "type", "products" }, { "id", "P1" } } } };
    relationships["owner"] = { { "data", { { "type", "users" }, { "id", "U1" } } } };
    auto record = machine::read_machine(quorvel_test::in_place(machine_resource("m1", { { "metadata", json::object() } }, relationships)));
    ASSERT_TRUE(record);
    auto written = records::write(machine::MachineResponse::from(std::move(record).value()));
    std::vector<std::string> names;
    for (auto const& [name, value] : written.items())
        names.push_back(name);
    std::vector<std::string> expected = { "cores", "created", "fingerprint", "heartbeat_duration", "heartbeat_status", "hostname", "id",
        "ip", "metadata", "name", "platform", "require_heartbeat", "updated" };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(written["metadata"], json::object());
    EXPECT_EQ(written["name"], nullptr);
    EXPECT_EQ(written.dump().find("L1"), std::string::npos);
    EXPECT_EQ(written.dump().find("P1"), std::string::npos);
    EXPECT_EQ(written.dump().find("U1"), std::string::npos);
}
