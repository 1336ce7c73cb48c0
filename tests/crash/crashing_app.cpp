// A stand-in for the console that sets crash reporting up exactly as run() does and then, asked
// to, crashes. Usage: quorvel-crashing-app <data dir> <dsn> crash|abort|quit
#include <csignal>
#include <cstring>
#include <thread>

#include "client/config.hpp"
#include "crash/init.hpp"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    quorvel_lib::platform::RuntimeEnvironment env;
    env.data_dir = argv[1];
    env.sentry_dsn = argv[2];
    auto guard = quorvel_lib::crash::initialize(env);

    // A live API token in memory: no report may carry it.
    auto config = quorvel_lib::client::ServiceClientConfig::defaults();
    config.token = "admin-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abv3";
    (void)quorvel_lib::client::set_client_config(config);

    if (std::strcmp(argv[3], "crash") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 42;
    }
    if (std::strcmp(argv[3], "abort") == 0)
        std::abort();
    guard.release();
    return 0;
}
