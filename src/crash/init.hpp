#pragma once
// Crash reporting, set up as the very first step of run(): the client for the build-time DSN
// and release, and the native crash reporter. The guard keeps both until run() returns.

#include <memory>

#include "crash/client.hpp"
#include "crash/reporter.hpp"
#include "platform/environment.hpp"

namespace quorvel_lib::crash {

inline constexpr char const* log_target = "quorvel_lib";

class CrashGuard {
public:
    CrashGuard(std::shared_ptr<Client> client, std::unique_ptr<Reporter> reporter)
        : client_(std::move(client))
        , reporter_(std::move(reporter))
    {
    }
    CrashGuard(CrashGuard&&) = default;
    CrashGuard& operator=(CrashGuard&&) = delete;
    ~CrashGuard() { release(); }

    std::shared_ptr<Client> const& client() const { return client_; }
    bool reporter_running() const { return reporter_ != nullptr; }

    // Releases the native crash reporter, then closes the client (sending what is queued, for a
    // short while at most). Safe to call more than once.
    void release();

private:
    std::shared_ptr<Client> client_;
    std::unique_ptr<Reporter> reporter_;
};

struct InitOptions {
    // Off only where a fork would be unwelcome (tests of this step inside a threaded runner).
    bool start_reporter = true;
};

// Never fails: an empty or unusable DSN leaves a disabled client, a reporter that cannot start is
// left out. Reports are kept in <data dir>/crash-reports.
CrashGuard initialize(platform::RuntimeEnvironment const& env, InitOptions options = {});

} // namespace quorvel_lib::crash
