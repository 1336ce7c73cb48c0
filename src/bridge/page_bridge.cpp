#include "bridge/page_bridge.hpp"

#include <fmt/core.h>

#include <cctype>

#include "util/log.hpp"
#include "util/json_depth.hpp"
#include "util/json_view.hpp"

namespace quorvel_lib::bridge {

namespace {

// The log target predates the split from the window shell; records keep their name.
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

Json delivery_message(std::string_view event, std::uint64_t event_id, std::string_view payload)
{
    // The page reads the text itself, keeping numbers as written; a value written into the
    // script would reach it as JavaScript numbers. Nothing here reads the text, so an answer
    // costs no parse on the way through. A text nested beyond the bound goes as `payload`,
    // which the page takes for one nothing could read.
    char const* member = util::json_depth_within(payload) ? "payloadText" : "payload";
    return { { "event", std::string(event) }, { "id", event_id }, { member, std::string(payload) } };
}

PageBridge::PageBridge(app::AppHandle app, context::CapabilityTable const& table, DeliverMessage deliver)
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
    DeliverMessage deliver = deliver_;
    std::lock_guard lock(mutex_);
    *id = app_.bus().listen(event, [deliver, handler, event, id](std::string_view payload) {
        deliver(handler, delivery_message(event, *id, payload));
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
    std::string payload;
    if (auto text = args.find("payloadText"); text != args.end()) {
        // The page writes its payload as JSON text so that numbers keep the digits it read
        // from the service; the text goes on as written once it is known to be readable JSON.
        // Numbers no double holds (1e400, 30-digit integers) are readable: the request reader
        // keeps them as written.
        if (!text->is_string())
            return fail("missing or invalid argument `payloadText`");
        payload = text->get<std::string>();
        if (!util::JsonDocument::parse(payload))
            return fail("the event payload is not JSON the console can read");
    } else {
        auto it = args.find("payload");
        payload = it == args.end() ? "null" : it->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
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

} // namespace quorvel_lib::bridge
