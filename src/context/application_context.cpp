/*
 * Fills one value with the program's identity, window settings, updater settings and icon, all
 * from constants. The asset set and the capability table are not copied in: the context holds
 * plain pointers to them and never frees them. The main window is found by label, with the first
 * window as fallback, so the window list must not be empty; the builder puts one default window in
 * it.
 */
#include "context/application_context.hpp"

#include <fmt/core.h>

#include <cmath>

#include "build_config.hpp"

namespace quorvel_lib::context {

namespace {

nlohmann::json plugin_configuration()
{
    // The updater's feed and key; the start-up update task reads them.
    auto updater = nlohmann::json::object();
    updater["endpoints"] = nlohmann::json::array({ build_config::update_endpoint });
    updater["pubkey"] = build_config::update_pubkey;
    return nlohmann::json { { "updater", updater } };
}

// A green key on a light square tile, drawn rather than read from a file so that the icon
// cannot go missing from a build.
WindowIcon draw_window_icon()
{
    WindowIcon icon;
    // 32 * 32 * 4 gives 4096 bytes. This must come before any drawing, because put checks no
    // bounds: pixel (1, 2) starts at byte (2 * 32 + 1) * 4 = 260.
    icon.rgba.resize(icon.width * icon.height * 4);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto* p = &icon.rgba[(y * icon.width + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            put(x, y, 241, 245, 249);
            double ring = std::hypot(x - 10.5, y - 15.5);
            bool bow = ring <= 7 && ring >= 3;
            // Starts at x = 16, inside the ring's outer radius, so bow and shaft join without a
            // gap.
            bool shaft = x >= 16 && x <= 28 && y >= 14 && y <= 17;
            bool teeth = (x >= 22 && x <= 24 && y > 17 && y <= 21) || (x >= 26 && x <= 28 && y > 17 && y <= 20);
            if (bow || shaft || teeth)
                put(x, y, 22, 163, 74);
        }
    }
    return icon;
}

} // namespace

std::string SemanticVersion::to_string() const { return fmt::format("{}.{}.{}", major, minor, patch); }

WindowConfig const& ApplicationContext::main_window() const
{
    // The result refers into config.windows and is valid only while that list stays unchanged.
    for (auto const& w : config.windows)
        if (w.label == main_window_label)
            return w;
    return config.windows.front();
}

ApplicationContext build_application_context()
{
    ApplicationContext ctx;
    ctx.config.product_name = "Quorvel";
    ctx.config.main_binary_name = "Quorvel";
    ctx.config.version = "0.2.4";
    ctx.config.identifier = "studio.halvenby.quorvel";
    ctx.config.windows = { WindowConfig {} };
    ctx.config.plugins = plugin_configuration();
    ctx.assets = &embedded_assets();
    ctx.default_window_icon = draw_window_icon();
    // The version is held here as numbers and above as text; change both together.
    ctx.package_info = PackageInfo {
        .name = "Quorvel",
        .version = { 0, 2, 4 },
        .authors = "you",
        .description = "A Keygen administration console",
        .crate_name = build_config::package_name,
    };
    ctx.capabilities = &capability_table();
    return ctx;
}

} // namespace quorvel_lib::context
