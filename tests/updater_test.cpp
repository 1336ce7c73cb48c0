#include <gtest/gtest.h>

#include "support/update_fixture.hpp"
#include "updater/updater.hpp"

using namespace quorvel_lib;
using namespace quorvel_test;

namespace {

updater::Updater make(UpdateFixture const& f, updater::UpdaterOptions options = { .current_version = "0.2.4" })
{
    auto u = updater::Updater::from_environment(f.env(), std::move(options));
    EXPECT_TRUE(u.ok()) << (u.ok() ? "" : u.error().message());
    return std::move(u).value();
}

std::string message_of(auto const& result) { return result.ok() ? std::string("(ok)") : result.error().message(); }

TEST(Updater, AsksTheFeedForThisPlatformAndVersion)
{
    UpdateFixture f;
    f.host.answer_feed({ 204, "" });
    auto checked = make(f).check();
    ASSERT_TRUE(checked.ok()) << message_of(checked);
    EXPECT_FALSE(checked->has_value());
    EXPECT_EQ(f.host.requests(), std::vector<std::string> { "/release/update/linux/x86_64/0.2.4" });
}

TEST(Updater, RunningVersionDefaultsToTheBuiltOne)
{
    UpdateFixture f;
    auto u = updater::Updater::from_environment(f.env());
    ASSERT_TRUE(u.ok());
    EXPECT_EQ(u->endpoint(), f.host.base() + "/release/update/linux/x86_64/" + build_config::version);
}

TEST(Updater, ReadsTheDownloadAtTopLevelOrUnderThisPlatform)
{
    for (auto form : { ManifestForm::TopLevel, ManifestForm::Platforms }) {
        UpdateFixture f;
        f.host.answer_feed({ 200, manifest("0.3.0", f.host.download_url(), "c2ln", form) });
        auto checked = make(f).check();
        ASSERT_TRUE(checked.ok() && checked->has_value()) << message_of(checked);
        auto const& u = **checked;
        EXPECT_EQ(u.version, "0.3.0");
        EXPECT_EQ(u.current_version, "0.2.4");
        EXPECT_EQ(u.download_url, f.host.download_url());
        EXPECT_EQ(u.signature, "c2ln");
        EXPECT_EQ(u.notes, "Fixes.");
        EXPECT_EQ(u.pub_date, "2025-03-01T10:00:00Z");
    }
}

TEST(Updater, OffersOnlyStrictlyNewerReleases)
{
    struct Case {
        char const* offered;
        bool is_update;
    };
    for (auto [offered, is_update] : { Case { "0.2.4", false }, Case { "v0.2.4", false }, Case { "0.2.3", false }, Case { "0.2.4-rc.1", false },
             Case { "0.1.9", false }, Case { "0.2.5", true }, Case { "0.10.0", true }, Case { "1.0.0-beta.1", true } }) {
        UpdateFixture f;
        f.host.answer_feed({ 200, manifest(offered, f.host.download_url(), "c2ln") });
        auto checked = make(f).check();
        ASSERT_TRUE(checked.ok()) << offered << ": " << message_of(checked);
        EXPECT_EQ(checked->has_value(), is_update) << offered;
    }
}

TEST(Updater, BadFeedAnswersAreErrors)
{
    struct Case {
        char const* name;
        int status;
        std::string body;
        char const* reason;
    };
    UpdateFixture base;
    auto url = base.host.download_url();
    Case const cases[] = {
        { "server error", 500, "", "status 500" },
        { "not found", 404, "", "status 404" },
        { "not JSON", 200, "<html>", "not a JSON object" },
        { "JSON array", 200, "[]", "not a JSON object" },
        { "no version", 200, R"({"url":"https://u.example/q","signature":"x"})", "no \"version\"" },
        { "version not text", 200, R"({"version":3,"url":"https://u.example/q","signature":"x"})", "not text" },
        { "version not a version", 200, R"({"version":"latest","url":"https://u.example/q","signature":"x"})", "version is invalid" },
        { "bad pub_date", 200, R"({"version":"0.3.0","pub_date":"yesterday","url":"https://u.example/q","signature":"x"})", "pub_date" },
        { "no download", 200, R"({"version":"0.3.0"})", "no download" },
        { "no download for this platform", 200, R"({"version":"0.3.0","platforms":{"darwin-x86_64":{"url":"https://u.example/q","signature":"x"}}})", "linux-x86_64" },
        { "no signature", 200, R"({"version":"0.3.0","url":"https://u.example/q"})", "no \"signature\"" },
        { "download over plain http", 200, R"({"version":"0.3.0","url":"http://updates.example/q","signature":"x"})", "https" },
        { "download over another scheme", 200, R"({"version":"0.3.0","url":"file:///etc/passwd","signature":"x"})", "https" },
    };
    for (auto const& c : cases) {
        base.host.answer_feed({ c.status, c.body });
        auto checked = make(base).check();
        ASSERT_FALSE(checked.ok()) << c.name;
        EXPECT_NE(checked.error().message().find(c.reason), std::string::npos) << c.name << ": " << checked.error().message();
    }
}

TEST(Updater, FeedThatCannotBeReachedIsAnError)
{
    UpdateFixture f;
    ClosedPort closed;
    f.endpoint_template = "http://127.0.0.1:" + std::to_string(closed.port()) + "/release/update/{{target}}/{{arch}}/{{current_version}}";
    auto checked = make(f).check();
    ASSERT_FALSE(checked.ok());
    EXPECT_TRUE(checked.error().message().starts_with("Could not reach the update feed: ")) << checked.error().message();
}

TEST(Updater, CannotBeObtainedWithoutItsSettings)
{
    struct Case {
        char const* name;
        void (*unset)(platform::RuntimeEnvironment&);
        char const* reason;
    };
    Case const cases[] = {
        { "no endpoint", [](platform::RuntimeEnvironment& e) { e.update_endpoint.clear(); }, "not configured" },
        { "no public key", [](platform::RuntimeEnvironment& e) { e.update_pubkey.clear(); }, "not configured" },
        { "no executable", [](platform::RuntimeEnvironment& e) { e.executable_path.clear(); }, "installed application" },
        { "plain http to a remote host", [](platform::RuntimeEnvironment& e) { e.update_endpoint = "http://updates.example/release/{{current_version}}"; }, "https" },
    };
    UpdateFixture f;
    for (auto const& c : cases) {
        auto env = f.env();
        c.unset(env);
        auto u = updater::Updater::from_environment(env);
        ASSERT_FALSE(u.ok()) << c.name;
        EXPECT_NE(u.error().message().find(c.reason), std::string::npos) << c.name << ": " << u.error().message();
    }
    EXPECT_TRUE(f.host.requests().empty());
}

TEST(Updater, TransportIsHttpsOrLoopback)
{
    for (auto url : { "https://updates.example/x", "http://127.0.0.1:8080/x", "http://localhost/x", "http://[::1]:9/x" })
        EXPECT_TRUE(updater::check_transport(url).ok()) << url;
    for (auto url : { "http://updates.example/x", "http://127.0.0.2/x", "http://localhost.example/x", "ftp://127.0.0.1/x", "file:///tmp/x", "not a url" })
        EXPECT_FALSE(updater::check_transport(url).ok()) << url;
}

TEST(Updater, DownloadsAreCapped)
{
    std::string bytes(5000, 'q');
    struct Case {
        bool announce_length;
        std::uint64_t cap;
        bool ok;
    };
    for (auto [announce, cap, ok] : { Case { true, 4999, false }, Case { false, 4999, false }, Case { true, 5000, true }, Case { false, 5000, true } }) {
        UpdateFixture f;
        f.host.serve_download(bytes, announce);
        auto u = make(f, { .current_version = "0.2.4", .max_download_bytes = cap });
        updater::Update update { .version = "0.3.0", .download_url = f.host.download_url() };
        size_t chunks = 0;
        auto got = u.download(update, [&](size_t, std::optional<std::uint64_t>) { ++chunks; });
        EXPECT_EQ(got.ok(), ok) << "announce " << announce << " cap " << cap << ": " << message_of(got);
        if (ok)
            EXPECT_EQ(std::string(got->begin(), got->end()), bytes);
        else
            EXPECT_NE(got.error().message().find("larger than the limit"), std::string::npos) << got.error().message();
        if (announce && !ok)
            EXPECT_EQ(chunks, 0u) << "an announced oversize download is refused before any of it is taken";
    }
}

TEST(Updater, FailedDownloadIsAnError)
{
    UpdateFixture f;
    f.host.withdraw_download();
    auto u = make(f);
    size_t chunks = 0;
    auto got = u.download({ .version = "0.3.0", .download_url = f.host.download_url() }, [&](size_t, std::optional<std::uint64_t>) { ++chunks; });
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), "The update download answered with status 404");
    EXPECT_EQ(chunks, 0u) << "an error page is not reported as progress";
}

} // namespace
