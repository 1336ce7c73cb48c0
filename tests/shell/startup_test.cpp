// The plugin chain's order and the set-up hook's two outcomes.

#include <gtest/gtest.h>

#include "crash/init.hpp"
#include "lib.hpp"
#include "plugins/logger.hpp"
#include "plugins/mixpanel.hpp"
#include "plugins/sentry.hpp"
#include "support/log_capture.hpp"
#include "support/settings_file.hpp"

using namespace quorvel_lib;

namespace {

app::Plugin named(std::string name) { return app::Plugin { std::move(name), nullptr, {} }; }

std::vector<std::string> names_of(std::vector<app::Plugin> const& chain)
{
    std::vector<std::string> names;
    for (auto const& p : chain)
        names.push_back(p.name);
    return names;
}

} // namespace

TEST(Startup, PluginChainOrder)
{
    auto full = plugin_chain({ named("sentry"), named("mixpanel"), named("updater") });
    EXPECT_EQ(names_of(full), (std::vector<std::string> { "sentry", "mixpanel", "log", "opener", "updater", "dialog", "rpc" }));
    auto partial = plugin_chain({});
    EXPECT_EQ(names_of(partial), (std::vector<std::string> { "log", "opener", "dialog", "rpc" }));
}

TEST(Startup, SetupHookStartsTheUpdateTaskOnlyAfterServicesRegistered)
{
    auto capture = quorvel_test::LogCapture::attach();
    app::AppHandle handle(platform::RuntimeEnvironment {});
    int spawned = 0;
    auto ok = setup_hook([](app::AppHandle const&) -> Result<void> { return {}; }, [&](app::AppHandle) { ++spawned; });
    EXPECT_TRUE(ok(handle));
    EXPECT_EQ(spawned, 1);

    auto failing = setup_hook(
        [](app::AppHandle const&) -> Result<void> {
            return fail(Error("no machine identifier").context("Service registration failed for StoreService"));
        },
        [&](app::AppHandle) { ++spawned; });
    auto result = failing(handle);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "Service registration failed for StoreService");
    EXPECT_EQ(spawned, 1);
    auto records = capture->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Error);
    EXPECT_EQ(records[0].target, "quorvel_lib");
    EXPECT_EQ(records[0].message, "Failed to initialize services: Service registration failed for StoreService");
    log::attach(nullptr);
}

// A build without crash-reporting DSN or analytics token warns about both while the chain is
// set up, before the logger plugin attaches: in the console's own chain those two records
// reach no log file, and the records after them do.
TEST(Startup, CrashReportingAndAnalyticsWarningsStayOutOfTheNativeLog)
{
    log::attach(nullptr);
    quorvel_test::TempDir dir;
    platform::RuntimeEnvironment env;
    env.data_dir = dir.path() / "data";
    env.log_dir = dir.path() / "logs";
    auto guard = crash::initialize(env, { .start_reporter = false });
    ChainPlugins pieces;
    pieces.crash_reporting = plugins::sentry::create_plugin(guard.client());
    pieces.analytics = plugins::mixpanel::create_plugin();
    app::ApplicationBuilder builder;
    for (auto& plugin : plugin_chain(std::move(pieces)))
        builder.plugin(std::move(plugin));
    auto app = builder.build(env);
    ASSERT_TRUE(app);
    log::warn("quorvel_lib", "A record after the chain is built");

    auto native = quorvel_test::read_text(env.log_dir / plugins::logger::native_file_name);
    EXPECT_NE(native.find("A record after the chain is built"), std::string::npos) << native;
    EXPECT_EQ(native.find("SENTRY_DSN is not set"), std::string::npos) << native;
    EXPECT_EQ(native.find("MIXPANEL_TOKEN is not set"), std::string::npos) << native;
    log::attach(nullptr);
    guard.release();
}
