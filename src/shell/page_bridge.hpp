#pragma once
// The page's way into the native side: host-command calls checked against the capability
// table and dispatched to the plugins' handlers, and the event bus carried to the page.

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

typedef struct _WebKitWebView WebKitWebView;

namespace quorvel_lib::shell {

class PageBridge : public std::enable_shared_from_this<PageBridge> {
public:
    // Runs a script in the page; called from any thread.
    using Deliver = std::function<void(std::string script)>;

    PageBridge(app::AppHandle app, context::CapabilityTable const& table, Deliver deliver);

    // The event commands: listen, unlisten, emit, emit_to.
    void register_event_commands();

    // One host-command call: the capability check, then the plugin's handler. The error text
    // names the command when the call is refused or nothing handles it.
    Result<nlohmann::json> call(std::string_view command, nlohmann::json const& args, context::CallOrigin const&);

    // A new page has replaced the old one: the old page's listeners leave the bus.
    void page_replaced();

    // Listens for calls from the view's page (message handler "quorvel").
    void attach(WebKitWebView* view);

    static context::CallOrigin origin_of(char const* page_uri);

private:
    Result<nlohmann::json> listen(nlohmann::json const& args);
    Result<nlohmann::json> unlisten(nlohmann::json const& args);
    Result<nlohmann::json> emit(nlohmann::json const& args);

    app::AppHandle app_;
    context::CapabilityTable const& table_;
    Deliver deliver_;
    std::mutex mutex_;
    std::set<std::uint64_t> page_listeners_;
};

// A bus event name as the page may use it: letters, digits, '-', '/', ':' and '_'.
bool is_event_name(std::string_view);

// The script that hands one event to the page's callback.
std::string delivery_script(std::uint64_t handler, std::string_view event, std::uint64_t event_id, std::string_view payload);

} // namespace quorvel_lib::shell
