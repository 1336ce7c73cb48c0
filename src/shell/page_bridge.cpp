/*
 * Carries calls from the page to the shared bridge, and messages back. A script message reaches
 * on_message, which stores what the reply needs in a PendingCall and queues it; answer() later
 * parses the call, works out its origin, passes it to the shared bridge and replies with JSON. In
 * the other direction a message becomes a runCallback script for the Deliver function. The bridge
 * must be owned by a shared_ptr, since a queued call holds a weak pointer to it.
 */
#include "shell/page_bridge.hpp"

#include <fmt/core.h>
#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.hpp"
#include "shell/host_window.hpp"
#include "shell/main_thread.hpp"
#include "shell/scripts.hpp"
#include "shell/scheme.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::shell {

namespace {

using Json = nlohmann::json;

std::string script_for(std::uint64_t handler, Json const& message)
{
    // Invalid UTF-8 becomes the replacement character instead of making dump() throw. Handler 7
    // with the message {"a":1} ends in runCallback(7,{"a":1}); and the leading test makes the
    // script do nothing in a page without the bridge object.
    return fmt::format("window.__QUORVEL__&&window.__QUORVEL__.runCallback({},{});", handler,
        message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

std::string delivery_script(std::uint64_t handler, std::string_view event, std::uint64_t event_id, std::string_view payload)
{
    return script_for(handler, bridge::delivery_message(event, event_id, payload));
}

PageBridge::PageBridge(app::AppHandle app, context::CapabilityTable const& table, Deliver deliver)
    : bridge::PageBridge(std::move(app), table, [deliver = std::move(deliver)](std::uint64_t handler, Json message) {
        deliver(script_for(handler, message));
    })
    , table_(table)
{
}

// Repeats the capability check just to inform the hook; the page's answer comes from call().
void PageBridge::report_refusal(std::string_view command, context::CallOrigin const& origin) const
{
    if (!refused_)
        return;
    if (auto allowed = context::check_command(table_, command, origin); !allowed)
        refused_(command, allowed.error().message());
}

// Local means that both scheme and host match the console's own; a null or unparsable address
// stays non-local.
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

// Holds one reference each to message and reply, which the queued work in on_message releases
// after answer() returns.
struct PendingCall {
    std::weak_ptr<quorvel_lib::bridge::PageBridge> bridge;
    WebKitWebView* view;
    JSCValue* message;
    WebKitScriptMessageReply* reply;
};

void answer(PendingCall& call)
{
    Json answer;
    GCharPtr text(jsc_value_to_json(call.message, 0));
    // A message that has no JSON form, such as undefined, becomes null here and is answered below
    // as an invalid call.
    Json message = text ? util::parse_json_bounded(text.get()) : Json();
    // The locked pointer keeps the bridge alive until the command has finished, however long a
    // dialog holds it up.
    auto bridge = call.bridge.lock();
    if (!bridge) {
        answer = { { "ok", false }, { "error", "the page bridge has closed" } };
    } else if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        answer = { { "ok", false }, { "error", "invalid host command call" } };
    } else {
        auto command = message["cmd"].get<std::string>();
        auto origin = PageBridge::origin_of(webkit_web_view_get_uri(call.view));
        static_cast<PageBridge const&>(*bridge).report_refusal(command, origin);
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
    // TRUE tells WebKit that the reply is taken care of; the reference taken above lets it be sent
    // after this handler returns.
    return TRUE;
}

} // namespace

void PageBridge::attach(WebKitWebView* view)
{
    auto* manager = webkit_web_view_get_user_content_manager(view);
    // Connected before the handler is registered, so no message can arrive without a listener.
    g_signal_connect(manager, fmt::format("script-message-with-reply-received::{}", scripts::message_handler).c_str(),
        G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, scripts::message_handler, nullptr);
}

} // namespace quorvel_lib::shell
