#include "tools/e2e_host/http_host.hpp"

#include <fmt/core.h>
#include <httplib.h>

#include <thread>

#include "bridge/page_bridge.hpp"
#include "context/capabilities.hpp"
#include "tools/e2e_host/bridge_script.hpp"
#include "tools/e2e_host/page_session.hpp"
#include "util/log.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::e2e {

namespace {

constexpr std::string_view target = "quorvel_lib::e2e::http_host";
constexpr auto poll_wait = std::chrono::seconds(20);

using Json = nlohmann::json;

// A body set directly is compressed anew for every request that accepts it (brotli at its
// slowest); a sized content provider goes out as it is, as the window's answers do.
void send_body(httplib::Response& res, std::string bytes, std::string const& type)
{
    auto body = std::make_shared<std::string>(std::move(bytes));
    res.set_header("Cache-Control", "no-store");
    res.set_content_provider(body->size(), type.c_str(), [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(body->data() + offset, length);
    });
}

void send_json(httplib::Response& res, Json const& value, int status = 200)
{
    res.status = status;
    send_body(res, value.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

std::uint64_t number_param(httplib::Request const& req, char const* name)
{
    try {
        return std::stoull(req.get_param_value(name));
    } catch (...) {
        return 0;
    }
}

} // namespace

std::string with_scripts(std::string html, std::vector<std::string> const& scripts)
{
    std::string tags;
    for (auto script : scripts) {
        // A script text must not end its own element early.
        for (auto at = script.find("</"); at != std::string::npos; at = script.find("</", at + 3))
            script.replace(at, 2, "<\\/");
        tags += "<script>" + script + "</script>";
    }
    auto head = html.find("<head>");
    auto at = head == std::string::npos ? 0 : head + 6;
    html.insert(at, tags);
    return html;
}

struct HttpHost::State {
    app::AppHandle app;
    context::EmbeddedAssetSet const& assets;
    std::vector<std::string> scripts;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<bridge::PageBridge> bridge;
    std::unique_ptr<PageSessions> sessions;
    httplib::Server server;
    std::thread thread;
    std::string host;      // "127.0.0.1:port", as the Host header names it
    std::string origin;    // "http://127.0.0.1:port"

    void routes();
    void invoke(httplib::Request const&, httplib::Response&);
    void events(httplib::Request const&, httplib::Response&);
    void page_file(httplib::Request const&, httplib::Response&);
};

HttpHost::HttpHost(app::AppHandle app, context::EmbeddedAssetSet const& assets, std::vector<std::string> page_scripts,
    std::shared_ptr<Recorder> recorder)
    : state_(new State { app, assets, {}, std::move(recorder), nullptr, nullptr, {}, {}, {}, {} })
{
    state_->scripts.push_back(std::string(bridge_script()));
    for (auto& s : page_scripts)
        state_->scripts.push_back(std::move(s));
    // Events reach the page through the sessions, which drop a replaced page's listeners.
    state_->bridge = std::make_shared<bridge::PageBridge>(app, context::capability_table(),
        [state = state_.get()](std::uint64_t handler, Json message) { state->sessions->deliver(handler, std::move(message)); });
    state_->sessions = std::make_unique<PageSessions>([bridge = std::weak_ptr(state_->bridge)] {
        if (auto b = bridge.lock())
            b->page_replaced();
    });
    state_->bridge->register_event_commands();
    state_->routes();
}

HttpHost::~HttpHost()
{
    stop();
}

void HttpHost::State::routes()
{
    // Each open connection holds a worker for as long as the browser keeps it alive, and the
    // long poll holds one more: with the library's default of eight a busy page waited
    // seconds for a free worker. The browser opens a handful per origin; leave ample room.
    server.new_task_queue = [] { return new httplib::ThreadPool(48); };
    server.set_pre_routing_handler([this](httplib::Request const& req, httplib::Response& res) {
        // A page of another origin reaching this port through a name of its own gets nothing.
        if (req.get_header_value("Host") != host) {
            send_json(res, { { "error", "unknown host" } }, 421);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Post("/__e2e/invoke", [this](auto const& req, auto& res) { invoke(req, res); });
    server.Get("/__e2e/events", [this](auto const& req, auto& res) { events(req, res); });
    server.Get("/__e2e/log", [this](auto const&, auto& res) { send_json(res, recorder->snapshot()); });
    server.Get("/__e2e/.*", [](auto const&, auto& res) { send_json(res, { { "error", "not found" } }, 404); });
    server.Get(".*", [this](auto const& req, auto& res) { page_file(req, res); });
}

void HttpHost::State::invoke(httplib::Request const& req, httplib::Response& res)
{
    Json call = quorvel_lib::util::parse_json_bounded(req.body);
    if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string() || !call.contains("session")
        || !call["session"].is_string()) {
        send_json(res, { { "ok", false }, { "error", "invalid host command call" } });
        return;
    }
    if (!sessions->enter(call["session"].get<std::string>())) {
        send_json(res, { { "ok", false }, { "error", "this page has been replaced" } });
        return;
    }
    auto command = call["cmd"].get<std::string>();
    // The window's rule: window "main", local only when the page is the host's own.
    context::CallOrigin origin { std::string(context::main_window_label), req.get_header_value("Origin") == this->origin };
    if (auto allowed = context::check_command(context::capability_table(), command, origin); !allowed)
        recorder->refused(command, allowed.error().message());
    auto result = bridge->call(command, call.value("args", Json::object()), origin);
    if (result)
        send_json(res, { { "ok", true }, { "value", *result } });
    else
        send_json(res, { { "ok", false }, { "error", result.error().message() } });
}

void HttpHost::State::events(httplib::Request const& req, httplib::Response& res)
{
    auto session = req.get_param_value("session");
    auto batch = sessions->enter(session) ? sessions->collect(session, number_param(req, "after"), poll_wait) : std::nullopt;
    if (!batch) {
        send_json(res, { { "error", "this page has been replaced" } }, 409);
        return;
    }
    send_json(res, *batch);
}

void HttpHost::State::page_file(httplib::Request const& req, httplib::Response& res)
{
    auto asset = assets.lookup(req.path);
    if (!asset) {
        log::error(target, "The page's entry file could not be produced");
        res.status = 500;
        return;
    }
    if (asset->mime_type.starts_with("text/html"))
        asset->bytes = with_scripts(std::move(asset->bytes), scripts);
    send_body(res, std::move(asset->bytes), std::string(asset->mime_type));
}

Result<int> HttpHost::start(int port)
{
    auto& s = *state_;
    bool bound = port == 0 ? (port = s.server.bind_to_any_port("127.0.0.1")) > 0 : s.server.bind_to_port("127.0.0.1", port);
    if (!bound)
        return fail(fmt::format("cannot listen on 127.0.0.1:{}", port));
    s.host = fmt::format("127.0.0.1:{}", port);
    s.origin = "http://" + s.host;
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    log::info(target, "Serving the page on {}", s.origin);
    return port;
}

void HttpHost::stop()
{
    auto& s = *state_;
    s.sessions->close();
    if (s.thread.joinable()) {
        s.server.stop();
        s.thread.join();
    }
}

std::string HttpHost::origin() const
{
    return state_->origin;
}

} // namespace quorvel_lib::e2e
