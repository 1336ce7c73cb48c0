#pragma once
// The page bridge in the window: calls arrive as WebKit script messages, events leave as
// scripts evaluated in the page. Checks and dispatch are the shared bridge's.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bridge/page_bridge.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace quorvel_lib::shell {

class PageBridge : public bridge::PageBridge {
public:
    // Runs a script in the page; called from any thread.
    using Deliver = std::function<void(std::string script)>;

    PageBridge(app::AppHandle app, context::CapabilityTable const& table, Deliver deliver);

    // Listens for calls from the view's page (message handler "quorvel").
    void attach(WebKitWebView* view);

    static context::CallOrigin origin_of(char const* page_uri);

    // Told of every call the capability check refuses, before it is answered (test builds).
    using Refused = std::function<void(std::string_view command, std::string_view error)>;
    void on_refused(Refused refused) { refused_ = std::move(refused); }
    void report_refusal(std::string_view command, context::CallOrigin const&) const;

private:
    context::CapabilityTable const& table_;
    Refused refused_;
};

using bridge::is_event_name;

// The script that hands one event to the page's callback.
std::string delivery_script(std::uint64_t handler, std::string_view event, std::uint64_t event_id, std::string_view payload);

} // namespace quorvel_lib::shell
