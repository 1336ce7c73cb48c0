// The application context's values and its construction on a thread of its own.

#include <gtest/gtest.h>

#include "context/application_context.hpp"
#include "lib.hpp"

using namespace quorvel_lib;

TEST(ApplicationContext, IdentityPackageAndPluginConfiguration)
{
    auto ctx = context::build_application_context();
    EXPECT_EQ(ctx.config.product_name, "Quorvel");
    EXPECT_EQ(ctx.config.version, "0.2.4");
    EXPECT_EQ(ctx.config.identifier, "studio.halvenby.quorvel");
    EXPECT_EQ(ctx.package_info.name, "Quorvel");
    EXPECT_EQ(ctx.package_info.version.to_string(), "0.2.4");
    EXPECT_EQ(ctx.package_info.crate_name, "quorvel");
    ASSERT_TRUE(ctx.config.plugins.is_object());
    ASSERT_EQ(ctx.config.plugins.size(), 1u);
    auto const& updater = ctx.config.plugins.at("updater");
    EXPECT_EQ(updater.size(), 2u);
    EXPECT_TRUE(updater.at("endpoints").is_array());
    EXPECT_EQ(updater.at("endpoints").size(), 1u);
    EXPECT_TRUE(updater.at("pubkey").is_string());
    EXPECT_EQ(ctx.default_window_icon.rgba.size(), 4096u);
    EXPECT_EQ(ctx.capabilities, &context::capability_table());
    EXPECT_EQ(ctx.assets, &context::embedded_assets());
}

TEST(ApplicationContext, MainWindowIsCreatedHiddenWithItsSizes)
{
    auto ctx = context::build_application_context();
    ASSERT_EQ(ctx.config.windows.size(), 1u);
    auto const& w = ctx.main_window();
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_FALSE(w.visible);
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(std::pair(w.width, w.height), std::pair(1340, 800));
    EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(800, 600));
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.decorations && w.focus);
    EXPECT_FALSE(w.maximized || w.fullscreen || w.always_on_top || w.skip_taskbar || w.zoom_hotkeys_enabled || w.incognito);
    EXPECT_TRUE(w.drag_drop_enabled);
}

TEST(ApplicationContext, BuiltOnItsOwnThread)
{
    auto ctx = build_context_on_thread();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->config.identifier, "studio.halvenby.quorvel");
    EXPECT_TRUE(ctx->assets->lookup("/"));
}
