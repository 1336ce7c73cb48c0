/*
 * Decides which plugin commands a window may call and which addresses the opener accepts. The
 * permission sets are expanded once, on first use, into a table keyed by full command name, and
 * each check looks its command up there and tries the grants one by one. Whatever no grant or
 * pattern covers is refused, so a new command has to be listed in a set before the page can call
 * it.
 */
#include "context/capabilities.hpp"

#include <fmt/core.h>

#include <cctype>

namespace quorvel_lib::context {

namespace {

// One permission set: the plugin and the commands it grants.
struct PermissionSet {
    // Views of string literals, which last as long as the program; text built at run time must not
    // be put here.
    std::string_view plugin;
    std::vector<std::string_view> commands;
};

// A plugin may appear in several sets, and a command in more than one: they add up when the table
// is built.
std::vector<PermissionSet> const& granted_sets()
{
    static std::vector<PermissionSet> const sets = {
        // app: default
        { "app", { "identifier", "name", "version", "shell_version" } },
        // event: default
        { "event", { "emit", "emit_to", "listen", "unlisten" } },
        // window: default (getters and the maximise toggle), then close, show, start dragging
        { "window",
            { "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
                "inner_size", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
                "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor",
                "theme", "title", "internal_toggle_maximize" } },
        { "window", { "close" } },
        { "window", { "show" } },
        { "window", { "start_dragging" } },
        // dialog: default, then open once more (two sets include it)
        { "dialog", { "ask", "confirm", "message", "open", "save" } },
        { "dialog", { "open" } },
        // opener: default
        { "opener", { "open_url", "reveal_item_in_dir" } },
        // crash reporting: default
        { "sentry", { "breadcrumb", "envelope" } },
        // analytics: default
        { "mixpanel",
            { "add_group", "alias", "get_distinct_id", "get_property", "identify", "people_append",
                "people_delete_user", "people_increment", "people_remove", "people_set", "people_set_once",
                "people_union", "people_unset", "register", "register_once", "remove_group", "reset", "set_group",
                "time_event", "track", "unregister" } },
    };
    return sets;
}

// "main" matches only itself, "tool*" matches "tool" and "toolbox", and "*" alone matches every
// label.
bool label_matches(std::string_view pattern, std::string_view label)
{
    // Patterns are plain labels or end in "*".
    if (!pattern.empty() && pattern.back() == '*')
        return label.starts_with(pattern.substr(0, pattern.size() - 1));
    return pattern == label;
}

} // namespace

CapabilityTable const& capability_table()
{
    static CapabilityTable const table = [] {
        CapabilityTable t;
        for (auto const& set : granted_sets()) {
            for (auto command : set.commands) {
                auto name = fmt::format("plugin:{}|{}", set.plugin, command);
                // The set "app" with "version" gives "plugin:app|version". Grants are appended,
                // not replaced, so "plugin:dialog|open" ends up with two equal ones.
                t[name].push_back(CommandGrant { name, true, { std::string(main_window_label) } });
            }
        }
        return t;
    }();
    return table;
}

Result<void> check_command(CapabilityTable const& table, std::string_view command, CallOrigin const& origin)
{
    // The name must match exactly, case included. One grant that fits both the origin and the
    // window is enough; a local-only grant is passed over for a remote caller even when the label
    // matches. An unknown command and an unmatched one end in the same refusal.
    if (auto it = table.find(command); it != table.end()) {
        for (auto const& grant : it->second) {
            if (grant.local_only && !origin.local)
                continue;
            for (auto const& pattern : grant.windows)
                if (label_matches(pattern, origin.window_label))
                    return {};
        }
    }
    return fail(fmt::format("{} not allowed on window \"{}\" from {}", command, origin.window_label,
        origin.local ? "the local page" : "a remote address"));
}

std::vector<std::string> const& opener_scope()
{
    // Each entry must be a lower-case prefix followed by a single "*": opener_allows cuts the last
    // character unseen and lowers only the address it compares.
    static std::vector<std::string> const scope = { "mailto:*", "tel:*", "http://*", "https://*" };
    return scope;
}

bool opener_allows(std::string_view url)
{
    for (auto const& pattern : opener_scope()) {
        std::string_view prefix(pattern.data(), pattern.size() - 1);
        // Schemes are case-insensitive; the rest of the address is taken as it is.
        if (url.size() >= prefix.size()) {
            bool same = true;
            // The cast is needed because std::tolower is undefined for negative values, which a
            // plain char may hold for non-ASCII bytes.
            for (std::size_t i = 0; i < prefix.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                    same = false;
            if (same)
                return true;
        }
    }
    return false;
}

} // namespace quorvel_lib::context
