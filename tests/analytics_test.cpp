// Analytics: the page's track command reaches a loopback stand-in of the analytics service with
// the project token, ip=1 and the installation's anonymous id; an empty token sends nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analytics/client.hpp"
#include "app/app.hpp"
#include "client/config.hpp"
#include "crash/stand_in.hpp"
#include "plugins/mixpanel.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::collector::StandIn;

constexpr char const* project_token = "0123456789abcdef0123456789abcdef";
// Set as the client's token and repeated inside an event's note in the first test, which then
// checks that its middle part appears in no request body.
constexpr char const* api_token = "admin-aaaabbbbccccddddaaaabbbbccccddddaaaabbbbccccddddaaaabbbbccccv3";

// Owns a fresh directory and deletes it with its contents at the end of the scope. A Console using
// the path must be declared after it, so that it is destroyed first.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp writes the chosen name over the trailing X's, so this must be a writable array,
        // not a pointer to a literal.
        char tmpl[] = "/tmp/quorvel-analytics-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

struct Console {
    // Only fills the member until the constructor body has built the real application and assigns
    // its handle here.
    app::AppHandle app { platform::RuntimeEnvironment {} };

    Console(std::string token, std::string endpoint, std::filesystem::path data_dir)
    {
        platform::RuntimeEnvironment env;
        env.mixpanel_token = std::move(token);
        env.mixpanel_endpoint = std::move(endpoint);
        env.data_dir = std::move(data_dir);
        app::ApplicationBuilder builder;
        builder.plugin(plugins::mixpanel::create_plugin());
        auto built = builder.build(env);
        // The fatal ASSERT macros return from the function and cannot be used in a constructor,
        // hence EXPECT.
        EXPECT_TRUE(built.ok());
        app = built.value();
    }
    Result<json> call(std::string const& command, json const& args)
    {
        // Commands are found under the plugin's prefix: "track" becomes "plugin:mixpanel|track". A
        // name without a handler gives a failure instead of a call through an empty handler.
        auto handler = app.commands().find("plugin:mixpanel|" + command);
        if (!handler)
            return fail("no handler for " + command);
        return handler(args);
    }
    std::shared_ptr<analytics::Client> client() { return app.try_state<analytics::Client>(); }
};

// The one event of a track request's form body "data=<JSON array>".
json tracked_event(quorvel_test::collector::ReceivedRequest const& r)
{
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    // The false turns off parse exceptions: a malformed body gives a discarded value, which is no
    // array and fails the next check instead of throwing.
    auto data = json::parse(r.param("data"), nullptr, false);
    EXPECT_TRUE(data.is_array() && data.size() == 1) << r.body;
    // EXPECT does not stop the function, so a wrong shape yields null here and an empty array is
    // not indexed.
    return data.is_array() && !data.empty() ? data[0] : json();
}

TEST(MixpanelPlugin, TrackedEventReachesTheServiceWithTokenAndIp)
{
    auto config = client::ServiceClientConfig::defaults();
    config.token = api_token;
    ASSERT_TRUE(client::set_client_config(config).ok());

    StandIn service(200, "1");
    TempDir data;
    // The blanks and newline around the token must be trimmed, since the events are compared with
    // the bare token below.
    Console console(std::string("  ") + project_token + "\n", service.url(), data.path);
    ASSERT_TRUE(console.call("track", { { "eventName", "License Suspended" }, { "properties", json::object() } }).ok());
    // A registered property joins later events: the second event is expected to carry this screen
    // although its own call does not pass it.
    ASSERT_TRUE(console.call("register", { { "properties", { { "screen", "licenses" } } } }).ok());
    ASSERT_TRUE(console.call("track", { { "eventName", "Account Switched" }, { "properties", { { "auth_token", "x" }, { "note", std::string("with ") + api_token } } } }).ok());
    // Leaving out the properties member is accepted.
    ASSERT_TRUE(console.call("track", { { "eventName", "Product Created" } }).ok());
    ASSERT_TRUE(console.client()->flush(std::chrono::seconds(10)));
    (void)client::set_client_config(client::ServiceClientConfig::defaults());

    auto requests = service.requests();
    // Four commands give three requests, because register sends none by itself.
    ASSERT_EQ(requests.size(), 3u);
    auto id = console.call("get_distinct_id", json::object());
    ASSERT_TRUE(id.ok());
    for (auto const& r : requests) {
        EXPECT_EQ(r.path, "/track");
        EXPECT_EQ(r.target, "/track?ip=1");
        auto event = tracked_event(r);
        EXPECT_EQ(event["properties"]["token"], project_token);
        EXPECT_EQ(event["properties"]["distinct_id"], id.value());
        EXPECT_TRUE(event["properties"]["time"].is_number_integer());
        EXPECT_EQ(r.body.find("aaaabbbbccccdddd"), std::string::npos);
    }
    EXPECT_EQ(tracked_event(requests[0])["event"], "License Suspended");
    auto second = tracked_event(requests[1]);
    EXPECT_EQ(second["event"], "Account Switched");
    EXPECT_EQ(second["properties"]["screen"], "licenses");
    // A property named auth_token loses its whole value, even a plain x, while in the note just
    // the token text is replaced and the words around it stay.
    EXPECT_EQ(second["properties"]["auth_token"], "[Filtered]");
    EXPECT_EQ(second["properties"]["note"], "with [Filtered]");
}

TEST(MixpanelPlugin, AnonymousIdIsStablePerInstallation)
{
    StandIn service;
    TempDir first_install, second_install;
    std::string id;
    {
        // The block ends this console before the next one starts, so the same id can only return
        // by way of the data directory.
        Console console(project_token, service.url(), first_install.path);
        id = console.call("get_distinct_id", json::object()).value();
    }
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(Console(project_token, service.url(), first_install.path).call("get_distinct_id", json::object()).value(), id);
    EXPECT_NE(Console(project_token, service.url(), second_install.path).call("get_distinct_id", json::object()).value(), id);
    // The id file has mode 0600: its owner may read and write it, and nobody else has access.
    EXPECT_EQ(std::filesystem::status(first_install.path / analytics::distinct_id_file).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A damaged id file is replaced, not sent.
    std::ofstream(first_install.path / analytics::distinct_id_file) << "garbage\n";
    auto replaced = Console(project_token, service.url(), first_install.path).call("get_distinct_id", json::object()).value();
    EXPECT_NE(replaced, "garbage");
    EXPECT_EQ(replaced.get<std::string>().size(), 36u);
}

TEST(MixpanelPlugin, EmptyTokenSendsNothingAndSaysSoOnce)
{
    StandIn service;
    TempDir data;
    auto capture = quorvel_test::LogCapture::attach();
    // A token of nothing but white space counts as empty.
    Console console(" ", service.url(), data.path);
    // Three calls against the single record expected below show that the warning is not repeated
    // for each event.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(console.call("track", { { "eventName", "License Suspended" }, { "properties", json::object() } }).ok());
    // Gives an event queued by mistake time to arrive before the request list is checked.
    console.client()->flush(std::chrono::seconds(5));
    log::attach(nullptr);
    EXPECT_TRUE(service.requests().empty());
    // Without a token no anonymous id is written to disk either.
    EXPECT_FALSE(std::filesystem::exists(data.path / analytics::distinct_id_file));
    auto records = capture->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Warn);
    EXPECT_EQ(records[0].target, "quorvel_lib::plugins::mixpanel");
    EXPECT_EQ(records[0].message, "MIXPANEL_TOKEN is not set. Mixpanel will not be initialized.");
}

TEST(MixpanelPlugin, RefusesMalformedTrackArguments)
{
    StandIn service;
    TempDir data;
    Console console(project_token, service.url(), data.path);
    // In order: no eventName, a number as eventName, properties that are not an object, and an
    // array in place of the argument object.
    for (auto const& args : { json::object(), json { { "eventName", 3 } }, json { { "eventName", "E" }, { "properties", "x" } }, json::array() })
        EXPECT_FALSE(console.call("track", args).ok()) << args.dump();
    console.client()->flush(std::chrono::seconds(5));
    EXPECT_TRUE(service.requests().empty());
}

} // namespace
