// The page bridge without a window: capability checks before dispatch, the event commands
// and delivery to the page, and an RPC round trip through the real transport.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "api/mod.hpp"
#include "app/app.hpp"
#include "context/capabilities.hpp"
#include "shell/opener.hpp"
#include "shell/page_bridge.hpp"

using namespace quorvel_lib;
using Json = nlohmann::json;

namespace {

// The scripts that would have run in the page.
class Page {
public:
    shell::PageBridge::Deliver deliver()
    {
        return [this](std::string script) {
            std::lock_guard lock(mutex_);
            scripts_.push_back(std::move(script));
            changed_.notify_all();
        };
    }
    std::vector<std::string> scripts()
    {
        std::lock_guard lock(mutex_);
        return scripts_;
    }
    bool wait_for(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return scripts_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> scripts_;
};

context::CallOrigin const main_local { "main", true };

struct BridgeFixture : ::testing::Test {
    app::AppHandle app { platform::RuntimeEnvironment {} };
    Page page;
    std::shared_ptr<shell::PageBridge> bridge = std::make_shared<shell::PageBridge>(app, context::capability_table(), page.deliver());
    void SetUp() override { bridge->register_event_commands(); }
};

} // namespace

TEST_F(BridgeFixture, RefusedCallsNameTheCommandAndNeverRun)
{
    int ran = 0;
    app.commands().add("plugin:window|set_title", [&](Json const&) -> Result<Json> { ++ran; return Json(nullptr); });
    app.commands().add("plugin:window|show", [&](Json const&) -> Result<Json> { ++ran; return Json(nullptr); });

    auto ungranted = bridge->call("plugin:window|set_title", { { "title", "x" } }, main_local);
    ASSERT_FALSE(ungranted);
    EXPECT_NE(ungranted.error().message().find("plugin:window|set_title"), std::string::npos);
    EXPECT_FALSE(bridge->call("plugin:window|show", Json::object(), { "other", true }));
    EXPECT_FALSE(bridge->call("plugin:window|show", Json::object(), { "main", false }));
    EXPECT_EQ(ran, 0);

    EXPECT_TRUE(bridge->call("plugin:window|show", { { "label", "main" } }, main_local));
    EXPECT_EQ(ran, 1);

    auto unhandled = bridge->call("plugin:mixpanel|track", { { "eventName", "x" } }, main_local);
    ASSERT_FALSE(unhandled);
    EXPECT_EQ(unhandled.error().message(), "plugin:mixpanel|track is not available in this shell");
}

TEST_F(BridgeFixture, PageListenersHearEveryEmitAndLeaveWithThePage)
{
    auto id = bridge->call("plugin:event|listen", { { "event", "greeting" }, { "handler", 7 } }, main_local);
    ASSERT_TRUE(id);
    std::vector<std::string> native;
    app.bus().listen("greeting", [&](std::string_view payload) { native.emplace_back(payload); });

    ASSERT_TRUE(bridge->call("plugin:event|emit", { { "event", "greeting" }, { "payload", { { "text", "hi" } } } }, main_local));
    ASSERT_TRUE(app.bus().emit("greeting", "[1,2]"));
    ASSERT_TRUE(app.bus().emit("greeting", "not json"));
    EXPECT_EQ(native, (std::vector<std::string> { "{\"text\":\"hi\"}", "[1,2]", "not json" }));

    auto scripts = page.scripts();
    ASSERT_EQ(scripts.size(), 3u);
    auto expected = [&](std::string payload) {
        return "window.__QUORVEL__&&window.__QUORVEL__.runCallback(7,{\"event\":\"greeting\",\"id\":" + id->dump() + ",\"payloadText\":" + payload + "});";
    };
    EXPECT_EQ(scripts[0], expected(R"("{\"text\":\"hi\"}")"));
    EXPECT_EQ(scripts[1], expected(R"("[1,2]")"));
    EXPECT_EQ(scripts[2], expected(R"("not json")"));

    bridge->page_replaced();
    ASSERT_TRUE(app.bus().emit("greeting", "1"));
    EXPECT_EQ(page.scripts().size(), 3u);
    EXPECT_EQ(native.size(), 4u);
}

// The page cannot hold these numbers as JavaScript numbers; they travel as text both ways.
TEST_F(BridgeFixture, PayloadTextsTravelAsWrittenBothWays)
{
    auto id = bridge->call("plugin:event|listen", { { "event", "numbers" }, { "handler", 4 } }, main_local);
    ASSERT_TRUE(id);
    std::vector<std::string> native;
    app.bus().listen("numbers", [&](std::string_view payload) { native.emplace_back(payload); });

    std::string const texts[] = {
        R"({"big":9007199254740993,"neg":-9223372036854775809,"dec":0.1000000000000000055511151231257827})",
        R"([1.10, 5.0, 1E2, -0, 123456789012345678901234567890])",
        R"({"far":1e400,"near":-1e400,"tiny":1e-400})",
    };
    for (auto const& text : texts)
        ASSERT_TRUE(bridge->call("plugin:event|emit", { { "event", "numbers" }, { "payloadText", text } }, main_local)) << text;
    EXPECT_EQ(native, (std::vector<std::string> { texts[0], texts[1], texts[2] }));

    auto scripts = page.scripts();
    ASSERT_EQ(scripts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto open = scripts[i].find("runCallback(4,");
        ASSERT_NE(open, std::string::npos);
        auto message = Json::parse(scripts[i].substr(open + 14, scripts[i].size() - open - 14 - 2));
        EXPECT_EQ(message, (Json { { "event", "numbers" }, { "id", *id }, { "payloadText", texts[i] } }));
    }

    // Only readable JSON goes on the bus; the emit fails at once instead of leaving a call
    // of the page without an answer.
    Json const refused[] = { "{\"a\":1e400e5}", "[0123]", "[1.e999]", "{oops", std::string(300, '[') + std::string(300, ']'), 5 };
    for (auto const& text : refused)
        EXPECT_FALSE(bridge->call("plugin:event|emit", { { "event", "numbers" }, { "payloadText", text } }, main_local)) << text.dump();
    EXPECT_EQ(native.size(), 3u);

    // A text nested beyond the bound is handed over as the unreadable `payload`.
    std::string deep = std::string(300, '[') + std::string(300, ']');
    ASSERT_TRUE(app.bus().emit("numbers", deep));
    auto last = page.scripts().back();
    EXPECT_NE(last.find(",\"payload\":\"[[["), std::string::npos);
}

TEST_F(BridgeFixture, UnlistenRemovesOnlyThePagesOwnListeners)
{
    int native = 0;
    auto native_id = app.bus().listen("tick", [&](std::string_view) { ++native; });
    auto id = bridge->call("plugin:event|listen", { { "event", "tick" }, { "handler", 1 } }, main_local);
    ASSERT_TRUE(id);
    EXPECT_TRUE(bridge->call("plugin:event|unlisten", { { "event", "tick" }, { "eventId", native_id } }, main_local));
    EXPECT_TRUE(bridge->call("plugin:event|unlisten", { { "event", "tick" }, { "eventId", *id } }, main_local));
    ASSERT_TRUE(app.bus().emit("tick", "null"));
    EXPECT_EQ(native, 1);
    EXPECT_TRUE(page.scripts().empty());
}

TEST_F(BridgeFixture, EventCommandsRejectMalformedArguments)
{
    Json const bad[] = {
        { { "event", "" }, { "handler", 1 } },
        { { "event", "a b" }, { "handler", 1 } },
        { { "event", "x" }, { "handler", "1" } },
        { { "handler", 1 } },
    };
    for (auto const& args : bad)
        EXPECT_FALSE(bridge->call("plugin:event|listen", args, main_local)) << args.dump();
    EXPECT_FALSE(bridge->call("plugin:event|emit", { { "payload", 1 } }, main_local));
}

TEST_F(BridgeFixture, RpcRequestFromThePageIsAnsweredToThePage)
{
    auto rpc = api::create_rpc_plugin();
    ASSERT_TRUE(rpc.setup(app));
    auto id = bridge->call("plugin:event|listen", { { "event", "rpc:transport:resp" }, { "handler", 3 } }, main_local);
    ASSERT_TRUE(id);
    Json request = { { "id", "k3j5x8q0v1" }, { "method", "query" }, { "params", { { "path", "no_such.procedure" } } } };
    ASSERT_TRUE(bridge->call("plugin:event|emit", { { "event", "rpc:transport" }, { "payload", request } }, main_local));
    ASSERT_TRUE(page.wait_for(1));
    auto script = page.scripts()[0];
    auto open = script.find("runCallback(3,");
    ASSERT_NE(open, std::string::npos);
    auto message = Json::parse(script.substr(open + 14, script.size() - open - 14 - 2));
    EXPECT_EQ(message["event"], "rpc:transport:resp");
    auto payload = Json::parse(message["payloadText"].get<std::string>());
    EXPECT_EQ(payload["id"], "k3j5x8q0v1");
    EXPECT_EQ(payload["result"]["type"], "error");
    EXPECT_EQ(payload["result"]["data"]["code"], 404);
}

TEST(PageOrigin, OnlyTheConsolesOwnSchemeIsLocal)
{
    struct Case {
        char const* uri;
        bool local;
    } const cases[] = {
        { "quorvel://localhost/index.html", true },
        { "quorvel://localhost/dashboard/1", true },
        { "quorvel://evil.example/index.html", false },
        { "https://localhost/index.html", false },
        { "file:///index.html", false },
        { "about:blank", false },
        { nullptr, false },
    };
    for (auto const& c : cases) {
        auto origin = shell::PageBridge::origin_of(c.uri);
        EXPECT_EQ(origin.local, c.local) << (c.uri ? c.uri : "null");
        EXPECT_EQ(origin.window_label, "main");
    }
}

TEST(Opener, OpensOnlyAddressesInScope)
{
    app::AppHandle app { platform::RuntimeEnvironment {} };
    std::vector<std::string> opened;
    auto plugin = shell::opener::create_plugin_with([&](std::string const& url) -> Result<void> {
        opened.push_back(url);
        return {};
    });
    ASSERT_TRUE(plugin.setup(app));
    EXPECT_EQ(plugin.page_scripts.size(), 1u);
    auto open_url = app.commands().find("plugin:opener|open_url");
    ASSERT_TRUE(open_url);

    for (auto url : { "https://keygen.sh", "http://example.com/a?b=c", "mailto:a@example.com", "tel:+441234" })
        EXPECT_TRUE(open_url({ { "url", url } })) << url;
    for (auto url : { "file:///etc/passwd", "javascript:alert(1)", "smb://host/share" }) {
        auto refused = open_url({ { "url", url } });
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), std::string("Not allowed to open url ") + url);
    }
    EXPECT_FALSE(open_url({ { "url", 5 } }));
    EXPECT_EQ(opened, (std::vector<std::string> { "https://keygen.sh", "http://example.com/a?b=c", "mailto:a@example.com", "tel:+441234" }));
}
