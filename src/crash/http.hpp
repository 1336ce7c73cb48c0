#pragma once
// The one outgoing road of crash reports and analytics events: a plain HTTP POST through
// libcurl, and a background sender so that a host command never waits on the network.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/result.hpp"

namespace quorvel_lib::crash::http {

struct Response {
    long status = 0;
    std::string body;
};

// Sends one POST; a transport failure is an error, any HTTP status is a response.
Result<Response> post(std::string const& url, std::vector<std::string> const& headers, std::string const& body,
    std::chrono::seconds timeout = std::chrono::seconds(30));

// Runs jobs one after the other on a worker thread of its own, in the order they were queued.
class SendQueue {
public:
    using Job = std::function<void()>;

    SendQueue() = default;
    SendQueue(SendQueue const&) = delete;
    SendQueue& operator=(SendQueue const&) = delete;
    ~SendQueue();

    void push(Job);
    // Waits until every queued job has run, or the time is up; true when the queue ran dry.
    bool flush(std::chrono::milliseconds timeout);
    // Flushes, then stops the worker; jobs queued afterwards are dropped.
    void close(std::chrono::milliseconds timeout);

private:
    // Shared with the worker, which may outlive the queue when a send hangs at close.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Job> jobs;
        bool busy = false;
        bool closed = false;
    };
    static void work(std::shared_ptr<State>);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_;
};

} // namespace quorvel_lib::crash::http
