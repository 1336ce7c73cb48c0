#pragma once
// Our client of the analytics service: events go to its track endpoint, in the background,
// under a stable anonymous id of this installation. With an empty token it sends nothing.

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "crash/http.hpp"
#include "util/result.hpp"

namespace quorvel_lib::analytics {

// The client's options; each one off by default.
struct Config {
    bool ip = false;      // let the service locate the sender by its address ("ip=1")
    bool test = false;    // mark requests as test traffic
    bool verbose = false; // ask for a verbose answer
    bool debug = false;   // print what is sent (never used by the console)
};

inline constexpr char const* distinct_id_file = "analytics-id";

// The installation's anonymous id, kept in <data dir>/analytics-id and made on first use; when
// the file cannot be written the id lasts for this run only.
std::string load_or_create_distinct_id(std::filesystem::path const& data_dir);
std::string new_distinct_id();

class Client {
public:
    Client(std::string token, std::string endpoint, Config, std::filesystem::path data_dir);
    ~Client();

    bool enabled() const { return !token_.empty() && !endpoint_.empty(); }
    std::string distinct_id() const;

    // Properties from the page are scrubbed; the client's own (token, id, time) are added after.
    void track(std::string const& event, nlohmann::json const& properties);
    // Properties sent with every later event.
    void register_properties(nlohmann::json const& properties, bool only_missing);
    void unregister(std::string const& name);
    nlohmann::json property(std::string const& name) const;
    void identify(std::string distinct_id);
    // A new anonymous id (kept for later runs) and no registered properties.
    void reset();
    // The next event of that name carries the seconds since this call as "$duration".
    void time_event(std::string const& event);

    bool flush(std::chrono::milliseconds timeout);

    std::string track_url() const;

private:
    std::string token_;
    std::string endpoint_;
    Config config_;
    std::filesystem::path data_dir_;
    mutable std::mutex mutex_;
    std::string distinct_id_;
    nlohmann::json super_properties_ = nlohmann::json::object();
    std::map<std::string, std::chrono::steady_clock::time_point> timed_;
    crash::http::SendQueue queue_;
};

} // namespace quorvel_lib::analytics
