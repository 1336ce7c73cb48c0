/*
 * Turns crash events into scrubbed envelopes and delivers them by one of two roads. Events from
 * the page are parsed, completed with release, id, environment and breadcrumbs, and handed to a
 * background queue; a direct send skips both the completion and the queue. Breadcrumbs gather in a
 * bounded list guarded by the mutex. Without a DSN nothing is sent, and each sending method must
 * test for that before it reads the DSN.
 */
#include "crash/client.hpp"

#include "crash/envelope.hpp"
#include "crash/scrub.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::crash {

Client::Client(std::optional<Dsn> dsn, std::string release)
    : dsn_(std::move(dsn))
    , release_(std::move(release))
{
}

// Runs even after an explicit close(), so the queue may be closed twice.
Client::~Client() { close(); }

// The event must be a JSON object. The release is always overwritten, while an id that is a string
// and any environment already present are kept.
nlohmann::json Client::prepare(nlohmann::json event)
{
    event["release"] = release_;
    if (!event.contains("event_id") || !event["event_id"].is_string())
        event["event_id"] = new_event_id();
    if (!event.contains("environment"))
        event["environment"] = "production";
    {
        // The lock covers only the merge and is released before scrubbing. Breadcrumbs are copied,
        // not used up, so later events carry them too.
        std::lock_guard lock(mutex_);
        if (!breadcrumbs_.empty()) {
            auto crumbs = nlohmann::json::array();
            for (auto const& b : breadcrumbs_)
                crumbs.push_back(b);
            // The event's own breadcrumbs may be a bare list or sit under "values". They follow
            // the recorded ones: two recorded and one own give three under "values".
            auto& own = event["breadcrumbs"];
            if (own.is_object() && own.contains("values") && own["values"].is_array()) {
                for (auto& b : own["values"])
                    crumbs.push_back(std::move(b));
            } else if (own.is_array()) {
                for (auto& b : own)
                    crumbs.push_back(std::move(b));
            }
            own = { { "values", std::move(crumbs) } };
        }
    }
    // A page or a crash may hold anything; the secrets are those in use at the moment of sending.
    return scrub(std::move(event), current_secrets());
}

Result<void> Client::capture_envelope(std::string_view text)
{
    if (text.size() > max_envelope_bytes)
        return fail("The envelope is too large");
    auto envelope = TRY(parse_envelope(text));
    bool any = false;
    for (auto const& item : envelope.items) {
        if (item.header["type"] != "event")
            continue;
        // Scrubbing walks the event recursively: a page's report nested beyond the bound is
        // refused like one that is not JSON.
        auto event = util::parse_json_bounded(item.payload);
        if (!event.is_object())
            return fail("An envelope event is not a JSON object");
        any = true;
        // Events are passed on as they are met, so those ahead of a malformed one are already
        // queued when the call fails.
        capture_event(std::move(event));
    }
    if (!any)
        return fail("The envelope holds no event");
    return {};
}

Result<void> Client::add_breadcrumb(nlohmann::json const& breadcrumb)
{
    if (!breadcrumb.is_object())
        return fail("A breadcrumb must be a JSON object");
    // Comes after the shape check, so a malformed breadcrumb is refused even when reporting is
    // off.
    if (!enabled())
        return {};
    auto kept = scrub(breadcrumb, current_secrets());
    std::lock_guard lock(mutex_);
    breadcrumbs_.push_back(std::move(kept));
    while (breadcrumbs_.size() > max_breadcrumbs)
        breadcrumbs_.pop_front();
    return {};
}

void Client::capture_event(nlohmann::json event)
{
    if (!enabled())
        return;
    auto body = event_envelope(*dsn_, prepare(std::move(event)));
    // The task owns copies of all it needs and does not touch the client when it runs later.
    queue_.push([url = dsn_->envelope_url(), auth = dsn_->auth_header(), body = std::move(body)] {
        // A report that cannot be delivered is lost: nothing in the console depends on it.
        (void)http::post(url, { auth, "Content-Type: application/x-sentry-envelope" }, body);
    });
}

// Takes neither the mutex nor the queue. The caller must supply release and id, as prepare() is
// not run.
Result<http::Response> Client::send_now(nlohmann::json const& event) const
{
    if (!enabled())
        return fail("Crash reporting is off");
    auto body = event_envelope(*dsn_, scrub(event, current_secrets()));
    return http::post(dsn_->envelope_url(), { dsn_->auth_header(), "Content-Type: application/x-sentry-envelope" }, body);
}

bool Client::flush(std::chrono::milliseconds timeout) { return queue_.flush(timeout); }

void Client::close() { queue_.close(shutdown_timeout); }

} // namespace quorvel_lib::crash
