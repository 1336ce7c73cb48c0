// The licence procedures that act on machines: a licence's machine list, activation and
// deactivation with its warning.

#include "machine_fixture.hpp"

#include "support/log_capture.hpp"

using namespace quorvel_lib;
using namespace quorvel_test;
using nlohmann::json;

namespace {

using LicenceMachineProcedures = MachineFixture;

std::vector<CapturedRecord> licence_records(LogCapture& logs)
{
    std::vector<CapturedRecord> out;
    for (auto& r : logs.records())
        if (r.target == "quorvel_lib::api::handlers::license")
            out.push_back(r);
    return out;
}

}

TEST_F(LicenceMachineProcedures, LicenceMachinesAreListedWithTheLicenceAndLimitOnly)
{
    struct Case {
        char const* license;
        char const* target;
    } cases[] = {
        { "L1", "/v1/machines?license=L1&limit=100" },
        { "", "/v1/machines?license=&limit=100" },
        { "a&b c", "/v1/machines?license=a%26b+c&limit=100" },
    };
    json data = { machine_resource("m2"), machine_resource("m1") };
    for (auto const& c : cases) {
        service.clear();
        service.on("GET", "/v1/machines", Answer::json(200, { { "data", data } }));
        auto r = query("license.get_license_machines", c.license);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.data.size(), 2u);
        EXPECT_EQ(r.data[0]["id"], "m2");
        EXPECT_EQ(r.data[1]["id"], "m1");
        auto sent = service.last();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        expect_service_headers(sent);
        EXPECT_EQ(sent.header("Content-Type"), "application/vnd.api+json");
    }

    service.clear();
    service.set_default(Answer::error(403, "TOKEN_INVALID", "bad token"));
    auto r = query("license.get_license_machines", "L1");
    EXPECT_EQ(r.code, 401);
    EXPECT_EQ(r.message, "Failed to fetch machines: Invalid token TOKEN_INVALID: bad token");
}

TEST_F(LicenceMachineProcedures, ActivationCreatesAMachineWithoutMetadata)
{
    struct Case {
        json input;
        char const* attributes;
        char const* license;
    } cases[] = {
        { { { "license_id", "L1" }, { "fingerprint", "fp" } }, R"({"fingerprint":"fp"})", "L1" },
        { { { "license_id", "L1" }, { "fingerprint", "fp" }, { "metadata", { { "a", 1 } } } }, R"({"fingerprint":"fp"})", "L1" },
        { json { "L2", "fp", nullptr, nullptr, nullptr, nullptr, 4 }, R"({"fingerprint":"fp","cores":4})", "L2" },
        { json { "L3", "", "n", "p", "h", "i", 0 }, R"({"fingerprint":"","name":"n","platform":"p","hostname":"h","ip":"i","cores":0})", "L3" },
    };
    for (auto const& c : cases) {
        service.clear();
        service.on("POST", "/v1/machines", machine_answer(machine_resource("new"), 201));
        auto r = mutation("license.activate_machine", c.input);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.data["id"], "new");
        auto sent = service.last();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/v1/machines");
        expect_service_headers(sent);
        EXPECT_EQ(sent.header("Content-Type"), "application/vnd.api+json");
        json expected = { { "data", { { "type", "machines" }, { "attributes", json::parse(c.attributes) },
                                        { "relationships", license_relationship(c.license) } } } };
        EXPECT_EQ(sent.json_body(), expected) << sent.body;
    }

    service.set_default(Answer::error(422, "MACHINE_LIMIT_EXCEEDED", "too many"));
    service.clear();
    auto r = mutation("license.activate_machine", json { { "license_id", "L1" }, { "fingerprint", "fp" } });
    EXPECT_EQ(r.code, 400) << "a refusal asking again cannot change";
    EXPECT_EQ(r.message, "Failed to activate machine: Machine limit exceeded");
}

TEST_F(LicenceMachineProcedures, DeactivationWarnsOnlyWhenTheMachineNamesAnotherLicence)
{
    struct Case {
        char const* label;
        json relationships;
        std::optional<std::string> warning;
    } cases[] = {
        { "another licence", license_relationship("L2"), "Deactivated machine m1 that was associated with license L2, expected L1" },
        { "the same licence", license_relationship("L1"), std::nullopt },
        { "no licence", json::object(), std::nullopt },
        { "empty relationship", { { "license", { { "data", nullptr } } } }, std::nullopt },
        { "differs by case", license_relationship("l1"), "Deactivated machine m1 that was associated with license l1, expected L1" },
    };
    for (auto const& c : cases) {
        auto logs = LogCapture::attach();
        service.clear();
        service.on("GET", "/v1/machines/m1", machine_answer(machine_resource("M-1", json::object(), c.relationships)));
        service.on("DELETE", "/v1/machines/M-1", Answer::empty(204));
        auto r = mutation("license.deactivate_machine", json { "L1", "m1" });
        ASSERT_TRUE(r.ok) << c.label << ": " << r.message;
        EXPECT_EQ(r.data, nullptr);
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), 2u) << c.label;
        EXPECT_EQ(sent[0].target, "/v1/machines/m1");
        EXPECT_EQ(sent[1].method, "DELETE");
        EXPECT_EQ(sent[1].target, "/v1/machines/M-1");
        expect_service_headers(sent[1]);
        auto records = licence_records(*logs);
        if (c.warning) {
            ASSERT_EQ(records.size(), 1u) << c.label;
            EXPECT_EQ(records[0].level, log::Level::Warn);
            EXPECT_EQ(records[0].target, "quorvel_lib::api::handlers::license");
            EXPECT_EQ(records[0].message, *c.warning);
        } else {
            EXPECT_TRUE(records.empty()) << c.label;
        }
    }
    log::attach(nullptr);
}

TEST_F(LicenceMachineProcedures, DeactivationFailuresWriteNoWarning)
{
    auto logs = LogCapture::attach();
    service.on("GET", "/v1/machines/m9", Answer::error(404, "NOT_FOUND", "no such machine"));
    auto r = mutation("license.deactivate_machine", json { "L1", "m9" });
    EXPECT_EQ(r.code, 404);
    EXPECT_EQ(r.message, "Failed to find machine: Resource not found NOT_FOUND: no such machine");
    EXPECT_EQ(service.count(), 1u);

    service.clear();
    service.on("GET", "/v1/machines/m1", machine_answer(machine_resource("m1", json::object(), license_relationship("L2"))));
    service.on("DELETE", "/v1/machines/m1", Answer::error(422, "LOCKED", "cannot go"));
    r = mutation("license.deactivate_machine", json { "L1", "m1" });
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message, "Failed to deactivate machine: API Error LOCKED: cannot go");
    EXPECT_EQ(service.count(), 2u);

    r = mutation("license.deactivate_machine", json { "L1", ".." });
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message.rfind("Failed to find machine: ", 0), 0u);
    EXPECT_EQ(service.count(), 2u);

    EXPECT_TRUE(licence_records(*logs).empty());
    log::attach(nullptr);
}
