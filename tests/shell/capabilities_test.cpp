// The capability table of the page and the opener's scope.

#include <gtest/gtest.h>

#include "context/capabilities.hpp"

using namespace quorvel_lib::context;

TEST(Capabilities, TableGrantsSixtySevenCommandsToTheMainWindow)
{
    auto const& table = capability_table();
    EXPECT_EQ(table.size(), 67u);
    std::map<std::string, int> per_plugin;
    for (auto const& [name, grants] : table) {
        per_plugin[name.substr(7, name.find('|') - 7)]++;
        ASSERT_EQ(grants.size(), name == "plugin:dialog|open" ? 2u : 1u) << name;
        for (auto const& g : grants) {
            EXPECT_TRUE(g.local_only);
            EXPECT_EQ(g.windows, std::vector<std::string> { "main" });
        }
    }
    EXPECT_EQ(per_plugin, (std::map<std::string, int> { { "app", 4 }, { "event", 4 }, { "window", 29 }, { "dialog", 5 },
                              { "opener", 2 }, { "sentry", 2 }, { "mixpanel", 21 } }));
}

TEST(Capabilities, DecisionsByCommandWindowAndOrigin)
{
    struct Case {
        std::string command;
        std::string window;
        bool local;
        bool allowed;
    } const cases[] = {
        { "plugin:window|show", "main", true, true },
        { "plugin:event|emit", "main", true, true },
        { "plugin:event|listen", "main", true, true },
        { "plugin:mixpanel|track", "main", true, true },
        { "plugin:sentry|envelope", "main", true, true },
        { "plugin:dialog|open", "main", true, true },
        { "plugin:opener|open_url", "main", true, true },
        { "plugin:window|set_title", "main", true, false },
        { "plugin:window|set_size", "main", true, false },
        { "plugin:store|set", "main", true, false },
        { "plugin:log|log", "main", true, false },
        { "plugin:updater|check", "main", true, false },
        { "plugin:window|show", "settings", true, false },
        { "plugin:window|show", "main-2", true, false },
        { "plugin:window|show", "main", false, false },
        { "plugin:event|emit", "main", false, false },
        { "", "main", true, false },
        { "plugin:window|show ", "main", true, false },
    };
    for (auto const& c : cases) {
        auto decision = check_command(capability_table(), c.command, { c.window, c.local });
        EXPECT_EQ(static_cast<bool>(decision), c.allowed) << c.command << " " << c.window << " " << c.local;
        if (!decision)
            EXPECT_NE(decision.error().message().find(c.command), std::string::npos) << decision.error().message();
    }
}

TEST(Capabilities, OpenerScopeAllowsMailTelephoneAndWebAddressesOnly)
{
    struct Case {
        std::string url;
        bool allowed;
    } const cases[] = {
        { "https://keygen.sh/docs", true },
        { "http://example.com", true },
        { "HTTPS://example.com", true },
        { "mailto:support@example.com", true },
        { "tel:+4912345", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "quorvel://localhost/index.html", false },
        { "ftp://example.com", false },
        { "https:example.com", false },
        { " https://example.com", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
}
