#include <gtest/gtest.h>

#include "client/config.hpp"
#include "services/keygen.hpp"
#include "support/log_capture.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::services;

TEST(KeygenService, DomainBecomesTheApiAddress)
{
    client::set_public_api_url("https://api.keygen.sh");
    struct Case {
        char const* domain;
        char const* api_url;
    };
    Case cases[] = {
        { "", "https://api.keygen.sh" },
        { "keygen.example.com", "https://keygen.example.com" },
        { "http://10.0.0.1:3000", "http://10.0.0.1:3000" },
        { "https://keygen.example.com/", "https://keygen.example.com/" },
        { "HTTPS://keygen.example.com", "https://HTTPS://keygen.example.com" },
        { "https://api.keygen.sh/", "https://api.keygen.sh/" },
        { "host with space", "https://host with space" },
    };
    for (auto const& c : cases) {
        auto config = KeygenService::config_for({ "id", "n", "acc", "tok", c.domain, std::nullopt, {}, true });
        EXPECT_EQ(config.api_url, c.api_url) << c.domain;
    }
}

TEST(KeygenService, ConfiguringInstallsTheAccountAndNeverPrintsTheToken)
{
    auto logs = quorvel_test::LogCapture::attach();
    KeygenService keygen;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(keygen.configure_from_account({ "id", "Prod", "acc-9", "prod-SECRET-token", "keygen.example.com", std::nullopt, {}, true }));
    auto printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Configuring keygen with: ", 0), 0u) << printed;
    EXPECT_EQ(printed.find("SECRET"), std::string::npos) << printed;
    EXPECT_NE(printed.find("acc-9"), std::string::npos);

    auto c = client::get_client_config().value();
    EXPECT_EQ(c.api_url, "https://keygen.example.com");
    EXPECT_EQ(c.api_version, "1.7");
    EXPECT_EQ(c.api_prefix, "v1");
    EXPECT_EQ(c.account, "acc-9");
    EXPECT_EQ(c.user_agent, "Quorvel/1.0.0");
    EXPECT_EQ(c.token, "prod-SECRET-token");
    EXPECT_FALSE(c.max_clock_drift);
    EXPECT_FALSE(c.verify_keygen_signature);
    EXPECT_FALSE(c.environment);
    EXPECT_EQ(logs->messages(), (std::vector<std::string> { "Keygen configured for account: Prod" }));

    ASSERT_TRUE(keygen.clear_config());
    c = client::get_client_config().value();
    EXPECT_FALSE(c.token);
    EXPECT_FALSE(c.user_agent);
    EXPECT_EQ(c.account, "");
    EXPECT_EQ(c.max_clock_drift, 5);
    EXPECT_EQ(c.verify_keygen_signature, true);
    EXPECT_EQ(logs->messages().back(), "Keygen configuration cleared");
    log::attach(nullptr);
}
