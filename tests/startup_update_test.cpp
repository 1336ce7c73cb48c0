#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "services/startup_update.hpp"
#include "support/log_capture.hpp"
#include "support/update_fixture.hpp"

using namespace quorvel_lib;
using namespace quorvel_test;
namespace fs = std::filesystem;

namespace {

constexpr char const* task_target = "quorvel_lib";
constexpr char const* service_target = "quorvel_lib::services::updater";
std::string const success_record = "Silent update downloaded and installed successfully";

// Keeps DEBUG records too, to see the download progress.
class DebugCapture : public LogCapture {
public:
    bool enabled(log::Level level) const override { return level <= log::Level::Debug; }
};

class StartupUpdate : public ::testing::Test {
protected:
    void SetUp() override { capture_ = LogCapture::attach(); }
    void TearDown() override { log::attach(nullptr); }

    void run(std::string const& current_version = "0.2.4")
    {
        services::updater::run_startup_update(app::AppHandle(fixture_.env()), { .current_version = current_version });
    }
    bool has_record(std::string const& prefix)
    {
        for (auto const& m : capture_->messages())
            if (m.starts_with(prefix))
                return true;
        return false;
    }
    mode_t mode_of(fs::path const& p)
    {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }

    UpdateFixture fixture_;
    std::shared_ptr<LogCapture> capture_;
};

TEST_F(StartupUpdate, NoUpdateWritesTheFourRecordsInOrderFromADetachedTask)
{
    fixture_.host.answer_feed({ 204, "" });
    services::updater::spawn_startup_update(app::AppHandle(fixture_.env()));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!has_record("Startup update check completed") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    auto records = capture_->records();
    ASSERT_EQ(records.size(), 4u);
    std::pair<std::string, std::string> const expected[] = {
        { task_target, "Checking for updates on startup..." },
        { service_target, "Checking for updates on startup" },
        { service_target, "No updates available" },
        { task_target, "Startup update check completed" },
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].level, log::Level::Info);
        EXPECT_EQ(records[i].target, expected[i].first);
        EXPECT_EQ(records[i].message, expected[i].second);
    }
    EXPECT_EQ(fixture_.host.requests(), std::vector<std::string> { std::string("/release/update/linux/x86_64/") + build_config::version });
}

TEST_F(StartupUpdate, NewerSignedReleaseReplacesTheExecutableForTheNextLaunch)
{
    for (auto form : { ManifestForm::TopLevel, ManifestForm::Platforms }) {
        UpdateFixture& f = fixture_;
        write_file(f.executable(), f.original_bytes());
        fs::permissions(f.executable(), fs::perms(0751));
        capture_ = LogCapture::attach();
        f.offer("0.2.5", release_bytes(), update_key().sign(release_bytes()), form);
        run();

        EXPECT_EQ(capture_->messages(), (std::vector<std::string> {
                                            "Checking for updates on startup...",
                                            "Checking for updates on startup",
                                            "Update available: 0.2.5, downloading silently...",
                                            "Silently downloading and installing update: 0.2.5",
                                            success_record,
                                            "Update 0.2.5 downloaded and installed silently. Application will use the new version on next restart.",
                                            "Startup update check completed",
                                        }));
        EXPECT_TRUE(read_file(f.executable()) == release_bytes()) << "the executable holds the release";
        EXPECT_EQ(mode_of(f.executable()), 0751u);
        EXPECT_EQ(f.directory_listing(), std::vector<std::string> { "quorvel" }) << "no temporary file is left";
        // The release is /bin/false: the next launch runs it.
        EXPECT_NE(std::system(("'" + f.executable().string() + "'").c_str()), 0);
    }
}

TEST_F(StartupUpdate, NothingIsInstalledWhenAStepFails)
{
    struct Case {
        char const* name;
        void (*prepare)(UpdateFixture&);
        std::string current_version;
        char const* error; // start of the task's error record; none when the run counts as no update
    };
    static ClosedPort closed;
    Case const cases[] = {
        { "tampered file", [](UpdateFixture& f) {
             std::string bytes = release_bytes();
             bytes[bytes.size() / 2] ^= 0x5a;
             f.offer("0.2.5", bytes, update_key().sign(release_bytes()));
         }, "0.2.4", "Failed to check for updates on startup: The update's signature did not verify: The update's signature does not match" },
        { "signed with another key", [](UpdateFixture& f) {
             MinisignKey other;
             f.offer("0.2.5", release_bytes(), other.sign(release_bytes()));
         }, "0.2.4", "Failed to check for updates on startup: The update's signature did not verify: The update was signed with a different key" },
        { "trusted comment altered", [](UpdateFixture& f) {
             auto sig = replace_signature_line(update_key().sign(release_bytes()), 2, "trusted comment: timestamp:9\tfile:quorvel");
             f.offer("0.2.5", release_bytes(), sig);
         }, "0.2.4", "Failed to check for updates on startup: The update's signature did not verify: The update signature's trusted comment" },
        { "download answers 404", [](UpdateFixture& f) {
             f.offer("0.2.5", release_bytes(), update_key().sign(release_bytes()));
             f.host.withdraw_download();
         }, "0.2.4", "Failed to check for updates on startup: The update download answered with status 404" },
        { "feed unreachable", [](UpdateFixture& f) {
             f.endpoint_template = "http://127.0.0.1:" + std::to_string(closed.port()) + "/release/update/{{target}}/{{arch}}/{{current_version}}";
         }, "0.2.4", "Failed to check for updates on startup: Could not reach the update feed: " },
        { "same version", [](UpdateFixture& f) { f.offer("0.2.4", release_bytes(), update_key().sign(release_bytes())); }, "0.2.4", nullptr },
        { "older version", [](UpdateFixture& f) { f.offer("0.2.3", release_bytes(), update_key().sign(release_bytes())); }, "0.2.4", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f;
        c.prepare(f);
        capture_ = LogCapture::attach();
        services::updater::run_startup_update(app::AppHandle(f.env()), { .current_version = c.current_version });

        EXPECT_TRUE(read_file(f.executable()) == f.original_bytes()) << "the executable is unchanged";
        EXPECT_EQ(mode_of(f.executable()), 0751u);
        EXPECT_EQ(f.directory_listing(), std::vector<std::string> { "quorvel" });
        auto records = capture_->records();
        for (auto const& r : records) {
            EXPECT_NE(r.message, success_record);
            EXPECT_FALSE(r.message.starts_with("Update 0.2")) << r.message;
        }
        ASSERT_FALSE(records.empty());
        if (c.error) {
            EXPECT_EQ(records.back().level, log::Level::Error);
            EXPECT_EQ(records.back().target, task_target);
            EXPECT_TRUE(records.back().message.starts_with(c.error)) << records.back().message;
            EXPECT_FALSE(has_record("Startup update check completed"));
        } else {
            EXPECT_TRUE(has_record("No updates available"));
            EXPECT_EQ(records.back().message, "Startup update check completed");
            EXPECT_EQ(f.host.requests().size(), 1u) << "nothing is downloaded";
        }
    }
}

TEST_F(StartupUpdate, FailedCheckIsLoggedByTheServiceAndTheTask)
{
    fixture_.host.answer_feed({ 500, "" });
    run();
    auto records = capture_->records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].target, service_target);
    EXPECT_EQ(records[2].level, log::Level::Error);
    EXPECT_EQ(records[2].message, "Failed to check for updates: The update feed answered with status 500");
    EXPECT_EQ(records[3].target, task_target);
    EXPECT_EQ(records[3].message, "Failed to check for updates on startup: The update feed answered with status 500");
}

TEST_F(StartupUpdate, UnconfiguredUpdaterChecksNothing)
{
    fixture_.endpoint_template.clear();
    run();
    EXPECT_EQ(capture_->messages(), (std::vector<std::string> {
                                        "Checking for updates on startup...",
                                        "Checking for updates on startup",
                                        "Failed to check for updates on startup: The updater is not configured",
                                    }));
    EXPECT_TRUE(fixture_.host.requests().empty());
}

TEST_F(StartupUpdate, ProgressRisesToAHundredOnlyWhenTheTotalIsAnnounced)
{
    auto debug = std::make_shared<DebugCapture>();
    log::attach(debug);
    std::string big = release_bytes() + std::string(200000, '\0');
    auto sig = update_key().sign(big);

    for (bool announce : { true, false }) {
        SCOPED_TRACE(announce ? "announced" : "chunked");
        UpdateFixture f;
        f.offer("0.3.0", big, sig);
        f.host.serve_download(big, announce);
        auto before = debug->records().size();
        services::updater::run_startup_update(app::AppHandle(f.env()), { .current_version = "0.2.4" });

        std::vector<double> shares;
        auto records = debug->records();
        for (size_t i = before; i < records.size(); ++i) {
            constexpr std::string_view prefix = "Silent update download progress: ";
            if (!records[i].message.starts_with(prefix))
                continue;
            EXPECT_EQ(records[i].level, log::Level::Debug);
            EXPECT_TRUE(records[i].message.ends_with("%"));
            shares.push_back(std::stod(records[i].message.substr(prefix.size())));
        }
        EXPECT_TRUE(read_file(f.executable()) == big);
        if (!announce) {
            EXPECT_TRUE(shares.empty());
            continue;
        }
        ASSERT_GT(shares.size(), 1u);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_EQ(records.back().message, "Startup update check completed");
        bool found_hundred = false;
        for (size_t i = before; i < records.size(); ++i)
            found_hundred |= records[i].message == "Silent update download progress: 100.0%";
        EXPECT_TRUE(found_hundred);
        EXPECT_EQ(shares.back(), 100.0);
    }
}

} // namespace
