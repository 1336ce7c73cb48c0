#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/settings_file.hpp"

using quorvel_test::ChildProcess;
using quorvel_test::TempDir;
using Json = nlohmann::json;

namespace {

constexpr char const* machine_id = "rpc-tool-machine";

struct QuorvelRpc : ::testing::Test {
    TempDir dir;
    std::filesystem::path data = dir.path() / "data";
    std::filesystem::path file = data / "settings.dat";
    std::filesystem::path errors = dir.path() / "stderr.txt";
    int next_id = 0;

    std::unique_ptr<ChildProcess> start()
    {
        // A loopback address that nothing listens on: no request may leave the machine.
        return std::make_unique<ChildProcess>(std::vector<std::string> { QUORVEL_RPC_TOOL, "--data-dir", data.string(), "--machine-id", machine_id, "--public-api-url", "http://127.0.0.1:9" }, errors);
    }
    Json call(ChildProcess& tool, std::string const& method, std::string const& path, std::string const& input = "null")
    {
        int id = ++next_id;
        tool.write_line(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":{"path":")" + path + R"(","input":)" + input + "}}");
        auto answer = Json::parse(tool.read_line());
        EXPECT_EQ(answer["id"], id);
        return answer["result"];
    }
    Json on_disk() const { return quorvel_test::decrypt_settings(file, machine_id).value(); }
    static Json ok(char const* message) { return { { "type", "response" }, { "data", { { "success", true }, { "message", message } } } }; }
};

std::string id_of(Json const& accounts, std::string const& name)
{
    for (auto const& a : accounts)
        if (a["name"] == name)
            return a["id"];
    return {};
}

}

TEST_F(QuorvelRpc, EverySettingsProcedureRoundTripsThroughTheRealTool)
{
    auto tool = start();
    ASSERT_TRUE(tool->running());

    EXPECT_EQ(call(*tool, "query", "settings.get_active_account")["data"], nullptr);
    EXPECT_FALSE(std::filesystem::exists(file)) << "start-up writes nothing";

    EXPECT_EQ(call(*tool, "mutation", "settings.add_account", R"({"name":"b","account_id":"acc-b","token":"tok-b","domain":""})"), ok("Account added successfully"));
    auto disk = on_disk();
    ASSERT_EQ(disk["accounts"].size(), 1u);
    std::string b = disk["active_account_id"];
    EXPECT_EQ(disk["accounts"][b]["token"], "tok-b");
    EXPECT_EQ(disk["accounts"][b]["is_active"], true);

    EXPECT_EQ(call(*tool, "mutation", "settings.add_account", R"(["B","acc-B","tok-B","kg.example"])"), ok("Account added successfully"));
    EXPECT_EQ(call(*tool, "mutation", "settings.add_account", R"({"name":"a","account_id":"acc-a","token":"tok-a","domain":"http://127.0.0.1:9"})"), ok("Account added successfully"));
    disk = on_disk();
    EXPECT_EQ(disk["accounts"].size(), 3u);
    EXPECT_EQ(disk["active_account_id"], b);

    auto listed = call(*tool, "query", "settings.get_accounts")["data"];
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0]["name"], "B");
    EXPECT_EQ(listed[1]["name"], "a");
    EXPECT_EQ(listed[2]["name"], "b");
    for (auto const& account : listed)
        EXPECT_EQ(account["token"], "");
    std::string a = id_of(listed, "a"), upper_b = id_of(listed, "B");
    EXPECT_EQ(call(*tool, "query", "settings.get_active_account")["data"]["id"], b);

    EXPECT_EQ(call(*tool, "mutation", "settings.switch_account", R"({"account_id":")" + a + "\"}"), ok("Account switched successfully"));
    disk = on_disk();
    EXPECT_EQ(disk["active_account_id"], a);
    for (auto const& [key, account] : disk["accounts"].items())
        EXPECT_EQ(account["is_active"], key == a);

    // A restart reads the same file.
    tool->close_input();
    EXPECT_EQ(tool->wait(), 0);
    tool = start();
    EXPECT_EQ(call(*tool, "query", "settings.get_active_account")["data"]["name"], "a");

    EXPECT_EQ(call(*tool, "mutation", "settings.remove_account", R"({"account_id":")" + upper_b + "\"}"), ok("Account removed successfully"));
    disk = on_disk();
    EXPECT_EQ(disk["accounts"].size(), 2u);
    EXPECT_FALSE(disk["accounts"].contains(upper_b));
    EXPECT_EQ(disk["active_account_id"], a);

    EXPECT_EQ(call(*tool, "mutation", "settings.remove_account", R"({"account_id":")" + a + "\"}"), ok("Account removed successfully"));
    disk = on_disk();
    EXPECT_EQ(disk["accounts"].size(), 1u);
    EXPECT_EQ(disk["active_account_id"], b);
    EXPECT_EQ(disk["accounts"][b]["is_active"], true);

    EXPECT_EQ(call(*tool, "mutation", "settings.remove_account", R"({"account_id":")" + a + "\"}")["data"]["code"], 404);

    EXPECT_EQ(call(*tool, "mutation", "settings.clear_all_accounts"), ok("All accounts cleared successfully"));
    EXPECT_EQ(on_disk(), (Json { { "accounts", Json::object() } }));

    EXPECT_EQ(call(*tool, "query", "settings.test_current_configuration")["data"], true);
    tool->close_input();
    EXPECT_EQ(tool->read_line(), "") << "standard output holds only answers";
    EXPECT_EQ(tool->wait(), 0);

    auto log = quorvel_test::read_text(errors);
    for (char const* token : { "tok-a", "tok-b", "tok-B" })
        EXPECT_EQ(log.find(token), std::string::npos) << token;
    EXPECT_NE(log.find("Configuring keygen with: "), std::string::npos);
}

TEST_F(QuorvelRpc, AnUndecryptableSettingsFileStopsStartUp)
{
    std::filesystem::create_directories(data);
    quorvel_test::write_text(file, R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})");
    auto tool = start();
    tool->close_input();
    EXPECT_EQ(tool->read_line(), "");
    EXPECT_EQ(tool->wait(), 1);
    auto log = quorvel_test::read_text(errors);
    EXPECT_NE(log.find("Failed to register StoreService: Failed to decrypt data: "), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to initialize services: Service registration failed for StoreService"), std::string::npos) << log;
    EXPECT_EQ(log.find("KeygenService"), std::string::npos) << log;
}
