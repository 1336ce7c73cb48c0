/*
 * Starts the app's services through factory::initialize_services and checks both what is
 * registered and what is logged. Each test builds an environment on a temporary directory and
 * attaches a log capture before it creates the app handle, so the capture is in place for all of
 * start-up. One test follows the full run; the other breaks the store in three ways and shows that
 * registration stops there, with the cause in the error chain and no later service available.
 */
#include <gtest/gtest.h>

#include "services/account.hpp"
#include "services/factory.hpp"
#include "services/keygen.hpp"
#include "services/store.hpp"
#include "services/updater.hpp"
#include "support/log_capture.hpp"
#include "support/services_fixture.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::services;
using quorvel_test::LogCapture;
using quorvel_test::TempDir;

namespace {

// Other targets log during start-up too; filtering by target, in recorded order, lets the tests
// compare the factory's sequence exactly.
std::vector<std::string> factory_messages(LogCapture& logs)
{
    std::vector<std::string> out;
    for (auto const& r : logs.records())
        if (r.target == factory::log_target)
            out.push_back(r.message);
    return out;
}

}

TEST(ServiceFactory, RegistersEveryServiceInOrderWithItsLogRecords)
{
    TempDir dir;
    auto logs = LogCapture::attach();
    app::AppHandle app(quorvel_test::test_environment(dir.path()));
    ASSERT_TRUE(factory::initialize_services(app));
    EXPECT_EQ(factory_messages(*logs), (std::vector<std::string> {
                                           "Starting service registration...",
                                           "StoreService registered successfully",
                                           "KeygenService registered successfully",
                                           "AccountService registered successfully",
                                           "UpdaterService registered successfully",
                                           "Keygen configuration initialized successfully",
                                           "Updater service initialized",
                                           "All services registered successfully",
                                       }));
    auto all = logs->messages();
    // Searched among all messages because it does not carry the factory's target: the exact list
    // above leaves it out.
    EXPECT_NE(std::find(all.begin(), all.end(), "No active account found, keygen config not initialized"), all.end());
    EXPECT_TRUE(app.try_state<StoreService>() && app.try_state<KeygenService>() && app.try_state<AccountService>());
    ASSERT_TRUE(app.try_state<UpdaterService>());
    // Compares addresses: the service's handle has to share the app's state, not hold a copy of
    // it.
    EXPECT_EQ(&app.try_state<UpdaterService>()->app().state(), &app.state());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.dat")) << "start-up writes nothing";
    log::attach(nullptr);
}

TEST(ServiceFactory, AStoreThatCannotOpenStopsRegistrationAfterIt)
{
    struct Case {
        char const* name;
        std::function<void(platform::RuntimeEnvironment&)> prepare;
        char const* cause_prefix;
    };
    Case cases[] = {
        { "undecryptable file",
            [](platform::RuntimeEnvironment& env) {
                // The envelope reads well enough to get as far as decryption, which is where the
                // expected cause comes from.
                quorvel_test::write_text(env.data_dir / "settings.dat", R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})");
            },
            "Failed to decrypt data: " },
        { "no machine id",
            [](platform::RuntimeEnvironment& env) {
                env.machine_id.reset();
                env.machine_id_error = "No machine id found";
            },
            "Failed to get machine UID: No machine id found" },
        { "no data directory", [](platform::RuntimeEnvironment& env) { env.data_dir.clear(); }, "Failed to get app data directory: " },
    };
    for (auto const& c : cases) {
        TempDir dir;
        auto env = quorvel_test::test_environment(dir.path());
        // Must come before the handle is built from env: the file, the machine id or the directory
        // has to be wrong already when the store opens.
        c.prepare(env);
        auto logs = LogCapture::attach();
        app::AppHandle app(env);
        auto r = factory::initialize_services(app);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message(), "Service registration failed for StoreService") << c.name;
        // Has to stop the test on a mismatch: chain()[1], the underlying cause, is read next and
        // again for the expected log line.
        ASSERT_EQ(r.error().chain().size(), 2u);
        EXPECT_EQ(r.error().chain()[1].rfind(c.cause_prefix, 0), 0u) << r.error().chain()[1];
        auto messages = factory_messages(*logs);
        ASSERT_EQ(messages.size(), 2u) << c.name;
        EXPECT_EQ(messages[0], "Starting service registration...");
        EXPECT_EQ(messages[1], "Failed to register StoreService: " + r.error().chain()[1]);
        // Reads the unfiltered records, so a record from another target ahead of the failure would
        // shift this index.
        EXPECT_EQ(logs->records()[1].level, log::Level::Error);
        EXPECT_FALSE(app.try_state<StoreService>());
        EXPECT_FALSE(app.try_state<KeygenService>()) << "later services are never registered";
        EXPECT_FALSE(app.try_state<AccountService>());
        log::attach(nullptr);
    }
}
