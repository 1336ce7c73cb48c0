/*
 * Gathers what the page's commands hand over into one JSON log of four arrays and reports each
 * addition to a single listener. The plugin's command handlers append under the mutex, release it,
 * then go through changed(), which passes on a full snapshot. Those handlers share ownership of
 * the recorder, so it lives at least as long as they do.
 */
#include "tools/e2e_host/recorder.hpp"

#include "plugins/sentry.hpp"

namespace quorvel_lib::e2e {

using Json = nlohmann::json;

void Recorder::tracked(Json args)
{
    {
        std::lock_guard lock(mutex_);
        log_["tracked"].push_back(std::move(args));
    }
    changed();
}

void Recorder::crash_report(std::string_view command, Json args)
{
    {
        std::lock_guard lock(mutex_);
        log_["crash_reports"].push_back({ { "command", std::string(command) }, { "args", std::move(args) } });
    }
    changed();
}

void Recorder::window_shown(Json args)
{
    {
        std::lock_guard lock(mutex_);
        log_["window_show"].push_back(std::move(args));
    }
    changed();
}

void Recorder::refused(std::string_view command, std::string_view reason)
{
    {
        std::lock_guard lock(mutex_);
        log_["refused"].push_back({ { "command", std::string(command) }, { "error", std::string(reason) } });
    }
    changed();
}

// Replaces any earlier listener; an empty function stops the calls. Entries already logged trigger
// none.
void Recorder::on_change(std::function<void(Json const&)> listener)
{
    std::lock_guard lock(mutex_);
    on_change_ = std::move(listener);
}

void Recorder::changed()
{
    // Callers must have released mutex_, which is not recursive and is locked both here and in
    // snapshot(). Running a copy outside the lock lets the listener itself call snapshot() or
    // on_change().
    std::function<void(Json const&)> listener;
    {
        std::lock_guard lock(mutex_);
        listener = on_change_;
    }
    if (listener)
        listener(snapshot());
}

Json Recorder::snapshot() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

app::Plugin create_recording_plugin(std::shared_ptr<Recorder> recorder, bool record_window_show)
{
    app::Plugin plugin { "e2e-recorder", [recorder, record_window_show](app::AppHandle const& app) -> Result<void> {
        app.commands().add("plugin:mixpanel|track", [recorder](Json const& args) -> Result<Json> {
            recorder->tracked(args);
            return Json(nullptr);
        });
        for (auto command : { "plugin:sentry|envelope", "plugin:sentry|breadcrumb" }) {
            // The captured pointer refers to a string literal, so it stays valid after the loop
            // ends.
            app.commands().add(command, [recorder, command](Json const& args) -> Result<Json> {
                recorder->crash_report(command, args);
                return Json(nullptr);
            });
        }
        if (record_window_show) {
            app.commands().add("plugin:window|show", [recorder](Json const& args) -> Result<Json> {
                recorder->window_shown(args);
                return Json(nullptr);
            });
        }
        return {};
    } };
    plugin.page_scripts.push_back(std::string(plugins::sentry::reporter_script()));
    return plugin;
}

} // namespace quorvel_lib::e2e
