// quorvel-e2e-host's server over real loopback HTTP: the injected scripts, the window's
// capability rule for the host's own origin, the long poll's acknowledgements and the
// retirement of a replaced page.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "context/assets.hpp"
#include "tools/e2e_host/http_host.hpp"
#include "tools/e2e_host/recorder.hpp"

using namespace quorvel_lib;
using Json = nlohmann::json;

namespace {

struct HostFixture : ::testing::Test {
    std::shared_ptr<e2e::Recorder> recorder = std::make_shared<e2e::Recorder>();
    app::AppHandle app { platform::RuntimeEnvironment {} };
    std::unique_ptr<e2e::HttpHost> host;
    std::unique_ptr<httplib::Client> client;

    void SetUp() override
    {
        auto plugin = e2e::create_recording_plugin(recorder);
        ASSERT_TRUE(plugin.setup(app));
        host = std::make_unique<e2e::HttpHost>(app, context::embedded_assets(), std::vector<std::string> { "window.marker = '</script>';" }, recorder);
        auto port = host->start(0);
        ASSERT_TRUE(port);
        client = std::make_unique<httplib::Client>("127.0.0.1", *port);
        client->set_read_timeout(30, 0);
    }
    void TearDown() override { host->stop(); }

    Json invoke(std::string const& session, std::string const& cmd, Json args, bool own_origin = true)
    {
        httplib::Headers headers;
        if (own_origin)
            headers.emplace("Origin", host->origin());
        Json body = { { "session", session }, { "cmd", cmd }, { "args", std::move(args) } };
        auto res = client->Post("/__e2e/invoke", headers, body.dump(), "application/json");
        return res ? Json::parse(res->body) : Json();
    }
    std::pair<int, Json> poll(std::string const& session, std::uint64_t after)
    {
        auto res = client->Get(("/__e2e/events?session=" + session + "&after=" + std::to_string(after)).c_str());
        return res ? std::pair { res->status, Json::parse(res->body) } : std::pair { 0, Json() };
    }
};

} // namespace

TEST_F(HostFixture, EveryPagePathGetsTheEntryPageWithTheScriptsFirst)
{
    for (auto path : { "/", "/dashboard/abc/settings" }) {
        auto res = client->Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        auto const& html = res->body;
        auto bridge = html.find("__QUORVEL__");
        auto page_script = html.find("<script", html.find("</script>"));
        ASSERT_NE(bridge, std::string::npos) << path;
        EXPECT_LT(bridge, html.find("window.marker")) << "the bridge runs before the plugins' scripts";
        EXPECT_NE(page_script, std::string::npos);
        // A script text cannot close its own element.
        EXPECT_NE(html.find("window.marker = '<\\/script>';"), std::string::npos);
    }
    EXPECT_EQ(client->Get("/__e2e/unknown")->status, 404);
}

TEST_F(HostFixture, OnlyTheHostsOwnOriginPassesTheWindowsCapabilityCheck)
{
    auto shown = invoke("s1", "plugin:window|show", { { "label", "main" } });
    EXPECT_EQ(shown, (Json { { "ok", true }, { "value", nullptr } }));

    auto remote = invoke("s1", "plugin:window|show", { { "label", "main" } }, false);
    EXPECT_EQ(remote["ok"], false);
    EXPECT_NE(remote["error"].get<std::string>().find("plugin:window|show"), std::string::npos);

    auto ungranted = invoke("s1", "plugin:window|set_title", { { "title", "x" } });
    EXPECT_EQ(ungranted["ok"], false);
    EXPECT_NE(ungranted["error"].get<std::string>().find("plugin:window|set_title"), std::string::npos);

    // Granted but not handled here.
    auto missing = invoke("s1", "plugin:mixpanel|identify", { { "distinctId", "x" } });
    EXPECT_EQ(missing["error"], "plugin:mixpanel|identify is not available in this shell");

    EXPECT_TRUE(invoke("s1", "plugin:mixpanel|track", { { "eventName", "Account Switched" }, { "properties", Json::object() } })["ok"]);

    auto log = Json::parse(client->Get("/__e2e/log")->body);
    EXPECT_EQ(log["window_show"], Json::array({ { { "label", "main" } } }));
    EXPECT_EQ(log["tracked"][0]["eventName"], "Account Switched");
    ASSERT_EQ(log["refused"].size(), 2u);
    EXPECT_EQ(log["refused"][0]["command"], "plugin:window|show");
    EXPECT_EQ(log["refused"][1]["command"], "plugin:window|set_title");

    // Another name for this address (a rebinding page) is not served at all.
    auto res = client->Get("/__e2e/log", httplib::Headers { { "Host", "attacker.example" } });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 421);
}

TEST_F(HostFixture, EventsWaitForThePollAndGoOnlyOnceAcknowledged)
{
    auto listened = invoke("page-a", "plugin:event|listen", { { "event", "demo" }, { "handler", 7 } });
    ASSERT_EQ(listened["ok"], true);
    ASSERT_TRUE(app.bus().emit("demo", R"({"n":1})"));
    ASSERT_TRUE(invoke("page-a", "plugin:event|emit", { { "event", "demo" }, { "payload", { { "n", 2 } } } })["ok"]);

    auto [status, batch] = poll("page-a", 0);
    ASSERT_EQ(status, 200);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0]["handler"], 7);
    EXPECT_EQ(batch[0]["message"], (Json { { "event", "demo" }, { "id", listened["value"] }, { "payloadText", R"({"n":1})" } }));
    EXPECT_EQ(batch[1]["message"]["payloadText"], R"({"n":2})");

    // A poll that names nothing new keeps the unacknowledged event.
    auto again = poll("page-a", batch[0]["seq"].get<std::uint64_t>()).second;
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]["seq"], batch[1]["seq"]);
}

TEST_F(HostFixture, ANewPageRetiresTheOldOneAndItsListeners)
{
    ASSERT_EQ(invoke("old", "plugin:event|listen", { { "event", "demo" }, { "handler", 1 } })["ok"], true);
    ASSERT_EQ(invoke("new", "plugin:event|listen", { { "event", "demo" }, { "handler", 2 } })["ok"], true);
    ASSERT_TRUE(app.bus().emit("demo", "{}"));

    auto batch = poll("new", 0).second;
    ASSERT_EQ(batch.size(), 1u) << "the old page's listener left the bus";
    EXPECT_EQ(batch[0]["handler"], 2);

    EXPECT_EQ(poll("old", 0).first, 409);
    auto late = invoke("old", "plugin:event|listen", { { "event", "demo" }, { "handler", 3 } });
    EXPECT_EQ(late["error"], "this page has been replaced");
    EXPECT_EQ(invoke("", "plugin:window|show", Json::object())["ok"], false);
}
