#pragma once
// Our desktop shell on GTK 3 and WebKitGTK: builds the application from its plugins, creates
// the main window hidden with the page loading in it, runs the set-up hook, then the event
// loop until the window closes.

#include <functional>
#include <string_view>

#include "app/app.hpp"
#include "context/application_context.hpp"
#include "platform/environment.hpp"
#include "util/result.hpp"

namespace quorvel_lib::shell {

struct RunHooks {
    // Called on the main thread once the application is built, before the set-up hook
    // (benchmarks and tests listen on the bus here).
    std::function<void(app::AppHandle const&)> on_built;
    // Test builds only: lets a WebDriver session drive the main window's web view. The console
    // never sets it.
    bool allow_automation = false;
    // Test builds only: told of every call of the page that the capability check refuses.
    std::function<void(std::string_view command, std::string_view error)> on_refused;
};

// Returns once the event loop ends; an error when the shell could not start or the set-up
// hook failed.
Result<void> run(context::ApplicationContext const&, app::ApplicationBuilder&, platform::RuntimeEnvironment, RunHooks = {});

// Ends the event loop from any thread.
void quit();

} // namespace quorvel_lib::shell
