#include <gtest/gtest.h>

#include <thread>

#include "api/routes.hpp"
#include "support/log_capture.hpp"
#include "support/rpc_harness.hpp"
#include "support/services_fixture.hpp"

using namespace quorvel_lib;
using quorvel_test::RpcHarness;
using quorvel_test::TempDir;
using Json = nlohmann::json;

namespace {

struct SettingsProcedures : ::testing::Test {
    TempDir dir;
    std::filesystem::path file = dir.path() / "settings.dat";
    RpcHarness rpc { api::create_rpc_router(), quorvel_test::test_environment(dir.path()) };
    int next_id = 0;

    void SetUp() override { ASSERT_TRUE(services::factory::initialize_services(rpc.app())); }

    // The answer's result member.
    Json call(std::string const& method, std::string const& path, std::optional<std::string> input = std::nullopt)
    {
        std::string request = R"({"id":)" + std::to_string(++next_id) + R"(,"method":")" + method + R"(","params":{"path":")" + path + "\"" + (input ? ",\"input\":" + *input : "") + "}}";
        return Json::parse(rpc.call(request)).at("result");
    }
    Json on_disk() const { return quorvel_test::decrypt_settings(file, quorvel_test::test_machine_id).value(); }
};

Json response(Json data) { return { { "type", "response" }, { "data", std::move(data) } }; }
Json error(int code, std::string message) { return { { "type", "error" }, { "data", { { "code", code }, { "message", std::move(message) }, { "data", nullptr } } } }; }

}

TEST_F(SettingsProcedures, SixtyFourConcurrentAddsGiveSixtyFourAccounts)
{
    constexpr int count = 64;
    std::vector<std::thread> senders;
    for (int i = 0; i < count; ++i)
        senders.emplace_back([&, i] {
            rpc.send(R"({"id":)" + std::to_string(i) + R"(,"method":"mutation","params":{"path":"settings.add_account","input":{"name":"n)" + std::to_string(i) + R"(","account_id":"a","token":"t","domain":""}}})");
        });
    for (auto& s : senders)
        s.join();
    auto answers = rpc.wait_for(count, std::chrono::seconds(60));
    ASSERT_EQ(answers.size(), size_t(count));
    for (auto const& a : answers)
        EXPECT_EQ(Json::parse(a)["result"], response({ { "success", true }, { "message", "Account added successfully" } }));
    auto disk = on_disk();
    ASSERT_EQ(disk["accounts"].size(), size_t(count));
    int active = 0;
    for (auto const& [key, account] : disk["accounts"].items())
        active += account["is_active"].get<bool>();
    EXPECT_EQ(active, 1);
    EXPECT_EQ(disk["accounts"][disk["active_account_id"].get<std::string>()]["is_active"], true);
}

TEST_F(SettingsProcedures, AnswersNeverCarryTheTokenButTheFileKeepsIt)
{
    ASSERT_EQ(call("mutation", "settings.add_account", R"(["Prod","acc-1","SECRET-1",""])"), response({ { "success", true }, { "message", "Account added successfully" } }));
    auto id = on_disk()["active_account_id"].get<std::string>();
    Json expected = { { "id", id }, { "name", "Prod" }, { "account_id", "acc-1" }, { "token", "" }, { "domain", "" }, { "token_kind", nullptr }, { "permissions", Json::array() }, { "is_active", true } };
    EXPECT_EQ(call("query", "settings.get_accounts"), response(Json::array({ expected })));
    EXPECT_EQ(call("query", "settings.get_active_account", "null"), response(expected));
    EXPECT_EQ(on_disk()["accounts"][id]["token"], "SECRET-1");
}

TEST_F(SettingsProcedures, InputAndLookupFailuresHaveTheirCodesAndStoreNothing)
{
    struct Case {
        char const* method;
        char const* path;
        std::optional<std::string> input;
        Json result;
    };
    Json bad_input = error(400, "error deserializing procedure arguments");
    Case cases[] = {
        { "mutation", "settings.add_account", R"({"name":"a","account_id":"b","token":"c"})", bad_input },
        { "mutation", "settings.add_account", R"({"name":"a","account_id":"b","token":5,"domain":""})", bad_input },
        { "mutation", "settings.add_account", R"({"name":"a","account_id":"b","token":null,"domain":""})", bad_input },
        { "mutation", "settings.add_account", R"(["a","b","c"])", bad_input },
        { "mutation", "settings.switch_account", "{}", error(400, "account_id is required") },
        { "mutation", "settings.remove_account", R"({"id":"x"})", error(400, "account_id is required") },
        { "mutation", "settings.switch_account", R"({"account_id":5})", bad_input },
        { "mutation", "settings.switch_account", R"({"account_id":"x","other":1})", bad_input },
        { "mutation", "settings.switch_account", R"("x")", bad_input },
        { "mutation", "settings.switch_account", R"({"account_id":"nope"})", error(404, "Account with id 'nope' not found") },
        { "mutation", "settings.remove_account", R"({"account_id":"acc-1","x":"y"})", error(404, "Account with id 'acc-1' not found") },
        { "query", "settings.get_accounts", "{}", bad_input },
        { "query", "settings.get_active_account", std::nullopt, response(nullptr) },
        { "query", "settings.get_accounts", std::nullopt, response(Json::array()) },
        { "query", "settings.test_current_configuration", std::nullopt, response(true) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(call(c.method, c.path, c.input), c.result) << c.path << " " << c.input.value_or("(none)");
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing was stored";
    EXPECT_EQ(call("query", "settings.add_account", R"(["a","b","c",""])")["data"]["code"], 404) << "the router answers a wrong kind";
}

TEST_F(SettingsProcedures, SwitchRemoveAndClearAnswerTheirSentences)
{
    (void)call("mutation", "settings.add_account", R"({"name":"a","account_id":"A","token":"ta","domain":""})");
    (void)call("mutation", "settings.add_account", R"({"name":"b","account_id":"B","token":"tb","domain":"kg.example"})");
    auto accounts = call("query", "settings.get_accounts")["data"];
    std::string b = accounts[1]["id"];
    EXPECT_EQ(call("mutation", "settings.switch_account", R"({"account_id":")" + b + "\"}"), response({ { "success", true }, { "message", "Account switched successfully" } }));
    EXPECT_EQ(client::get_client_config()->api_url, "https://kg.example");
    EXPECT_EQ(call("mutation", "settings.remove_account", R"({"account_id":")" + b + "\"}"), response({ { "success", true }, { "message", "Account removed successfully" } }));
    EXPECT_EQ(call("mutation", "settings.clear_all_accounts"), response({ { "success", true }, { "message", "All accounts cleared successfully" } }));
    EXPECT_EQ(on_disk(), (Json { { "accounts", Json::object() } }));

    auto logs = quorvel_test::LogCapture::attach();
    EXPECT_EQ(call("query", "settings.test_current_configuration"), response(true));
    EXPECT_EQ(logs->messages(), (std::vector<std::string> { "Testing keygen configuration..." }));
    log::attach(nullptr);
}

TEST_F(SettingsProcedures, StoredAccountsThatDoNotReadAreRefusedWithA500)
{
    auto store = rpc.app().try_state<services::StoreService>();
    ASSERT_TRUE(store->set("accounts", Json { { "x", 1 } }));
    EXPECT_EQ(call("mutation", "settings.add_account", R"(["a","b","c",""])"), error(500, "The stored accounts cannot be read; they were left unchanged"));
    EXPECT_EQ(call("query", "settings.get_accounts"), response(Json::array()));
    EXPECT_EQ(on_disk()["accounts"], (Json { { "x", 1 } }));
}

TEST_F(SettingsProcedures, AStoreWriteFailureIsA500NamingTheSettingsDirectory)
{
    std::filesystem::remove_all(dir.path());
    quorvel_test::write_text(dir.path(), "not a directory");
    auto result = call("mutation", "settings.add_account", R"(["a","b","c",""])");
    EXPECT_EQ(result["data"]["code"], 500);
    EXPECT_EQ(result["data"]["message"], "Failed to create settings directory " + dir.path().string() + ": Not a directory (os error 20)");
    std::filesystem::remove(dir.path());
}
