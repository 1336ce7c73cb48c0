/*
 * Sets crash reporting up from the DSN in the environment, where a missing or invalid one only
 * logs a warning and the client is created without it, and shuts it down again through the guard.
 */
#include "crash/init.hpp"

#include "crash/release.hpp"
#include "util/log.hpp"

namespace quorvel_lib::crash {

void CrashGuard::release()
{
    // The pointer is reset so that a second call skips the reporter; a guard that was moved from
    // holds two null pointers and does nothing here.
    if (reporter_) {
        reporter_->release();
        reporter_.reset();
    }
    if (client_)
        client_->close();
}

CrashGuard initialize(platform::RuntimeEnvironment const& env, InitOptions options)
{
    auto release = release_name();
    auto text = trim(env.sentry_dsn);
    std::optional<Dsn> dsn;
    if (text.empty()) {
        log::warn(log_target, "SENTRY_DSN is not set. Sentry will not be initialized.");
    } else if (auto parsed = parse_dsn(text); !parsed) {
        log::warn(log_target, "SENTRY_DSN is not valid: {}. Sentry will not be initialized.", parsed.error().message());
    } else {
        dsn = std::move(parsed).value();
        log::info(log_target, "Sentry DSN configured for release: {}", release);
    }
    auto client = std::make_shared<Client>(dsn, release);
    std::unique_ptr<Reporter> reporter;
    // With crash reporting off there is nothing the reporter could deliver.
    if (dsn && options.start_reporter && !env.data_dir.empty())
        reporter = Reporter::start(*dsn, release, env.data_dir / "crash-reports");
    return CrashGuard(std::move(client), std::move(reporter));
}

} // namespace quorvel_lib::crash
