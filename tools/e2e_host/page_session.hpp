#pragma once
// The browser page's side of the event bus over plain HTTP. Each page load names itself with a
// random session id; the first request of a new id retires the previous page (its listeners
// leave the bus, its undelivered events are dropped) and a retired id is refused from then on,
// so a late request of a page already gone cannot take the bus back. Events wait in a queue
// until the page's long poll collects them, so none is lost between two polls.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvel_lib::e2e {

class PageSessions {
public:
    // Called with the mutex released when a new page replaces the current one.
    explicit PageSessions(std::function<void()> page_replaced);

    // Makes `session` the current page if it is new. False for a retired or empty id.
    bool enter(std::string const& session);

    // Queues one event for the current page; any thread.
    void deliver(std::uint64_t handler, nlohmann::json message);

    // Events after `after` for `session`, waiting up to `wait` for the first one; drops the
    // ones the page has acknowledged (seq <= after). An array of {seq, handler, message}; none
    // when the session is not current.
    std::optional<nlohmann::json> collect(std::string const& session, std::uint64_t after, std::chrono::milliseconds wait);

    // Wakes every waiting poll; later polls answer at once.
    void close();

private:
    struct Delivery {
        std::uint64_t seq;
        std::uint64_t handler;
        nlohmann::json message;
    };

    std::function<void()> page_replaced_;
    std::mutex switching_;   // one page change at a time, listeners dropped included
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string current_;
    std::set<std::string> retired_;
    std::deque<Delivery> queue_;
    std::uint64_t next_seq_ = 1;
    bool closed_ = false;
};

} // namespace quorvel_lib::e2e
