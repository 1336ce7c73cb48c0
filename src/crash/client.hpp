#pragma once
// Our client of the crash-reporting service: events go out as envelopes to the DSN's project,
// scrubbed, in the background. Created disabled (sending nothing) when the DSN is empty or
// unusable.

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "crash/dsn.hpp"
#include "crash/http.hpp"
#include "util/result.hpp"

namespace quorvel_lib::crash {

class Client {
public:
    static constexpr std::size_t max_breadcrumbs = 100;
    static constexpr std::size_t max_envelope_bytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds shutdown_timeout { 2000 };

    Client(std::optional<Dsn> dsn, std::string release);
    ~Client();

    bool enabled() const { return dsn_.has_value(); }
    std::optional<Dsn> const& dsn() const { return dsn_; }
    std::string const& release() const { return release_; }

    // An envelope made by the page's reporter: its events are stamped with this release and the
    // recorded breadcrumbs, scrubbed and sent on; items of other kinds are dropped.
    Result<void> capture_envelope(std::string_view text);
    // A breadcrumb from the page, kept (scrubbed) for the next event.
    Result<void> add_breadcrumb(nlohmann::json const& breadcrumb);
    // Scrubs and queues one event.
    void capture_event(nlohmann::json event);

    // Sends one event at once on the calling thread; the crash reporter's road.
    Result<http::Response> send_now(nlohmann::json const& event) const;

    bool flush(std::chrono::milliseconds timeout);
    void close();

private:
    nlohmann::json prepare(nlohmann::json event);

    std::optional<Dsn> dsn_;
    std::string release_;
    std::mutex mutex_;
    std::deque<nlohmann::json> breadcrumbs_;
    http::SendQueue queue_;
};

} // namespace quorvel_lib::crash
