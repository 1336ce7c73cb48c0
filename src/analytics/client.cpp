/*
 * Sends usage events as form posts to a tracking endpoint. An event is merged with the registered
 * properties, scrubbed and encoded on the caller's thread, and only the post itself is left to the
 * queue. One mutex guards the registered properties, the event timers and the distinct id. That id
 * is kept in a file in the data directory, so it outlasts a restart, and it is neither made nor
 * stored while the client is disabled.
 */
#include "analytics/client.hpp"

#include <fmt/core.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "crash/envelope.hpp"
#include "crash/scrub.hpp"

namespace quorvel_lib::analytics {

namespace {

// Percent-encodes byte by byte, so a space becomes %20 and a two-byte é becomes %C3%A9. The
// unsigned type matters: isalnum is undefined for negative values.
std::string form_encode(std::string const& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// The whole text must match, in lowercase hex only; an uppercase UUID is refused and therefore
// replaced by the loader.
bool looks_like_id(std::string const& text)
{
    static std::regex const uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    return std::regex_match(text, uuid);
}

// Writes a temporary file and renames it over the real one, so a failed write leaves the earlier
// id in place. Failures are silent: the caller still has its id in memory, but the next start may
// make another.
void store_id(std::filesystem::path const& data_dir, std::string const& id)
{
    std::error_code ec;
    if (data_dir.empty())
        return;
    std::filesystem::create_directories(data_dir, ec);
    auto path = data_dir / distinct_id_file;
    auto temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        ::chmod(temp.c_str(), 0600);
        // Written only after the mode is narrowed to the owner.
        out << id << '\n';
        if (!out.flush())
            return;
    }
    std::filesystem::rename(temp, path, ec);
}

}

std::string new_distinct_id()
{
    auto hex = crash::new_event_id(); // 128 random bits, shaped as a version-4 UUID
    // Cuts 32 hex digits into groups of 8, 4, 4, 4 and 12.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" + hex.substr(20);
}

// A missing file or a malformed first line leads to a new id, which is then stored. With an empty
// data directory nothing is read or written, so each call gives a different id.
std::string load_or_create_distinct_id(std::filesystem::path const& data_dir)
{
    if (!data_dir.empty()) {
        std::ifstream in(data_dir / distinct_id_file);
        std::string id;
        if (in && std::getline(in, id) && looks_like_id(id))
            return id;
    }
    auto id = new_distinct_id();
    store_id(data_dir, id);
    return id;
}

Client::Client(std::string token, std::string endpoint, Config config, std::filesystem::path data_dir)
    : token_(std::move(token))
    , endpoint_(std::move(endpoint))
    , config_(config)
    , data_dir_(std::move(data_dir))
{
    // track_url adds its own slash, so all trailing ones are dropped here.
    while (!endpoint_.empty() && endpoint_.back() == '/')
        endpoint_.pop_back();
    // Without a token nothing is sent, so no id is made or stored either.
    if (enabled())
        distinct_id_ = load_or_create_distinct_id(data_dir_);
}

Client::~Client() { queue_.close(std::chrono::milliseconds(2000)); }

std::string Client::distinct_id() const
{
    std::lock_guard lock(mutex_);
    return distinct_id_;
}

std::string Client::track_url() const
{
    // With ip and test set and verbose off, the query is ip=1&test=1.
    std::string url = endpoint_ + "/track?ip=" + (config_.ip ? "1" : "0");
    if (config_.test)
        url += "&test=1";
    if (config_.verbose)
        url += "&verbose=1";
    return url;
}

void Client::track(std::string const& event, nlohmann::json const& properties)
{
    if (!enabled())
        return;
    auto secrets = crash::current_secrets();
    nlohmann::json props;
    {
        std::lock_guard lock(mutex_);
        // Starts from a copy, so the event's own properties override registered ones of the same
        // name for this event only.
        props = super_properties_;
        if (properties.is_object())
            props.update(properties);
        // Scrubbing comes before the token and id are added, so it cannot alter them, and adding
        // them last means a caller's property cannot replace them.
        props = crash::scrub(std::move(props), secrets);
        // A timer serves one event: it is erased once read. The duration is in seconds, so 1,500
        // ms gives 1.5.
        if (auto it = timed_.find(event); it != timed_.end()) {
            props["$duration"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second).count();
            timed_.erase(it);
        }
        props["token"] = token_;
        props["distinct_id"] = distinct_id_;
    }
    // Taken now, as the queue may post later.
    props["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    props["$insert_id"] = crash::new_event_id();
    props["mp_lib"] = "quorvel";
    nlohmann::json batch = nlohmann::json::array({ { { "event", crash::scrub_text(event, secrets) }, { "properties", std::move(props) } } });
    // Invalid UTF-8 is replaced when dumping; the default handler would throw.
    auto body = "data=" + form_encode(batch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // The job owns its URL and body and does not touch the client.
    queue_.push([url = track_url(), body = std::move(body)] {
        // A lost usage event changes nothing for the user.
        (void)crash::http::post(url, { "Content-Type: application/x-www-form-urlencoded", "Accept: text/plain" }, body);
    });
}

void Client::register_properties(nlohmann::json const& properties, bool only_missing)
{
    if (!properties.is_object())
        return;
    std::lock_guard lock(mutex_);
    for (auto const& [key, value] : properties.items()) {
        if (!only_missing || !super_properties_.contains(key))
            super_properties_[key] = value;
    }
}

void Client::unregister(std::string const& name)
{
    std::lock_guard lock(mutex_);
    super_properties_.erase(name);
}

// Null means absent, though a property registered as null looks the same.
nlohmann::json Client::property(std::string const& name) const
{
    std::lock_guard lock(mutex_);
    auto it = super_properties_.find(name);
    return it == super_properties_.end() ? nlohmann::json() : *it;
}

// Changes the id in memory only; the stored one is untouched.
void Client::identify(std::string distinct_id)
{
    std::lock_guard lock(mutex_);
    distinct_id_ = std::move(distinct_id);
}

void Client::reset()
{
    auto id = new_distinct_id();
    std::lock_guard lock(mutex_);
    super_properties_ = nlohmann::json::object();
    timed_.clear();
    distinct_id_ = id;
    // Stored under the lock, so two concurrent resets cannot leave the file and memory with
    // different ids.
    if (enabled())
        store_id(data_dir_, id);
}

void Client::time_event(std::string const& event)
{
    std::lock_guard lock(mutex_);
    // Timing the same event again restarts its clock.
    timed_[event] = std::chrono::steady_clock::now();
}

bool Client::flush(std::chrono::milliseconds timeout) { return queue_.flush(timeout); }

} // namespace quorvel_lib::analytics
