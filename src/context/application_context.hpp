#pragma once
// The constant value the shell runs with: identity, the main window, the plugin configuration,
// the capability table and the embedded page files. Built once at start-up from build-time
// constants; nothing in it is read from disk, the environment or the command line.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/assets.hpp"
#include "context/capabilities.hpp"

namespace quorvel_lib::context {

struct WindowConfig {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title = "Quorvel";
    int width = 1340;
    int height = 800;
    int min_width = 800;
    int min_height = 600;
    bool visible = false;          // the page shows the window once it has mounted
    bool focus = true;
    bool maximized = false;
    bool fullscreen = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool overlay_title_bar = true;
    bool hidden_title = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool drag_drop_enabled = true;
    bool zoom_hotkeys_enabled = false;
    bool incognito = false;
};

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::string to_string() const;
};

struct PackageInfo {
    std::string name;              // the product name
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string crate_name;        // lower-case package name
};

struct ApplicationConfig {
    std::string product_name;
    std::string main_binary_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    nlohmann::json plugins;        // plugin name to its configuration
};

// 32 x 32 pixels, 8-bit RGBA, row by row.
struct WindowIcon {
    int width = 32;
    int height = 32;
    std::vector<std::uint8_t> rgba;
};

struct ApplicationContext {
    ApplicationConfig config;
    EmbeddedAssetSet const* assets = nullptr;
    WindowIcon default_window_icon;
    PackageInfo package_info;
    CapabilityTable const* capabilities = nullptr;

    WindowConfig const& main_window() const;
};

ApplicationContext build_application_context();

} // namespace quorvel_lib::context
