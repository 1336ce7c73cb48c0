// The page's crash reports: the reporter script hands envelopes and breadcrumbs to the plugin's
// commands, which scrub them and send them on to the crash-reporting service.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app.hpp"
#include "client/config.hpp"
#include "crash/envelope.hpp"
#include "crash/stand_in.hpp"
#include "plugins/sentry.hpp"

namespace {

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::collector::StandIn;

// The digits fedcba9876543210 repeat inside the token, and the test searches for that piece, so a
// remnant of a token removed only in part is found as well.
constexpr char const* api_token = "admin-fedcba9876543210fedcba9876543210fedcba9876543210fedcba98765432v3";

// Builds an app holding just the crash plugin and calls its commands by name, as the page would.
// The test keeps the client too, so that it can flush or close it.
struct PageFixture {
    std::shared_ptr<crash::Client> client;
    // A placeholder until the constructor has built the real app.
    app::AppHandle app { platform::RuntimeEnvironment {} };

    explicit PageFixture(std::string const& dsn)
    {
        auto parsed = crash::parse_dsn(dsn);
        // A DSN that does not parse leaves the client without one instead of failing the fixture;
        // the test without a DSN depends on this. The release given here is the one expected in
        // the events.
        client = std::make_shared<crash::Client>(parsed ? std::optional(parsed.value()) : std::nullopt, "quorvel@0.2.4");
        app::ApplicationBuilder builder;
        builder.plugin(plugins::sentry::create_plugin(client));
        auto built = builder.build({});
        // An ASSERT macro returns from the function and so cannot be used in a constructor.
        EXPECT_TRUE(built.ok());
        app = built.value();
    }
    Result<json> call(std::string const& command, json const& args)
    {
        auto handler = app.commands().find(command);
        // An unregistered command becomes an error naming it, so a misspelt name shows in the test
        // output.
        if (!handler)
            return fail("no handler for " + command);
        return handler(args);
    }
};

// The user part and the last path segment come back in the request: "abc" as sentry_key and "9" in
// /api/9/envelope/.
std::string dsn_for(StandIn const& s) { return "http://abc@127.0.0.1:" + std::to_string(s.port()) + "/9"; }

// What the reporter script sends for captureException, built the same way.
std::string page_envelope(json event)
{
    // Three lines, each ended by a newline: the envelope header, the item header and the event
    // itself. The header carries the event's id but no DSN, so the DSN that only_event() finds was
    // added on the way.
    return json { { "event_id", event["event_id"] } }.dump() + "\n" + json { { "type", "event" } }.dump() + "\n" + event.dump() + "\n";
}

json only_event(StandIn& service)
{
    auto requests = service.wait_for(1);
    EXPECT_EQ(requests.size(), 1u);
    // The EXPECT above does not stop the function, so this return keeps requests[0] from being
    // read when nothing arrived.
    if (requests.empty())
        return {};
    EXPECT_EQ(requests[0].path, "/api/9/envelope/");
    EXPECT_EQ(requests[0].header("X-Sentry-Auth"), "Sentry sentry_version=7, sentry_client=quorvel-native/0.2.4, sentry_key=abc");
    auto envelope = crash::parse_envelope(requests[0].body);
    EXPECT_TRUE(envelope.ok());
    EXPECT_EQ(envelope->header["dsn"], dsn_for(service));
    return json::parse(envelope->items.at(0).payload);
}

// Makes api_token the configured token for the length of a test. The configuration is set for the
// whole process, so TearDown puts the defaults back for the tests that follow. If SetUp fails, the
// test body does not run.
class ActiveToken : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto config = client::ServiceClientConfig::defaults();
        config.token = api_token;
        ASSERT_TRUE(client::set_client_config(config).ok());
    }
    void TearDown() override { (void)client::set_client_config(client::ServiceClientConfig::defaults()); }
};

using SentryPlugin = ActiveToken;

TEST_F(SentryPlugin, PageExceptionArrivesScrubbedWithBreadcrumbs)
{
    StandIn service;
    PageFixture page(dsn_for(service));
    // The token sits several levels down, under data.payload.input, to show that scrubbing is not
    // limited to the outer members.
    auto crumb = page.call("plugin:sentry|breadcrumb", { { "breadcrumb", { { "category", "rpc" }, { "message", "sent" }, { "data", { { "payload", { { "input", { { "token", api_token } } } } } } } } } });
    ASSERT_TRUE(crumb.ok()) << crumb.error().message();

    // The token appears twice, inside a sentence and inside a copied request. The release differs
    // from the client's, so the checks can tell which of the two is sent.
    json event {
        { "event_id", "0123456789abcdef0123456789abcdef" },
        { "platform", "javascript" },
        { "level", "error" },
        { "release", "something-else" },
        { "exception", { { "values", json::array({ { { "type", "RpcError" }, { "value", std::string("Failed with token ") + api_token } } }) } } },
        { "extra", { { "request", { { "id", "k3" }, { "method", "mutation" }, { "params", { { "path", "settings.add_account" }, { "input", { { "token", api_token } } } } } } } } },
    };
    auto sent = page.call("plugin:sentry|envelope", { { "envelope", page_envelope(event) } });
    ASSERT_TRUE(sent.ok()) << sent.error().message();

    auto received = only_event(service);
    // Searches the whole event as text, so a copy of the token in a member not checked below is
    // found too.
    EXPECT_EQ(received.dump().find("fedcba9876543210"), std::string::npos) << received.dump();
    // The path is no secret, but it goes because the request is replaced as a whole and not member
    // by member.
    EXPECT_EQ(received.dump().find("settings.add_account"), std::string::npos);
    EXPECT_EQ(received["release"], "quorvel@0.2.4");
    EXPECT_EQ(received["event_id"], "0123456789abcdef0123456789abcdef");
    // In running text just the token is replaced, and the words around it stay readable.
    EXPECT_EQ(received["exception"]["values"][0]["value"], "Failed with token [Filtered]");
    EXPECT_EQ(received["extra"]["request"], "[Filtered]");
    // The breadcrumb came through a command of its own, before the event; the client kept it and
    // attached it here.
    ASSERT_EQ(received["breadcrumbs"]["values"].size(), 1u);
    EXPECT_EQ(received["breadcrumbs"]["values"][0]["message"], "sent");
    EXPECT_EQ(received["breadcrumbs"]["values"][0]["data"]["payload"], "[Filtered]");
}

TEST_F(SentryPlugin, RefusesMalformedArguments)
{
    StandIn service;
    PageFixture page(dsn_for(service));
    // The envelope cases go from a missing member through a wrong type and unreadable text to an
    // item that is not an event and an event that is not an object. The breadcrumb cases pass text
    // where an object belongs, and arguments that are a list.
    struct Case {
        char const* command;
        json args;
    } cases[] = {
        { "plugin:sentry|envelope", json::object() },
        { "plugin:sentry|envelope", { { "envelope", 5 } } },
        { "plugin:sentry|envelope", { { "envelope", "not an envelope" } } },
        { "plugin:sentry|envelope", { { "envelope", "{}\n{\"type\":\"session\"}\n{}\n" } } },
        { "plugin:sentry|envelope", { { "envelope", "{}\n{\"type\":\"event\"}\n[1]\n" } } },
        { "plugin:sentry|breadcrumb", { { "breadcrumb", "text" } } },
        { "plugin:sentry|breadcrumb", json::array() },
    };
    for (auto const& c : cases)
        EXPECT_FALSE(page.call(c.command, c.args).ok()) << c.command << " " << c.args.dump();
    // Gives anything wrongly queued up to five seconds to go out; without it the empty list could
    // just mean that sending had not begun.
    page.client->flush(std::chrono::seconds(5));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(SentryPlugin, WithoutADsnNothingIsSent)
{
    StandIn service;
    PageFixture page("");
    // With reporting off, the commands below still succeed, so the page gets no errors from its
    // own error reporting.
    EXPECT_FALSE(page.client->enabled());
    json event { { "event_id", "0123456789abcdef0123456789abcdef" }, { "exception", { { "values", json::array({ { { "type", "Error" } } }) } } } };
    EXPECT_TRUE(page.call("plugin:sentry|envelope", { { "envelope", page_envelope(event) } }).ok());
    EXPECT_TRUE(page.call("plugin:sentry|breadcrumb", { { "breadcrumb", json::object() } }).ok());
    page.client->close();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(SentryPlugin, AddsItsReporterScriptToThePage)
{
    // The script is added even though this client has no DSN, so page code can call the reporter
    // either way.
    auto plugin = plugins::sentry::create_plugin(std::make_shared<crash::Client>(std::nullopt, "quorvel@0.2.4"));
    EXPECT_EQ(plugin.name, "sentry");
    ASSERT_EQ(plugin.page_scripts.size(), 1u);
    EXPECT_NE(plugin.page_scripts[0].find("captureException"), std::string::npos);
}

// Runs the reporter script in node with a stand-in of the shell's invoke and returns what the
// page would have handed to the shell, one JSON call per line.
std::vector<json> run_page_script(std::string const& page_code)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir_template[] = "/tmp/quorvel-page-XXXXXX";
    std::filesystem::path dir = mkdtemp(dir_template);
    std::ofstream(dir / "page.js") << "const calls = [];\n"
                                      "globalThis.window = globalThis;\n"
                                      "window.location = { origin: 'quorvel://localhost', pathname: '/dashboard/x/licenses' };\n"
                                      "window.addEventListener = () => {};\n"
                                      "window.__QUORVEL__ = { invoke: (cmd, args) => { calls.push({ cmd, args }); return Promise.resolve(null); } };\n"
                                   << plugins::sentry::reporter_script() << "\n"
                                   << page_code << "\n"
                                   << "for (const c of calls) console.log(JSON.stringify(c));\n";
    std::vector<json> out;
    // Error output joins the same pipe. A line from node that is not JSON becomes a discarded
    // value in the result, so it upsets the caller's count instead of vanishing.
    std::string command = "node " + (dir / "page.js").string() + " 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
        // fgets splits a longer line into pieces that no longer parse, so one recorded call must
        // fit in this buffer.
        char line[65536];
        while (std::fgets(line, sizeof line, p))
            out.push_back(json::parse(line, nullptr, false));
        pclose(p);
    }
    std::filesystem::remove_all(dir);
    return out;
}

TEST_F(SentryPlugin, ReportsFromThePageScriptArrive)
{
    if (std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";
    // Two kinds of failure: a thrown Error, which has a stack, and a plain object shaped like an
    // RPC error, which has none. With the breadcrumb that makes three calls.
    auto calls = run_page_script(
        "window.Sentry.addBreadcrumb({ category: 'ui', message: 'clicked Suspend' });\n"
        "function suspend() { throw new TypeError('License not found'); }\n"
        "try { suspend(); } catch (e) { window.Sentry.captureException(e); }\n"
        "window.Sentry.captureException({ code: 404, message: 'Failed to suspend license: Not found', data: null });\n");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["cmd"], "plugin:sentry|breadcrumb");
    EXPECT_EQ(calls[1]["cmd"], "plugin:sentry|envelope");

    StandIn service;
    PageFixture page(dsn_for(service));
    // Replays the recorded calls through the real plugin in their order; the breadcrumb has to go
    // first for the first event to carry it.
    for (auto const& c : calls) {
        auto r = page.call(c["cmd"], c["args"]);
        ASSERT_TRUE(r.ok()) << r.error().message();
    }
    auto requests = service.wait_for(2);
    ASSERT_EQ(requests.size(), 2u);
    auto first = json::parse(crash::parse_envelope(requests[0].body)->items.at(0).payload);
    auto const& exception = first["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "TypeError");
    EXPECT_EQ(exception["value"], "License not found");
    // Frames run from the outermost call to the innermost, so the function that threw is the last.
    EXPECT_EQ(exception["stacktrace"]["frames"].back()["function"], "suspend");
    EXPECT_EQ(first["release"], "quorvel@0.2.4");
    EXPECT_EQ(first["breadcrumbs"]["values"][0]["message"], "clicked Suspend");
    auto second = json::parse(crash::parse_envelope(requests[1].body)->items.at(0).payload);
    // For the plain object, its message member becomes the exception's value.
    EXPECT_EQ(second["exception"]["values"][0]["value"], "Failed to suspend license: Not found");
}

} // namespace
