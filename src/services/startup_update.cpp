/*
 * Runs one update pass: check the feed, download, verify, install. Each step returns its error to
 * the caller, and run_startup_update turns whatever arrives into a log line, so nothing propagates
 * out of the background task as a result.
 */
#include "services/startup_update.hpp"

#include "util/log.hpp"
#include "util/task_runtime.hpp"

namespace quorvel_lib::services::updater {

namespace {
constexpr char const* target = "quorvel_lib::services::updater";
constexpr char const* task_target = "quorvel_lib";
}

Result<void> check_for_startup_update(app::AppHandle const& app, UpdaterOptions const& options)
{
    log::info(target, "Checking for updates on startup");
    auto updater = TRY(::quorvel_lib::updater::Updater::from_environment(app.env(), options));

    auto checked = updater.check();
    if (!checked) {
        log::error(target, "Failed to check for updates: {}", checked.error().message());
        return std::move(checked).release_error();
    }
    // Two layers: a failed check was handled above, while an empty value here means that the check
    // worked and found nothing newer to install.
    auto const& update = checked.value();
    if (!update) {
        log::info(target, "No updates available");
        return {};
    }
    log::info(target, "Update available: {}, downloading silently...", update->version);
    TRY(silent_download_and_install(updater, *update));
    log::info(target, "Update {} downloaded and installed silently. Application will use the new version on next restart.", update->version);
    return {};
}

Result<void> silent_download_and_install(::quorvel_lib::updater::Updater const& updater, Update const& update)
{
    log::info(target, "Silently downloading and installing update: {}", update.version);
    // The callback gets the size of each chunk, not a running sum, so the sum is kept here: 512
    // bytes received of 2048 logs 25.0%.
    std::uint64_t received = 0;
    auto bytes = TRY(updater.download(update, [&](size_t chunk, std::optional<std::uint64_t> total) {
        received += chunk;
        // Without an announced total there is no share to report.
        if (total && *total > 0)
            log::debug(target, "Silent update download progress: {:.1f}%", static_cast<double>(received) / static_cast<double>(*total) * 100.0);
    }));
    // Must stay ahead of install: a failed verification returns here, and the downloaded bytes are
    // never installed.
    TRY(updater.verify(update, bytes));
    TRY(updater.install(bytes));
    log::info(target, "Silent update downloaded and installed successfully");
    return {};
}

void run_startup_update(app::AppHandle const& app, UpdaterOptions const& options)
{
    log::info(task_target, "Checking for updates on startup...");
    if (auto r = check_for_startup_update(app, options); !r) {
        log::error(task_target, "Failed to check for updates on startup: {}", r.error().message());
        return;
    }
    log::info(task_target, "Startup update check completed");
}

void spawn_startup_update(app::AppHandle app)
{
    // The handle is moved into the closure because the task can outlive the caller. The options
    // are left at their defaults.
    TaskRuntime::spawn([app = std::move(app)] { run_startup_update(app); });
}

} // namespace quorvel_lib::services::updater
