#pragma once
// A loopback stand-in of the licensing service for tests and benchmarks: an HTTP server on
// 127.0.0.1 (a free port) that answers from a script and records every raw request.
//
//   quorvel_test::StandIn service;
//   service.on("GET", "/v1/licenses/L1", quorvel_test::Answer::json(200, document));
//   quorvel_test::ConfigScope scope(service);      // the active account points at it
//   ... call a procedure ...
//   EXPECT_EQ(service.last().target, "/v1/licenses/L1");
//
// Answers are chosen in this order: a route scripted with on() for the method and the raw path
// (the target up to '?'), then a list served with serve_list(), then the next queued answer,
// then the default answer. Before any of them, a list request whose "page[number]" or
// "page[size]" lies outside 1-100 is refused as the service refuses it (paging_refusal).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "client/config.hpp"

namespace httplib {
class Server;
}

namespace quorvel_test {

struct RecordedRequest {
    std::string method;
    std::string target;  // exactly as sent: path and query, still percent-encoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string path() const { return target.substr(0, target.find('?')); }
    // The query text after '?', or none when the target has no '?'.
    std::optional<std::string> query() const;
    std::optional<std::string> header(std::string_view name) const; // case-insensitive
    bool has_header(std::string_view name) const { return header(name).has_value(); }
    nlohmann::json json_body() const { return nlohmann::json::parse(body, nullptr, false); }
};

// The decoded query pairs of a request, in the form the HTTP server gives them.
using QueryParams = std::multimap<std::string, std::string>;

struct Answer {
    int status = 200;
    std::string body;
    std::string content_type = "application/vnd.api+json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay { 0 };

    static Answer json(int status, nlohmann::json const& document) { return { status, document.dump() }; }
    static Answer text(int status, std::string body, std::string type = "text/html") { return { status, std::move(body), std::move(type) }; }
    static Answer empty(int status) { return { status, "", "" }; }
    // {"errors": [{"code": ..., "detail": ...}]}
    static Answer error(int status, std::string code, std::string detail);
};

// The service takes "page[number]" and "page[size]" from 1 to 100 only; past page 100 a list
// goes on with "page[cursor]". A GET with a paging value outside that range (or not a number)
// gets the service's 400 with a JSON:API error naming the parameter; none otherwise.
std::optional<Answer> paging_refusal(std::string const& method, QueryParams const& params);

class StandIn {
public:
    StandIn();
    ~StandIn();
    StandIn(StandIn const&) = delete;
    StandIn& operator=(StandIn const&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    StandIn& on(std::string method, std::string raw_path, Answer answer);
    StandIn& enqueue(Answer answer);
    StandIn& set_default(Answer answer);
    // Serves GET `raw_path` from `records` (resource objects, newest first) as the service pages
    // a list: "page[cursor]" gives the records after the one with that id (an empty cursor: from
    // the first), "page[number]" counts pages of "page[size]" records; without a size, or
    // without paging, "limit" records (10 when not given).
    StandIn& serve_list(std::string raw_path, std::vector<nlohmann::json> records);

    std::vector<RecordedRequest> requests() const;
    RecordedRequest last() const;
    size_t count() const;
    void clear();

private:
    Answer choose(std::string const& method, std::string const& path, QueryParams const& params);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Answer> routes_;
    std::map<std::string, std::vector<nlohmann::json>> lists_;
    std::deque<Answer> queue_;
    Answer default_;
    std::vector<RecordedRequest> requests_;
};

// The rate-limit headers the stand-in adds to every answer that names none of its own: a window
// of 60 requests a minute with requests left, resetting a minute from now.
std::vector<std::pair<std::string, std::string>> rate_limit_window();

// Installs a client configuration for the test's duration and puts the previous one back.
// By default a self-hosted account on the stand-in (no account segment) with a token.
class ConfigScope {
public:
    explicit ConfigScope(StandIn const& service, std::string token = "test-token");
    explicit ConfigScope(quorvel_lib::client::ServiceClientConfig config);
    ~ConfigScope();
    ConfigScope(ConfigScope const&) = delete;
    ConfigScope& operator=(ConfigScope const&) = delete;

    // The console's configuration for an account on `api_url` (user agent and token set).
    static quorvel_lib::client::ServiceClientConfig account(std::string api_url, std::string account, std::optional<std::string> token);

private:
    quorvel_lib::client::ServiceClientConfig previous_;
};

// Points the service's public address at the stand-in for the test's duration.
class PublicUrlScope {
public:
    explicit PublicUrlScope(std::string url);
    ~PublicUrlScope();

private:
    std::string previous_;
};

// A licence resource object for scripted answers.
nlohmann::json license_resource(std::string const& id, nlohmann::json attributes = nlohmann::json::object(),
    nlohmann::json relationships = nullptr);

} // namespace quorvel_test
