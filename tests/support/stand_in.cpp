/*
 * Runs an HTTP server on its own thread that records each request and answers it from what the
 * test has scripted. One handler serves five HTTP methods: it stores the request, refuses bad
 * paging values, otherwise picks an answer, waits out its delay and fills in the response. The
 * script and the record are shared between the server's threads and the test, so both sides reach
 * them under one mutex. The scope classes swap the process-wide client settings on construction
 * and restore them on destruction, so nested scopes must end in reverse order.
 */
#include "support/stand_in.hpp"

#include <httplib.h>

#include <strings.h>

#include <algorithm>

#include <fmt/format.h>

namespace quorvel_test {

using nlohmann::json;
using namespace quorvel_lib;

// A target ending in a bare '?' gives an empty string, which differs from the nullopt of a target
// without one.
std::optional<std::string> RecordedRequest::query() const
{
    size_t q = target.find('?');
    if (q == std::string::npos)
        return std::nullopt;
    return target.substr(q + 1);
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    // Sizes are compared first, so a prefix does not match and the string_view need not be
    // null-terminated. With repeated headers the first one is returned.
    for (auto const& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), name.size()) == 0)
            return v;
    return std::nullopt;
}

Answer Answer::error(int status, std::string code, std::string detail)
{
    return json(status, { { "errors", json::array({ { { "code", std::move(code) }, { "detail", std::move(detail) } } }) } });
}

namespace {

// A paging value the service takes: a decimal number from 1 to 100.
std::optional<int> page_value(std::string const& text)
{
    // The digit test rejects signs, spaces and fractions, and the three-character limit keeps stoi
    // within range. "007" passes as 7, while "0" and "101" get through here and fail the range
    // check below.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int value = std::stoi(text);
    if (value < 1 || value > 100)
        return std::nullopt;
    return value;
}

std::optional<std::string> param(QueryParams const& params, std::string const& key)
{
    auto it = params.find(key);
    return it == params.end() ? std::nullopt : std::optional(it->second);
}

// A missing value and an invalid one look the same to the caller; paging_refusal uses param()
// directly because it has to tell them apart.
std::optional<int> page_param(QueryParams const& params, std::string const& key)
{
    auto given = param(params, key);
    return given ? page_value(*given) : std::nullopt;
}

}

std::optional<Answer> paging_refusal(std::string const& method, QueryParams const& params)
{
    if (method != "GET")
        return std::nullopt;
    // The page number is checked before the size, so when both are bad the answer names only the
    // number. "limit" is not checked, and a bad one falls back to the default in served_page.
    for (auto [key, name] : { std::pair { "page[number]", "page number" }, std::pair { "page[size]", "page size" } }) {
        auto given = param(params, key);
        if (!given || page_value(*given))
            continue;
        json error = { { "title", "Bad request" }, { "detail", fmt::format("{} must be a number between 1 and 100 (got {})", name, *given) },
            { "source", { { "parameter", key } } } };
        return Answer::json(400, { { "errors", json::array({ error }) } });
    }
    return std::nullopt;
}

namespace {

// One page of a served list, as the service cuts it.
json served_page(std::vector<json> const& records, QueryParams const& params)
{
    // The page size wins over "limit", and 10 applies when neither gives a valid number.
    size_t size = page_param(params, "page[size]").value_or(page_param(params, "limit").value_or(10));
    size_t first = 0;
    if (auto cursor = param(params, "page[cursor]"); cursor && !cursor->empty()) {
        auto at = std::find_if(records.begin(), records.end(), [&](json const& r) { return r.value("id", "") == *cursor; });
        // The page starts just after the record the cursor names. An id that is not in the list
        // starts at the end, which gives an empty page and no error.
        first = at == records.end() ? records.size() : static_cast<size_t>(at - records.begin()) + 1;
    } else if (auto number = page_param(params, "page[number]")) {
        // Pages count from 1, so page 3 with size 10 starts at index 20. A start past the end
        // leaves the data array empty.
        first = (static_cast<size_t>(*number) - 1) * size;
    }
    json data = json::array();
    for (size_t i = first; i < records.size() && i < first + size; ++i)
        data.push_back(records[i]);
    return { { "data", std::move(data) } };
}

}

std::vector<std::pair<std::string, std::string>> rate_limit_window()
{
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return { { "X-RateLimit-Window", "1m" }, { "X-RateLimit-Count", "1" }, { "X-RateLimit-Limit", "60" }, { "X-RateLimit-Remaining", "59" },
        { "X-RateLimit-Reset", std::to_string(now + 60) } };
}

StandIn::StandIn()
    : server_(std::make_unique<httplib::Server>())
    , default_(Answer::text(599, "no scripted answer", "text/plain"))
{
    // Runs on the server's worker threads, possibly several at once.
    auto handle = [this](httplib::Request const& req, httplib::Response& res) {
        RecordedRequest recorded { req.method, req.target, {}, req.body };
        // The HTTP library adds these four entries to the request itself; leaving them out keeps
        // the record to what the client sent.
        for (auto const& [k, v] : req.headers)
            if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" && k != "LOCAL_PORT")
                recorded.headers.emplace_back(k, v);
        Answer answer;
        {
            // Recording and choosing happen under one lock, so queued answers are handed out in
            // the order the requests are recorded. The lock ends before the delay, so a slow
            // answer blocks neither other requests nor the test. A refused request is recorded but
            // uses up no queued answer.
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            if (auto refused = paging_refusal(req.method, req.params))
                answer = std::move(*refused);
            else
                answer = choose(req.method, recorded.path(), req.params);
        }
        if (answer.delay.count() > 0)
            std::this_thread::sleep_for(answer.delay);
        res.status = answer.status;
        for (auto const& [k, v] : answer.headers)
            res.set_header(k, v);
        // The service reports its rate-limit window with every answer; a scripted answer that
        // names any rate-limit header gives them all itself.
        bool own_window = std::any_of(answer.headers.begin(), answer.headers.end(),
            [](auto const& h) { return strncasecmp(h.first.c_str(), "X-RateLimit-", 12) == 0; });
        if (!own_window)
            for (auto const& [k, v] : rate_limit_window())
                res.set_header(k, v);
        // Answer::empty clears both fields, and such a response goes out with no content and no
        // content type set.
        if (!answer.body.empty() || !answer.content_type.empty())
            res.set_content(answer.body, answer.content_type.c_str());
    };
    // The path is matched after decoding, so the pattern must also take line breaks.
    std::string any = R"([\s\S]*)";
    server_->Get(any, handle);
    server_->Post(any, handle);
    server_->Patch(any, handle);
    server_->Delete(any, handle);
    server_->Put(any, handle);
    // Binding comes before the thread starts, so the port is known by the time the constructor
    // returns and url() can be used at once.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the server runs, so that neither a first request nor an early destruction can
    // get ahead of it.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StandIn::~StandIn()
{
    // Stopping makes the listening call return, which lets the join finish. The thread must be
    // gone before the members that the handler uses are destroyed.
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

// The caller must hold mutex_, and this must not lock it again because the mutex is not recursive.
// Routes and lists answer any number of times, while a queued answer is used once.
Answer StandIn::choose(std::string const& method, std::string const& path, QueryParams const& params)
{
    if (auto it = routes_.find({ method, path }); it != routes_.end())
        return it->second;
    if (auto it = lists_.find(path); method == "GET" && it != lists_.end())
        return Answer::json(200, served_page(it->second, params));
    if (!queue_.empty()) {
        Answer next = std::move(queue_.front());
        queue_.pop_front();
        return next;
    }
    return default_;
}

StandIn& StandIn::on(std::string method, std::string raw_path, Answer answer)
{
    std::lock_guard lock(mutex_);
    // Scripting the same method and path again replaces the earlier answer.
    routes_[{ std::move(method), std::move(raw_path) }] = std::move(answer);
    return *this;
}

StandIn& StandIn::serve_list(std::string raw_path, std::vector<json> records)
{
    std::lock_guard lock(mutex_);
    lists_[std::move(raw_path)] = std::move(records);
    return *this;
}

StandIn& StandIn::enqueue(Answer answer)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(answer));
    return *this;
}

StandIn& StandIn::set_default(Answer answer)
{
    std::lock_guard lock(mutex_);
    default_ = std::move(answer);
    return *this;
}

std::vector<RecordedRequest> StandIn::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

RecordedRequest StandIn::last() const
{
    std::lock_guard lock(mutex_);
    // Before the first request this gives an empty record, so a comparison fails plainly instead
    // of reading past an empty vector.
    return requests_.empty() ? RecordedRequest {} : requests_.back();
}

size_t StandIn::count() const
{
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// The default answer survives, so one set earlier still applies after clearing.
void StandIn::clear()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
    queue_.clear();
    routes_.clear();
    lists_.clear();
}

client::ServiceClientConfig ConfigScope::account(std::string api_url, std::string account, std::optional<std::string> token)
{
    auto config = client::ServiceClientConfig::defaults();
    config.api_url = std::move(api_url);
    config.account = std::move(account);
    config.user_agent = client::console_user_agent;
    // These two optional settings are left unset, whatever defaults() puts there.
    config.max_clock_drift.reset();
    config.verify_keygen_signature.reset();
    config.token = std::move(token);
    return config;
}

// Delegates to the other constructor, so the previous configuration is saved in one place, before
// the new one is installed.
ConfigScope::ConfigScope(StandIn const& service, std::string token)
    : ConfigScope(account(service.url(), "acct", std::move(token)))
{
}

ConfigScope::ConfigScope(client::ServiceClientConfig config)
    : previous_(client::get_client_config().value())
{
    (void)client::set_client_config(std::move(config));
}

ConfigScope::~ConfigScope() { (void)client::set_client_config(std::move(previous_)); }

PublicUrlScope::PublicUrlScope(std::string url)
    : previous_(client::public_api_url())
{
    client::set_public_api_url(std::move(url));
}

PublicUrlScope::~PublicUrlScope() { client::set_public_api_url(previous_); }

json license_resource(std::string const& id, json attributes, json relationships)
{
    json resource = { { "id", id }, { "type", "licenses" }, { "attributes", std::move(attributes) } };
    // With null the key is left out altogether; an empty object would still be written.
    if (!relationships.is_null())
        resource["relationships"] = std::move(relationships);
    return resource;
}

} // namespace quorvel_test
