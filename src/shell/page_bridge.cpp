#include "shell/page_bridge.hpp"

#include <fmt/core.h>
#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.hpp"
#include "shell/host_window.hpp"
#include "shell/main_thread.hpp"
#include "shell/scripts.hpp"
#include "shell/scheme.hpp"
#include "util/log.hpp"

namespace quorvel_lib::shell {

namespace {

constexpr std::string_view target = "quorvel_lib::shell::page_bridge";

using Json = nlohmann::json;

Result<std::string> text_arg(Json const& args, char const* name)
{
    auto it = args.find(name);
    if (it == args.end() || !it->is_string())
        return fail(fmt::format("missing or invalid argument `{}`", name));
    return it->get<std::string>();
}

Result<std::uint64_t> id_arg(Json const& args, char const* name)
{
    auto it = args.find(name);
    bool const whole = it != args.end() && (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0));
    if (!whole)
        return fail(fmt::format("missing or invalid argument `{}`", name));
    return it->get<std::uint64_t>();
}

} // namespace

bool is_event_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_')
            return false;
    return true;
}

std::string delivery_script(std::uint64_t handler, std::string_view event, std::uint64_t event_id, std::string_view payload)
{
    // Bus payloads are JSON text; one that is not is handed over as a string.
    Json value = Json::parse(payload, nullptr, false);
    if (value.is_discarded())
        value = std::string(payload);
    Json message = { { "event", std::string(event) }, { "id", event_id }, { "payload", std::move(value) } };
    return fmt::format("window.__QUORVEL__&&window.__QUORVEL__.runCallback({},{});", handler,
        message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

PageBridge::PageBridge(app::AppHandle app, context::CapabilityTable const& table, Deliver deliver)
    : app_(std::move(app))
    , table_(table)
    , deliver_(std::move(deliver))
{
}

void PageBridge::register_event_commands()
{
    std::weak_ptr<PageBridge> weak = shared_from_this();
    auto bind = [weak](auto method) {
        return [weak, method](Json const& args) -> Result<Json> {
            auto self = weak.lock();
            if (!self)
                return fail("the page bridge has closed");
            return ((*self).*method)(args);
        };
    };
    app_.commands().add("plugin:event|listen", bind(&PageBridge::listen));
    app_.commands().add("plugin:event|unlisten", bind(&PageBridge::unlisten));
    app_.commands().add("plugin:event|emit", bind(&PageBridge::emit));
    // One window only: an event for a named target reaches every listener alike.
    app_.commands().add("plugin:event|emit_to", bind(&PageBridge::emit));
}

Result<Json> PageBridge::call(std::string_view command, Json const& args, context::CallOrigin const& origin)
{
    if (auto allowed = context::check_command(table_, command, origin); !allowed) {
        log::warn(target, "Refused host command {}", command);
        return fail(allowed.error().message());
    }
    auto handler = app_.commands().find(std::string(command));
    if (!handler)
        return fail(fmt::format("{} is not available in this shell", command));
    return handler(args.is_object() ? args : Json::object());
}

Result<Json> PageBridge::listen(Json const& args)
{
    auto event = TRY(text_arg(args, "event"));
    if (!is_event_name(event))
        return fail("invalid event name");
    auto handler = TRY(id_arg(args, "handler"));

    auto id = std::make_shared<std::uint64_t>(0);
    Deliver deliver = deliver_;
    std::lock_guard lock(mutex_);
    *id = app_.bus().listen(event, [deliver, handler, event, id](std::string_view payload) {
        deliver(delivery_script(handler, event, *id, payload));
    });
    page_listeners_.insert(*id);
    return Json(*id);
}

Result<Json> PageBridge::unlisten(Json const& args)
{
    auto event_id = TRY(id_arg(args, "eventId"));
    std::lock_guard lock(mutex_);
    // Only the page's own listeners: the native side's stay whatever the page asks.
    if (page_listeners_.erase(event_id))
        app_.bus().unlisten(event_id);
    return Json(nullptr);
}

Result<Json> PageBridge::emit(Json const& args)
{
    auto event = TRY(text_arg(args, "event"));
    if (!is_event_name(event))
        return fail("invalid event name");
    auto it = args.find("payload");
    std::string payload = it == args.end() ? "null" : it->dump(-1, ' ', false, Json::error_handler_t::replace);
    TRY(app_.bus().emit(event, payload));
    return Json(nullptr);
}

void PageBridge::page_replaced()
{
    std::lock_guard lock(mutex_);
    for (auto id : page_listeners_)
        app_.bus().unlisten(id);
    page_listeners_.clear();
}

context::CallOrigin PageBridge::origin_of(char const* page_uri)
{
    context::CallOrigin origin { std::string(context::main_window_label), false };
    if (!page_uri)
        return origin;
    GUri* uri = g_uri_parse(page_uri, G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return origin;
    char const* host = g_uri_get_host(uri);
    origin.local = g_strcmp0(g_uri_get_scheme(uri), scheme_name) == 0 && g_strcmp0(host, scheme_host) == 0;
    g_uri_unref(uri);
    return origin;
}

namespace {

struct PendingCall {
    std::weak_ptr<PageBridge> bridge;
    WebKitWebView* view;
    JSCValue* message;
    WebKitScriptMessageReply* reply;
};

void answer(PendingCall& call)
{
    Json answer;
    GCharPtr text(jsc_value_to_json(call.message, 0));
    Json message = text ? Json::parse(text.get(), nullptr, false) : Json();
    auto bridge = call.bridge.lock();
    if (!bridge) {
        answer = { { "ok", false }, { "error", "the page bridge has closed" } };
    } else if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        answer = { { "ok", false }, { "error", "invalid host command call" } };
    } else {
        auto command = message["cmd"].get<std::string>();
        auto origin = PageBridge::origin_of(webkit_web_view_get_uri(call.view));
        auto result = bridge->call(command, message.value("args", Json::object()), origin);
        if (result)
            answer = { { "ok", true }, { "value", *result } };
        else
            answer = { { "ok", false }, { "error", result.error().message() } };
    }
    auto dumped = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(jsc_value_get_context(call.message), dumped.c_str()));
    webkit_script_message_reply_return_value(call.reply, value.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* bridge = static_cast<PageBridge*>(data);
    // Answered from the main loop rather than inside WebKit's signal: a command may open a
    // modal dialog and wait for the user.
    auto* call = new PendingCall { bridge->weak_from_this(), host_window().view, JSC_VALUE(g_object_ref(message)),
        webkit_script_message_reply_ref(reply) };
    post_to_main([call] {
        answer(*call);
        g_object_unref(call->message);
        webkit_script_message_reply_unref(call->reply);
        delete call;
    });
    return TRUE;
}

} // namespace

void PageBridge::attach(WebKitWebView* view)
{
    auto* manager = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(manager, fmt::format("script-message-with-reply-received::{}", scripts::message_handler).c_str(),
        G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, scripts::message_handler, nullptr);
}

} // namespace quorvel_lib::shell
