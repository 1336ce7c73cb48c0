#pragma once
// A loopback stand-in of the licensing service for the product and policy suites: answers
// requests in the order scripted and records each one raw (method, target, headers, body). A
// list request with paging the service refuses is refused as the service does, whatever is
// scripted (support/stand_in.hpp).

#include <httplib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/stand_in.hpp"

namespace quorvel_test {

struct ProductRecordedRequest {
    std::string method;
    std::string target; // byte for byte as sent
    httplib::Headers headers;
    std::string body;

    bool has_header(std::string const& name) const { return headers.find(name) != headers.end(); }
    std::string header(std::string const& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class RecordStandIn {
public:
    RecordStandIn()
    {
        auto handle = [this](httplib::Request const& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            requests_.push_back({ req.method, req.target, req.headers, req.body });
            if (on_request_)
                on_request_(requests_.back());
            if (auto refused = paging_refusal(req.method, req.params)) {
                res.status = refused->status;
                res.set_content(refused->body, refused->content_type.c_str());
                return;
            }
            if (answers_.empty()) {
                res.status = 599;
                return;
            }
            auto [status, body] = answers_.front();
            answers_.pop_front();
            res.status = status;
            if (!body.empty())
                res.set_content(body, "application/vnd.api+json");
        };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        server_.Patch(".*", handle);
        server_.Delete(".*", handle);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~RecordStandIn()
    {
        server_.stop();
        thread_.join();
    }

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void answer(int status, std::string body)
    {
        std::lock_guard lock(mutex_);
        answers_.emplace_back(status, std::move(body));
    }

    // Runs for every request before it is answered (on the server's thread).
    void on_request(std::function<void(ProductRecordedRequest const&)> hook)
    {
        std::lock_guard lock(mutex_);
        on_request_ = std::move(hook);
    }

    std::vector<ProductRecordedRequest> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::deque<std::pair<int, std::string>> answers_;
    std::vector<ProductRecordedRequest> requests_;
    std::function<void(ProductRecordedRequest const&)> on_request_;
};

} // namespace quorvel_test
