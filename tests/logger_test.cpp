#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.hpp"
#include "plugins/logger.hpp"
#include "util/log.hpp"

using namespace quorvel_lib;
namespace fs = std::filesystem;

namespace {

std::string slurp(fs::path const& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LoggerPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("quorvel-log-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        console_ = std::tmpfile();
        platform::RuntimeEnvironment env;
        env.log_dir = dir_ / "logs";
        app::ApplicationBuilder builder;
        builder.plugin(plugins::logger::create_plugin_with({ .console = console_ }));
        app_ = std::make_unique<app::AppHandle>(builder.build(env).value());
        app_->bus().listen(std::string(plugins::logger::log_event), [this](std::string_view p) { events_.emplace_back(p); });
    }
    void TearDown() override
    {
        log::attach(nullptr);
        std::fclose(console_);
        fs::remove_all(dir_);
    }
    std::string console()
    {
        std::fflush(console_);
        std::rewind(console_);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, console_)) > 0)
            out.append(buf, n);
        return out;
    }

    fs::path dir_;
    std::FILE* console_ = nullptr;
    std::unique_ptr<app::AppHandle> app_;
    std::vector<std::string> events_;
};

}

TEST_F(LoggerPlugin, RoutesByTargetToTheTwoFiles)
{
    log::info("webview", "from the page");
    log::info("webviews", "near miss");
    log::warn("WebView", "other case");
    log::error("quorvel_lib::services::factory", "native record");

    auto webview = slurp(dir_ / "logs" / "webview.log");
    auto native = slurp(dir_ / "logs" / "quorvel.log");
    EXPECT_NE(webview.find("from the page"), std::string::npos);
    EXPECT_EQ(webview.find("near miss"), std::string::npos);
    EXPECT_EQ(webview.find("native record"), std::string::npos);
    EXPECT_EQ(native.find("from the page"), std::string::npos);
    for (auto const* text : { "near miss", "other case", "native record" })
        EXPECT_NE(native.find(text), std::string::npos) << text;
    EXPECT_NE(native.find("[quorvel_lib::services::factory][ERROR] native record"), std::string::npos);

    auto out = console();
    for (auto const* text : { "from the page", "near miss", "other case", "native record" })
        EXPECT_NE(out.find(text), std::string::npos) << text;
    EXPECT_EQ(events_.size(), 4u);
}

TEST_F(LoggerPlugin, DropsDebugAndTraceEverywhere)
{
    log::debug("quorvel_lib::services::factory", "Registering {}...", "StoreService");
    log::record(log::Level::Trace, "webview", "trace");
    log::info("quorvel_lib", "kept");
    EXPECT_EQ(console().find("Registering"), std::string::npos);
    EXPECT_EQ(slurp(dir_ / "logs" / "quorvel.log").find("Registering"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "logs" / "webview.log"));
    EXPECT_EQ(events_.size(), 1u);
}

TEST(FileFilters, WebviewIsSevenExactBytes)
{
    struct Case {
        char const* target;
        bool webview;
    } cases[] = { { "webview", true }, { "webviews", false }, { "WebView", false }, { "webvie", false }, { "", false }, { "quorvel_lib", false } };
    for (auto const& c : cases) {
        EXPECT_EQ(plugins::logger::webview_file_accepts(c.target), c.webview) << c.target;
        EXPECT_EQ(plugins::logger::native_file_accepts(c.target), !c.webview) << c.target;
    }
}
