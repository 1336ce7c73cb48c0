/*
 * Formats each log record once and fans it out to the console, the page and one of two files. The
 * plugin's set-up prepares the directory and then attaches the logger; files are opened only when
 * a first record reaches them. Separate locks guard the console and each file, so threads may log
 * concurrently.
 */
#include "plugins/logger.hpp"

#include <fmt/chrono.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

#include "util/log.hpp"

namespace quorvel_lib::plugins::logger {

// The two filters are exact complements: a record goes to one file, never to both.
bool webview_file_accepts(std::string_view record_target) { return record_target == webview_target; }
bool native_file_accepts(std::string_view record_target) { return record_target != webview_target; }

namespace {

// Opens in append mode on the first write, under the lock. A failed open is remembered and not
// tried again, so later lines for this file are dropped.
class FileTarget {
public:
    explicit FileTarget(std::filesystem::path path) : path_(std::move(path)) { }
    ~FileTarget()
    {
        if (file_)
            std::fclose(file_);
    }
    void write(std::string_view line)
    {
        std::lock_guard lock(mutex_);
        if (!file_ && !failed_) {
            file_ = std::fopen(path_.c_str(), "a");
            failed_ = file_ == nullptr;
        }
        if (!file_)
            return;
        std::fwrite(line.data(), 1, line.size(), file_);
        // Flushing each line hands it to the system at once, so it is not lost in the buffer if
        // the process dies.
        std::fflush(file_);
    }

private:
    std::filesystem::path path_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

class AppLogger final : public log::Logger {
public:
    AppLogger(app::AppHandle const& app, Options options)
        : app_(app)
        , console_(options.console)
        , webview_file_(app.env().log_dir / webview_file_name)
        , native_file_(app.env().log_dir / native_file_name)
    {
    }

    bool enabled(log::Level level) const override { return level <= log::Level::Info; }

    void write(log::Record const& record) override
    {
        // A listener of the log event that logs in turn must not loop back here.
        thread_local bool writing = false;
        // The flag is per thread: nested records on this thread are dropped, while other threads
        // keep logging.
        if (writing)
            return;
        writing = true;
        auto now = std::chrono::system_clock::now();
        // Date and time come from the same instant, so they cannot disagree around midnight.
        std::string line = fmt::format("[{:%Y-%m-%d}][{:%H:%M:%S}][{}][{}] {}\n", now, now, record.target, log::level_name(record.level), record.message);
        {
            // The lock ends with this block, before listeners of the event run.
            std::lock_guard lock(console_mutex_);
            std::fwrite(line.data(), 1, line.size(), console_);
            std::fflush(console_);
        }
        // The replace handler substitutes invalid UTF-8 in a message, where the default would
        // throw.
        nlohmann::json event { { "level", static_cast<int>(record.level) }, { "message", std::string(record.message) } };
        (void)app_.bus().emit(log_event, event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        if (webview_file_accepts(record.target))
            webview_file_.write(line);
        if (native_file_accepts(record.target))
            native_file_.write(line);
        writing = false;
    }

private:
    app::AppHandle app_;
    std::FILE* console_;
    std::mutex console_mutex_;
    FileTarget webview_file_;
    FileTarget native_file_;
};

}

app::Plugin create_plugin() { return create_plugin_with({}); }

app::Plugin create_plugin_with(Options options)
{
    return app::Plugin {
        "log",
        [options](app::AppHandle const& app) -> Result<void> {
            // Opening a log file does not create its directory, so that happens before the logger
            // is attached. Only a directory missing until now gets mode 0700.
            std::error_code ec;
            if (!app.env().log_dir.empty() && !std::filesystem::exists(app.env().log_dir, ec)) {
                std::filesystem::create_directories(app.env().log_dir, ec);
                ::chmod(app.env().log_dir.c_str(), 0700);
            }
            log::attach(std::make_shared<AppLogger>(app, options));
            return {};
        },
    };
}

} // namespace quorvel_lib::plugins::logger
