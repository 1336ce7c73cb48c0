#pragma once
// The one-shot silent update at start-up: check the feed once, and when a newer release is
// offered download it, verify it and install it for the next launch. No prompt, no restart,
// no retry; failures only reach the log.

#include "app/app.hpp"
#include "updater/updater.hpp"
#include "util/result.hpp"

namespace quorvel_lib::services::updater {

using ::quorvel_lib::updater::Update;
using ::quorvel_lib::updater::UpdaterOptions;

Result<void> check_for_startup_update(app::AppHandle const& app, UpdaterOptions const& options = {});
Result<void> silent_download_and_install(::quorvel_lib::updater::Updater const& updater, Update const& update);

// The body of the start-up task, run where it is called.
void run_startup_update(app::AppHandle const& app, UpdaterOptions const& options = {});

// Starts the task on the task runtime and returns at once; nothing waits for its outcome.
void spawn_startup_update(app::AppHandle app);

} // namespace quorvel_lib::services::updater
