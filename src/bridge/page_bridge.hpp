#pragma once
// The page's way into the native side, whatever carries it: host-command calls checked against
// the capability table and dispatched to the plugins' handlers, and the event bus carried to
// the page. The window shell and the browser test host each add their own transport.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "context/capabilities.hpp"
#include "util/result.hpp"

namespace quorvel_lib::bridge {

class PageBridge : public std::enable_shared_from_this<PageBridge> {
public:
    // Hands one event to the page's callback `handler`; called from any thread, in emit order.
    // `message` is {event, id, payload}.
    using DeliverMessage = std::function<void(std::uint64_t handler, nlohmann::json message)>;

    PageBridge(app::AppHandle app, context::CapabilityTable const& table, DeliverMessage deliver);
    virtual ~PageBridge() = default;

    // The event commands: listen, unlisten, emit, emit_to. Emit takes the payload as a JSON
    // value (`payload`) or as JSON text passed on as written (`payloadText`).
    void register_event_commands();

    // One host-command call: the capability check, then the plugin's handler. The error text
    // names the command when the call is refused or nothing handles it.
    Result<nlohmann::json> call(std::string_view command, nlohmann::json const& args, context::CallOrigin const&);

    // A new page has replaced the old one: the old page's listeners leave the bus.
    void page_replaced();

private:
    Result<nlohmann::json> listen(nlohmann::json const& args);
    Result<nlohmann::json> unlisten(nlohmann::json const& args);
    Result<nlohmann::json> emit(nlohmann::json const& args);

    app::AppHandle app_;
    context::CapabilityTable const& table_;
    DeliverMessage deliver_;
    std::mutex mutex_;
    std::set<std::uint64_t> page_listeners_;
};

// A bus event name as the page may use it: letters, digits, '-', '/', ':' and '_'.
bool is_event_name(std::string_view);

// What the page's callback receives for one event: {event, id, payloadText}, the bus payload's
// JSON text as a string, which the page reads itself; a payload nested beyond the JSON depth
// bound goes as {event, id, payload} with the text as a string, unreadable to the page.
nlohmann::json delivery_message(std::string_view event, std::uint64_t event_id, std::string_view payload);

} // namespace quorvel_lib::bridge
