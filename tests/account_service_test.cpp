/*
 * Checks the account service through three views of one state: the settings file on disk, the
 * service's own answers and the configured client. Tests change accounts through the service, then
 * compare these views. After a successful change the active id, the is_active flags and the client
 * must agree; an unknown id, unreadable stored accounts or a failed write must leave things as
 * they were. The last test opens a second application handle on the same directory to check
 * start-up.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/log_capture.hpp"
#include "support/services_fixture.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::services;
using quorvel_test::read_text;

using AccountService_ = quorvel_test::ServicesFixture;

TEST_F(AccountService_, FirstAccountBecomesActiveAndConfiguresTheClient)
{
    // The request lists name, service account id, token and domain. The returned id is a different
    // one: it is the key under which the account is stored.
    auto first = accounts->add_account({ "Prod", "acc-1", "tok-1", "" }).value();
    auto disk = on_disk();
    EXPECT_EQ(disk["active_account_id"], first);
    // The whole object is compared, so an additional or missing member fails as well as a wrong
    // value.
    EXPECT_EQ(disk["accounts"][first],
        (nlohmann::json { { "id", first }, { "name", "Prod" }, { "account_id", "acc-1" }, { "token", "tok-1" }, { "domain", "" },
            { "token_kind", nullptr }, { "permissions", nlohmann::json::array() }, { "is_active", true } }));
    EXPECT_EQ(client().account, "acc-1");
    EXPECT_EQ(client().token, "tok-1");

    auto second = accounts->add_account({ "Stage", "acc-2", "tok-2", "stage.example" }).value();
    disk = on_disk();
    EXPECT_EQ(disk["active_account_id"], first);
    EXPECT_EQ(disk["accounts"][second]["is_active"], false);
    EXPECT_EQ(disk["accounts"].size(), 2u);
    EXPECT_EQ(client().account, "acc-1") << "a second account leaves the client alone";
    EXPECT_EQ(accounts->get_active_account()->id, first);
}

TEST_F(AccountService_, IdenticalRequestsGiveTwoAccountsAndListingSortsByNameBytes)
{
    auto a = accounts->add_account(request("b")).value();
    auto b = accounts->add_account(request("b")).value();
    EXPECT_NE(a, b);
    (void)accounts->add_account(request("B")).value();
    (void)accounts->add_account(request("a")).value();
    std::vector<std::string> names;
    for (auto const& account : accounts->get_accounts())
        names.push_back(account.name);
    // Byte order puts upper case first: B is 0x42, a is 0x61 and b is 0x62. Both accounts named b
    // must stay in the list.
    EXPECT_EQ(names, (std::vector<std::string> { "B", "a", "b", "b" }));
}

TEST_F(AccountService_, RemovingTheActiveAccountElectsAnotherOrClearsTheClient)
{
    auto a = accounts->add_account(request("a", "ta")).value();
    auto b = accounts->add_account(request("b", "tb")).value();
    auto c = accounts->add_account(request("c", "tc")).value();
    ASSERT_TRUE(accounts->remove_account(a).value());
    auto disk = on_disk();
    std::string elected = disk["active_account_id"];
    // Either remaining account may succeed the removed one; the checks below follow whichever was
    // elected.
    EXPECT_TRUE(elected == b || elected == c);
    for (auto const& [key, account] : disk["accounts"].items())
        EXPECT_EQ(account["is_active"], key == elected) << key;
    EXPECT_EQ(client().token, disk["accounts"][elected]["token"].get<std::string>());

    // Picks the one of b and c that was not elected; removing it must not move the active id.
    ASSERT_TRUE(accounts->remove_account(elected == b ? c : b).value()) << "not the active one";
    EXPECT_EQ(on_disk()["active_account_id"], elected);
    ASSERT_TRUE(accounts->remove_account(elected).value());
    // Once the last account is gone, the active_account_id member is absent altogether, not null
    // or an empty string.
    EXPECT_EQ(on_disk(), (nlohmann::json { { "accounts", nlohmann::json::object() } }));
    EXPECT_FALSE(client().token);
    EXPECT_FALSE(client().user_agent);
    EXPECT_FALSE(accounts->get_active_account());
}

TEST_F(AccountService_, UnknownIdsChangeNothingAndWriteNothing)
{
    auto a = accounts->add_account(request("a")).value();
    auto before = read_text(file);
    // An unknown id is a successful call that yields false. value() would throw on a failed
    // Result, so these lines also prove that no error was reported.
    EXPECT_FALSE(accounts->remove_account("acct-tok").value()) << "the service's account id is not the stored id";
    EXPECT_FALSE(accounts->switch_account("nope").value());
    EXPECT_EQ(read_text(file), before);
    EXPECT_EQ(accounts->get_active_account()->id, a);
}

TEST_F(AccountService_, SwitchMarksExactlyOneActiveAndConfiguresTheClient)
{
    auto a = accounts->add_account(request("a", "ta")).value();
    auto b = accounts->add_account({ "b", "acc-b", "tb", "keygen.example.com" }).value();
    ASSERT_TRUE(accounts->switch_account(b).value());
    auto disk = on_disk();
    EXPECT_EQ(disk["active_account_id"], b);
    EXPECT_EQ(disk["accounts"][a]["is_active"], false);
    EXPECT_EQ(disk["accounts"][b]["is_active"], true);
    EXPECT_EQ(client().api_url, "https://keygen.example.com");
    EXPECT_EQ(client().token, "tb");
}

TEST_F(AccountService_, ClearAllOnAnEmptyStoreWritesTheFileAndClearsTheClient)
{
    // With no file beforehand, the content read below can only come from the clear.
    ASSERT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(accounts->clear_all_accounts());
    EXPECT_EQ(on_disk(), (nlohmann::json { { "accounts", nlohmann::json::object() } }));
    EXPECT_FALSE(client().token);
}

TEST_F(AccountService_, AnActiveIdThatNamesNoAccountHealsOnTheNextAdd)
{
    auto store = app.try_state<StoreService>();
    // Plants the dangling id directly in the store, past the service, which must then report no
    // active account.
    ASSERT_TRUE(store->set("active_account_id", std::string("ghost")));
    EXPECT_FALSE(accounts->get_active_account());
    // The dangling id counts as no active account, so this one becomes active just as a first
    // account does.
    auto id = accounts->add_account(request("a")).value();
    EXPECT_EQ(on_disk()["active_account_id"], id);
    EXPECT_EQ(on_disk()["accounts"][id]["is_active"], true);
    EXPECT_EQ(accounts->get_active_account()->id, id);
}

TEST_F(AccountService_, UnreadableStoredAccountsAreNeverOverwrittenByAChange)
{
    auto store = app.try_state<StoreService>();
    // The entry lacks its id, token and remaining members, so it cannot be read as an account.
    nlohmann::json damaged = { { "x", { { "name", "no other members" } } } };
    ASSERT_TRUE(store->set("accounts", damaged));
    EXPECT_TRUE(accounts->get_accounts().empty()) << "reading sees no accounts";
    auto before = read_text(file);
    // Here the Result itself has failed, unlike the false for an unknown id. A change built on the
    // seemingly empty list would replace the stored entries.
    EXPECT_FALSE(accounts->add_account(request("a")));
    EXPECT_FALSE(accounts->remove_account("x"));
    EXPECT_FALSE(accounts->switch_account("x"));
    EXPECT_EQ(read_text(file), before);
    EXPECT_EQ(on_disk()["accounts"], damaged);
    ASSERT_TRUE(accounts->clear_all_accounts()) << "clearing on purpose still works";
    EXPECT_EQ(on_disk()["accounts"], nlohmann::json::object());
}

// settings.dat turned into a directory: every write fails (EISDIR) until it is healed.
struct BlockedSettingsFile {
    std::filesystem::path file;
    explicit BlockedSettingsFile(std::filesystem::path f) : file(std::move(f))
    {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    }
    // Removing works because the directory is still empty. Afterwards neither file nor directory
    // is left, so the next write has to create the file from what the store holds in memory.
    void heal() { std::filesystem::remove(file); }
};

// A failed write leaves the console exactly as it was: the active account, every stored flag,
// the configured client, and what the next successful write puts on disk.
TEST_F(AccountService_, AFailedWriteLeavesMemoryTheActiveAccountAndTheClientAsTheyWere)
{
    struct Case {
        char const* operation;
        std::function<bool(AccountService&, std::string const& a, std::string const& b)> run;
    };
    // bool() asks whether the Result is ok, not for the value inside it, so a switch that yields
    // false would still count as success here.
    std::vector<Case> const cases = {
        { "switch", [](AccountService& s, auto const&, auto const& b) { return bool(s.switch_account(b)); } },
        { "add", [](AccountService& s, auto const&, auto const&) { return bool(s.add_account(request("c", "tc"))); } },
        { "remove active", [](AccountService& s, auto const& a, auto const&) { return bool(s.remove_account(a)); } },
        { "remove other", [](AccountService& s, auto const&, auto const& b) { return bool(s.remove_account(b)); } },
        { "clear", [](AccountService& s, auto const&, auto const&) { return bool(s.clear_all_accounts()); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.operation);
        (void)accounts->clear_all_accounts().value();
        // The clear above drops what the previous case left, so a becomes active as the first
        // account and b stays inactive.
        auto a = accounts->add_account(request("a", "ta")).value();
        auto b = accounts->add_account(request("b", "tb")).value();
        auto disk_before = on_disk();
        // The probe member may remain from the previous case's last write. It is dropped from both
        // snapshots so that the comparison covers the account state alone.
        disk_before.erase("probe");

        // Blocking comes after the snapshot, because it deletes the file that on_disk() reads.
        BlockedSettingsFile blocked(file);
        ASSERT_FALSE(c.run(*accounts, a, b)) << "the write must fail";

        auto active = accounts->get_active_account();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->id, a);
        EXPECT_TRUE(active->is_active);
        auto listed = accounts->get_accounts();
        ASSERT_EQ(listed.size(), 2u);
        // The listing is sorted by name, so index 0 is a and index 1 is b.
        EXPECT_TRUE(listed[0].is_active) << "a";
        EXPECT_FALSE(listed[1].is_active) << "b";
        EXPECT_EQ(client().token, "ta");
        EXPECT_EQ(client().account, "acct-ta");

        // The next successful write carries nothing of the failed call.
        blocked.heal();
        // Writes an unrelated key: an account change that the failed call had left in the store's
        // memory would reach the disk along with it.
        ASSERT_TRUE(app.try_state<StoreService>()->set("probe", 1));
        auto disk_after = on_disk();
        disk_after.erase("probe");
        EXPECT_EQ(disk_after, disk_before);
    }
}

TEST_F(AccountService_, StartUpConfiguresTheClientFromTheStoredActiveAccount)
{
    (void)accounts->add_account({ "Prod", "acc-1", "tok-1", "http://127.0.0.1:9" }).value();
    (void)client::set_client_config(client::ServiceClientConfig::defaults());

    auto logs = quorvel_test::LogCapture::attach();
    // A second handle on the same directory plays the restart. The client was reset to its
    // defaults above, so the URL and token below must come from the stored account.
    app::AppHandle restarted(quorvel_test::test_environment(file.parent_path()));
    ASSERT_TRUE(factory::initialize_services(restarted));
    EXPECT_EQ(client().api_url, "http://127.0.0.1:9");
    EXPECT_EQ(client().token, "tok-1");
    auto messages = logs->messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Keygen config initialized for account: Prod"), messages.end());
    // The account's name may be logged, but its token must not appear in any message.
    for (auto const& m : messages)
        EXPECT_EQ(m.find("tok-1"), std::string::npos) << m;
    // The logger is process-wide; detaching it keeps records of later tests out of this capture.
    log::attach(nullptr);
}
