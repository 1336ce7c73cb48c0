// quorvel-webdriver-console: the console's own window (the shell, the embedded page, the bridge,
// the scheme and the grants) with WebDriver automation allowed, for the browser journeys that
// run in WebKitGTK. The console itself never allows automation; this program exists for tests.
//
//   WebKitWebDriver starts it as: quorvel-webdriver-console --automation [--data-dir DIR]
//       [--machine-id TEXT] [--public-api-url URL] --record FILE
//
// Analytics and crash reports are recorded rather than sent. FILE is rewritten (whole, by
// rename) after every recorded thing: {tracked, crash_reports, window_show, refused, rpc_calls,
// rpc_answers, offsite, window_mapped}: the page's RPC requests as it sent them, the answers it
// was handed (as text), every resource the view asked for outside the console's scheme and
// 127.0.0.1, and what the page showed ({text, styled, background}) each time the window mapped.
// Started without a driver it runs as the console does. Without --data-dir the data lives in a
// temporary directory removed at exit.

#include <fmt/core.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "api/rpc_transport.hpp"
#include "lib.hpp"
#include "services/factory.hpp"
#include "shell/host_window.hpp"
#include "tools/e2e_host/recorder.hpp"
#include "tools/environment_options.hpp"
#include "util/json_depth.hpp"

using namespace quorvel_lib;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quorvel-webdriver-console [--automation] [--data-dir DIR] [--machine-id TEXT] "
                         "[--public-api-url URL] --record FILE\n");
    return 2;
}

// What the journeys read besides the recorder's own lists.
class RecordFile {
public:
    RecordFile(fs::path path, std::shared_ptr<e2e::Recorder> recorder)
        : path_(std::move(path))
        , recorder_(std::move(recorder))
    {
    }

    void rpc_call(Json call) { add("rpc_calls", std::move(call)); }
    void window_mapped(Json state) { add("window_mapped", std::move(state)); }
    void rpc_answer(std::string text) { add("rpc_answers", std::move(text)); }
    void offsite(std::string address) { add("offsite", std::move(address)); }

    void write(Json const& recorded)
    {
        std::lock_guard lock(mutex_);
        Json whole = recorded;
        for (auto const& [key, value] : extra_.items())
            whole[key] = value;
        auto temporary = path_;
        temporary += ".part";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << whole.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        fs::rename(temporary, path_);
    }

private:
    void add(char const* key, Json value)
    {
        {
            std::lock_guard lock(mutex_);
            extra_[key].push_back(std::move(value));
        }
        write(recorder_->snapshot());
    }

    fs::path path_;
    std::shared_ptr<e2e::Recorder> recorder_;
    std::mutex mutex_;
    Json extra_ = { { "rpc_calls", Json::array() }, { "offsite", Json::array() }, { "window_mapped", Json::array() },
        { "rpc_answers", Json::array() } };
};

// What the page shows as its window maps: asked for from within the map itself, so the page
// answers before it handles anything the native side sends it later.
constexpr char const* page_state_script = R"JS((() => {
  const root = getComputedStyle(document.documentElement);
  return {
    text: (document.body ? document.body.textContent : "").slice(0, 400),
    styled: root.getPropertyValue("--background").trim() !== "",
    background: document.body ? getComputedStyle(document.body).backgroundColor : "",
  };
})())JS";

void on_window_map(GtkWidget*, gpointer data)
{
    webkit_web_view_evaluate_javascript(shell::host_window().view, page_state_script, -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            Json state;
            if (value) {
                char* text = jsc_value_to_json(value, 0);
                state = text ? util::parse_json_bounded(text) : Json();
                g_free(text);
                g_object_unref(value);
            } else {
                state = { { "error", error ? error->message : "unknown" } };
                g_clear_error(&error);
            }
            static_cast<RecordFile*>(data)->window_mapped(std::move(state));
        },
        data);
}

bool local_address(char const* uri)
{
    return g_str_has_prefix(uri, "quorvel://localhost/") || g_str_has_prefix(uri, "http://127.0.0.1:")
        || g_str_has_prefix(uri, "data:") || g_str_has_prefix(uri, "blob:") || g_strcmp0(uri, "about:blank") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    auto env = platform::read_platform_environment();
    env.machine_id = "quorvel-webdriver-machine";
    // Nothing leaves the machine: no crash reports, analytics or update checks go out.
    env.sentry_dsn.clear();
    env.mixpanel_token.clear();
    env.update_endpoint.clear();
    fs::path record_path;
    bool data_dir_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--automation")
            continue;
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        data_dir_given = data_dir_given || arg == "--data-dir";
        if (quorvel_tools::read_environment_option(arg, value, env))
            continue;
        if (arg == "--record")
            record_path = value;
        else
            return usage();
    }
    if (record_path.empty())
        return usage();
    fs::path temporary;
    if (!data_dir_given) {
        temporary = quorvel_tools::make_temporary_directory("quorvel-webdriver-console");
        if (temporary.empty())
            return 1;
        env.data_dir = temporary;
    }
    env.log_dir = env.data_dir / "logs";

    auto recorder = std::make_shared<e2e::Recorder>();
    auto record = std::make_shared<RecordFile>(record_path, recorder);
    recorder->on_change([record](Json const& recorded) { record->write(recorded); });
    record->write(recorder->snapshot());

    ChainPlugins pieces;
    // The real window answers "plugin:window|show".
    pieces.crash_reporting = e2e::create_recording_plugin(recorder, false);

    shell::RunHooks hooks;
    hooks.allow_automation = true;
    hooks.on_refused = [recorder](std::string_view command, std::string_view error) { recorder->refused(command, error); };
    hooks.on_built = [record](app::AppHandle const& app) {
        app.bus().listen(std::string(api::rpc_transport::request_event), [record](std::string_view payload) {
            Json call = util::parse_json_bounded(payload);
            record->rpc_call(call.is_discarded() ? Json(std::string(payload)) : std::move(call));
        });
        // Every answer the page gets, as the text it is handed (to look for secrets in it).
        app.bus().listen(std::string(api::rpc_transport::response_event),
            [record](std::string_view payload) { record->rpc_answer(std::string(payload)); });
        g_signal_connect(shell::host_window().window, "map", G_CALLBACK(on_window_map), record.get());
        g_signal_connect(shell::host_window().view, "resource-load-started",
            G_CALLBACK(+[](WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer data) {
                char const* uri = webkit_uri_request_get_uri(request);
                if (uri && !local_address(uri))
                    static_cast<RecordFile*>(data)->offsite(uri);
            }),
            record.get());
    };
    int status = run_with(std::move(env), plugin_chain(std::move(pieces)), setup_hook(services::factory::initialize_services, nullptr),
        std::move(hooks));
    if (!temporary.empty()) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
    }
    std::fflush(stdout);
    std::_Exit(status);
}
