// Crash reporting: DSN, envelopes, scrubbing, the native crash reporter on a real crash and the
// page's reports through the plugin's commands, against a loopback stand-in of the service.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "app/app.hpp"
#include "client/config.hpp"
#include "crash/envelope.hpp"
#include "crash/init.hpp"
#include "crash/report.hpp"
#include "crash/scrub.hpp"
#include "crash/stand_in.hpp"
#include "plugins/sentry.hpp"
#include "support/log_capture.hpp"

extern char** environ;

namespace {

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::collector::StandIn;

constexpr char const* key = "0123456789abcdef0123456789abcdef";
constexpr char const* api_token = "admin-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abv3";

std::string dsn_for(StandIn const& s) { return "http://" + std::string(key) + "@127.0.0.1:" + std::to_string(s.port()) + "/42"; }

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/quorvel-crash-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// The events of an envelope body as the stand-in received it.
std::vector<json> events_of(std::string const& body)
{
    auto envelope = crash::parse_envelope(body);
    EXPECT_TRUE(envelope.ok());
    std::vector<json> out;
    if (!envelope)
        return out;
    for (auto const& item : envelope->items) {
        if (item.header["type"] == "event")
            out.push_back(json::parse(item.payload));
    }
    return out;
}

TEST(CrashDsn, ParsesIntoEndpointAndAuthentication)
{
    struct Case {
        char const* dsn;
        char const* url;
        char const* key;
    } cases[] = {
        { "https://0123456789abcdef0123456789abcdef@o1.ingest.sentry.io/4507", "https://o1.ingest.sentry.io/api/4507/envelope/", key },
        { "  https://0123456789abcdef0123456789abcdef@o1.ingest.sentry.io/4507\n", "https://o1.ingest.sentry.io/api/4507/envelope/", key },
        { "http://abc@127.0.0.1:8080/42", "http://127.0.0.1:8080/api/42/envelope/", "abc" },
        { "https://abc:oldsecret@host.example/sub/path/7/", "https://host.example/sub/path/api/7/envelope/", "abc" },
    };
    for (auto const& c : cases) {
        auto dsn = crash::parse_dsn(c.dsn);
        ASSERT_TRUE(dsn.ok()) << c.dsn << ": " << dsn.error().message();
        EXPECT_EQ(dsn->envelope_url(), c.url) << c.dsn;
        EXPECT_EQ(dsn->auth_header(), std::string("X-Sentry-Auth: Sentry sentry_version=7, sentry_client=quorvel-native/0.2.4, sentry_key=") + c.key);
    }
    for (auto bad : { "", "   ", "ftp://k@h/1", "https://h/1", "https://@h/1", "https://k@h", "https://k@h/abc", "https://k@h/", "https://k\r\nX: y@h/1", "https://k@h h/1" })
        EXPECT_FALSE(crash::parse_dsn(bad).ok()) << bad;
}

TEST(CrashEnvelope, ReadsItemsWithAndWithoutLength)
{
    std::string text = "{\"event_id\":\"a\"}\n{\"type\":\"attachment\",\"length\":5}\nab\ncd\n{\"type\":\"event\"}\n{\"x\":1}\n";
    auto envelope = crash::parse_envelope(text);
    ASSERT_TRUE(envelope.ok());
    ASSERT_EQ(envelope->items.size(), 2u);
    EXPECT_EQ(envelope->items[0].payload, "ab\ncd");
    EXPECT_EQ(envelope->items[1].payload, "{\"x\":1}");
    auto again = crash::parse_envelope(crash::serialize(*envelope));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->items[0].payload, "ab\ncd");

    for (auto bad : { "not json\n", "{}\n{\"type\":\"event\",\"length\":99}\nshort\n", "{}\n[1]\n{}\n" })
        EXPECT_FALSE(crash::parse_envelope(bad).ok()) << bad;
}

TEST(CrashScrub, RemovesTokensAndRpcPayloads)
{
    std::vector<std::string> secrets { "s3cr3t-value" };
    struct Case {
        json in;
        json out;
    } cases[] = {
        { "failed with s3cr3t-value twice s3cr3t-value", "failed with [Filtered] twice [Filtered]" },
        { "Authorization: Bearer abc.def", "Authorization: Bearer [Filtered]" },
        { std::string("token ") + api_token + " leaked", "token [Filtered] leaked" },
        { "sent {\"id\":\"x\",\"method\":\"query\",\"params\":{\"path\":\"license.get_license\"}}", "[Filtered]" },
        { "event rpc:transport failed", "[Filtered]" },
        { json { { "Authorization", "x" }, { "api_token", "y" }, { "safe", "z" } }, json { { "Authorization", "[Filtered]" }, { "api_token", "[Filtered]" }, { "safe", "z" } } },
        { json { { "id", "1" }, { "method", "mutation" }, { "params", { { "path", "settings.add_account" }, { "input", { { "name", "n" } } } } } }, "[Filtered]" },
        { json { { "jsonrpc", "2.0" }, { "id", "1" }, { "result", 1 } }, "[Filtered]" },
        { json { { "data", { { "payload", { { "a", 1 } } }, { "input", 2 } } } }, json { { "data", { { "payload", "[Filtered]" }, { "input", "[Filtered]" } } } } },
        { json::array({ "ok", "s3cr3t-value", 3 }), json::array({ "ok", "[Filtered]", 3 }) },
        { json { { "message", "License suspended" }, { "event_id", key } }, json { { "message", "License suspended" }, { "event_id", key } } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(crash::scrub(c.in, secrets), c.out) << c.in.dump();
}

TEST(CrashInitialize, LogsTheReleaseOrThatItIsOff)
{
    struct Case {
        std::string dsn;
        log::Level level;
        std::string message;
        bool enabled;
    } cases[] = {
        { "", log::Level::Warn, "SENTRY_DSN is not set. Sentry will not be initialized.", false },
        { " \t", log::Level::Warn, "SENTRY_DSN is not set. Sentry will not be initialized.", false },
        { std::string(" https://") + key + "@o1.ingest.sentry.io/4507 ", log::Level::Info, "Sentry DSN configured for release: quorvel@0.2.4", true },
        { "https://nokey.example/1", log::Level::Warn, "SENTRY_DSN is not valid: The DSN has no public key. Sentry will not be initialized.", false },
    };
    for (auto const& c : cases) {
        auto capture = quorvel_test::LogCapture::attach();
        platform::RuntimeEnvironment env;
        env.sentry_dsn = c.dsn;
        auto guard = crash::initialize(env, { .start_reporter = false });
        log::attach(nullptr);
        auto records = capture->records();
        ASSERT_EQ(records.size(), 1u) << c.dsn;
        EXPECT_EQ(records[0].level, c.level);
        EXPECT_EQ(records[0].target, "quorvel_lib");
        EXPECT_EQ(records[0].message, c.message);
        EXPECT_EQ(guard.client()->enabled(), c.enabled);
        EXPECT_EQ(guard.client()->release(), "quorvel@0.2.4");
        EXPECT_FALSE(guard.reporter_running());
    }
}

// Runs the crashing program and returns its wait status.
int run_crashing_app(std::filesystem::path const& data_dir, std::string const& dsn, char const* mode)
{
    std::string dir = data_dir.string();
    char const* argv[] = { QUORVEL_CRASHING_APP, dir.c_str(), dsn.c_str(), mode, nullptr };
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, QUORVEL_CRASHING_APP, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::vector<std::filesystem::path> pending_reports(std::filesystem::path const& data_dir)
{
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto const& e : std::filesystem::directory_iterator(data_dir / "crash-reports", ec))
        out.push_back(e.path());
    return out;
}

TEST(CrashReporter, ACrashReachesTheServiceAsAnEnvelope)
{
    struct Case {
        char const* mode;
        int signal;
    } cases[] = { { "crash", SIGSEGV }, { "abort", SIGABRT } };
    for (auto const& c : cases) {
        StandIn service;
        TempDir data;
        int status = run_crashing_app(data.path, dsn_for(service), c.mode);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.mode;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        auto requests = service.wait_for(1);
        ASSERT_EQ(requests.size(), 1u) << c.mode;
        auto const& r = requests[0];
        EXPECT_EQ(r.path, "/api/42/envelope/");
        EXPECT_EQ(r.header("X-Sentry-Auth"), std::string("Sentry sentry_version=7, sentry_client=quorvel-native/0.2.4, sentry_key=") + key);
        EXPECT_EQ(r.header("Content-Type"), "application/x-sentry-envelope");
        EXPECT_EQ(r.body.find("admin-0123456789abcdef"), std::string::npos);
        auto events = events_of(r.body);
        ASSERT_EQ(events.size(), 1u);
        auto const& event = events[0];
        EXPECT_EQ(event["release"], "quorvel@0.2.4");
        EXPECT_EQ(event["level"], "fatal");
        EXPECT_EQ(event["platform"], "native");
        auto const& exception = event["exception"]["values"][0];
        EXPECT_EQ(exception["type"], std::string(crash::signal_name(c.signal)));
        EXPECT_EQ(exception["mechanism"]["handled"], false);
        EXPECT_FALSE(exception["stacktrace"]["frames"].empty());
        // The report was delivered, so nothing is left for the next start.
        for (int i = 0; i < 500 && !pending_reports(data.path).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(pending_reports(data.path).empty());
    }
}

TEST(CrashReporter, AnUndeliveredReportIsSentAtTheNextStart)
{
    TempDir data;
    std::string unreachable;
    {
        StandIn down;
        unreachable = dsn_for(down);
    } // nothing listens there any more
    int status = run_crashing_app(data.path, unreachable, "crash");
    ASSERT_TRUE(WIFSIGNALED(status));
    // The child gives up on the unreachable service and leaves the report behind.
    std::vector<std::filesystem::path> left;
    for (int i = 0; i < 500 && left.empty(); ++i) {
        left = pending_reports(data.path);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].extension(), ".crash");

    StandIn service;
    status = run_crashing_app(data.path, dsn_for(service), "quit");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto requests = service.wait_for(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(events_of(requests[0].body).at(0)["exception"]["values"][0]["type"], "SIGSEGV");
}

TEST(CrashReporter, WithoutADsnNothingIsWritten)
{
    TempDir data;
    int status = run_crashing_app(data.path, "", "crash");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_FALSE(std::filesystem::exists(data.path / "crash-reports"));
}

} // namespace
