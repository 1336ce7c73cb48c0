/*
 * Starts the real services over an empty temporary directory before each test, then lets the test
 * compare what they hold in memory with what they wrote to disk. The settings file is read back
 * with the machine id that the environment gave the services, so both sides must keep using the
 * same constant. Members are built in declaration order, which matters because the file path and
 * the application both take the directory from the first one.
 */
#pragma once
// A real application with its long-lived services registered over a temporary data
// directory and a fixed machine id, and the settings file decrypted independently.

#include <gtest/gtest.h>

#include "client/config.hpp"
#include "services/account.hpp"
#include "services/factory.hpp"
#include "services/keygen.hpp"
#include "services/store.hpp"
#include "support/settings_file.hpp"

namespace quorvel_test {

inline constexpr char const* test_machine_id = "4c4c4544-0042-3510-8052-b7c04f565931";

inline quorvel_lib::platform::RuntimeEnvironment test_environment(std::filesystem::path const& data_dir)
{
    quorvel_lib::platform::RuntimeEnvironment env;
    env.data_dir = data_dir;
    env.log_dir = data_dir / "logs";
    env.machine_id = test_machine_id;
    env.public_api_url = "https://api.keygen.sh";
    return env;
}

struct ServicesFixture : ::testing::Test {
    TempDir dir;
    std::filesystem::path file = dir.path() / "data" / "settings.dat";
    quorvel_lib::app::AppHandle app { test_environment(dir.path() / "data") };
    std::shared_ptr<quorvel_lib::services::AccountService> accounts;

    void SetUp() override
    {
        (void)quorvel_lib::client::set_client_config(quorvel_lib::client::ServiceClientConfig::defaults());
        // A failed assertion returns from SetUp at once and the test body is skipped, so no test
        // runs with accounts still unset.
        ASSERT_TRUE(quorvel_lib::services::factory::initialize_services(app));
        accounts = app.try_state<quorvel_lib::services::AccountService>();
    }

    // Throws std::bad_optional_access when the file does not decrypt, so the test fails here and
    // never compares an empty document.
    nlohmann::json on_disk() const { return decrypt_settings(file, test_machine_id).value(); }
    quorvel_lib::client::ServiceClientConfig client() const { return quorvel_lib::client::get_client_config().value(); }

    static quorvel_lib::services::AddAccountRequest request(std::string name, std::string token = "tok")
    {
        // The account id is derived from the token: "tok" gives "acct-tok", so requests with
        // different tokens name different accounts.
        return { std::move(name), "acct-" + token, token, "" };
    }
};

} // namespace quorvel_test
