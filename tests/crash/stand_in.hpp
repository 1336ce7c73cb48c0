#pragma once
// A loopback stand-in for the crash-reporting or analytics service: answers every POST with
// the given status and keeps each request for assertions.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel_test::collector {

struct ReceivedRequest {
    std::string path;
    std::string target; // path with the raw query
    std::multimap<std::string, std::string> params;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;

    std::string header(std::string const& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    std::string param(std::string const& name) const
    {
        auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    }
};

class StandIn {
public:
    explicit StandIn(int status = 200, std::string answer = "{}")
    {
        server_.Post(".*", [this, status, answer](httplib::Request const& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({ req.path, req.target, { req.params.begin(), req.params.end() }, req.headers, req.body });
            }
            arrived_.notify_all();
            res.status = status;
            res.set_content(answer, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StandIn()
    {
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Waits until at least n requests arrived or the time is up; returns what arrived.
    std::vector<ReceivedRequest> wait_for(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
        return requests_;
    }
    std::vector<ReceivedRequest> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ReceivedRequest> requests_;
};

} // namespace quorvel_test::collector
