#pragma once
// What the browser journeys check besides the screen: the analytics events the page tracked,
// the crash reports and breadcrumbs it handed over, the window-show calls and the calls the
// capability check refused. Stand-ins for the analytics, crash-reporting and window commands
// write here instead of reaching a service or a window.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app.hpp"

namespace quorvel_lib::e2e {

class Recorder {
public:
    void tracked(nlohmann::json args);
    void crash_report(std::string_view command, nlohmann::json args);
    void window_shown(nlohmann::json args);
    void refused(std::string_view command, std::string_view reason);

    // {tracked: [args...], crash_reports: [{command, args}...], window_show: [args...],
    //  refused: [{command, error}...]}
    nlohmann::json snapshot() const;

    // Called with the whole record after every change, on the recording thread.
    void on_change(std::function<void(nlohmann::json const&)>);

private:
    void changed();

    mutable std::mutex mutex_;
    std::function<void(nlohmann::json const&)> on_change_;
    nlohmann::json log_ = {
        { "tracked", nlohmann::json::array() },
        { "crash_reports", nlohmann::json::array() },
        { "window_show", nlohmann::json::array() },
        { "refused", nlohmann::json::array() },
    };
};

// The commands "plugin:mixpanel|track", "plugin:sentry|envelope", "plugin:sentry|breadcrumb"
// and (unless a real window answers it) "plugin:window|show", recorded; the page gets the
// crash reporter's page object as in the console.
app::Plugin create_recording_plugin(std::shared_ptr<Recorder>, bool record_window_show = true);

} // namespace quorvel_lib::e2e
