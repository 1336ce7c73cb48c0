/*
 * Builds the envelope text in which crash events go to the service, and splits such text into
 * header and items again. base_event fills in the common members, event_envelope wraps a finished
 * event, and serialize writes the result out. parse_envelope goes the other way and stops with an
 * error at the first malformed header or length. The functions keep no state between calls.
 */
#include "crash/envelope.hpp"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <chrono>
#include <ctime>
#include <fmt/core.h>

#include "crash/release.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::crash {

namespace {

// The -1 indent keeps the JSON on one line, which the envelope format relies on, and the replace
// handler swaps invalid UTF-8 for U+FFFD where the default would throw.
std::string dump(nlohmann::json const& j)
{
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}

Result<Envelope> parse_envelope(std::string_view text)
{
    Envelope envelope;
    auto next_line = [&text]() {
        auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view {} : text.substr(nl + 1);
        return line;
    };
    envelope.header = util::parse_json_bounded(next_line());
    if (!envelope.header.is_object())
        return fail("The envelope header is not a JSON object");
    while (!text.empty()) {
        auto header_line = next_line();
        if (header_line.empty())
            continue;
        EnvelopeItem item;
        item.header = util::parse_json_bounded(header_line);
        if (!item.header.is_object() || !item.header.contains("type") || !item.header["type"].is_string())
            return fail("An envelope item header is malformed");
        auto length = item.header.find("length");
        if (length != item.header.end()) {
            // The length is compared as 64 bits with what is left of the text before it is used;
            // negative and fractional numbers fail as well.
            if (!length->is_number_unsigned() || length->get<std::uint64_t>() > text.size())
                return fail("An envelope item's length is wrong");
            auto n = length->get<std::size_t>();
            item.payload = std::string(text.substr(0, n));
            text.remove_prefix(n);
            if (!text.empty() && text.front() == '\n')
                text.remove_prefix(1);
        } else {
            item.payload = std::string(next_line());
        }
        envelope.items.push_back(std::move(item));
    }
    return envelope;
}

std::string serialize(Envelope const& envelope)
{
    std::string out = dump(envelope.header) + "\n";
    for (auto const& item : envelope.items) {
        auto header = item.header;
        // Setting the length in a copy leaves the caller's envelope as it was and lets a payload
        // hold newlines: "a\nb" goes out with length 3 and is read back whole.
        header["length"] = item.payload.size();
        out += dump(header) + "\n" + item.payload + "\n";
    }
    return out;
}

std::string new_event_id()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Uniqueness is all an event id needs; the clock serves when the random source fails.
        auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // The clock value has eight bytes for sixteen places, so each is used twice; i * 37 keeps
        // the halves apart, byte 0 being mixed with 0 and byte 8 with 296 mod 256 = 40.
        for (unsigned i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(now >> ((i % 8) * 8)) ^ static_cast<unsigned char>(i * 37);
    }
    // These two masks set the version 4 and variant bits of a UUID: 0xff becomes 0x4f here and
    // 0xbf below.
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    std::string out;
    for (auto b : bytes)
        out += fmt::format("{:02x}", b);
    return out;
}

std::string rfc3339_now()
{
    auto now = std::chrono::system_clock::now();
    auto secs = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm {};
    gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

nlohmann::json base_event(std::string const& release, std::string_view platform, std::string_view level)
{
    nlohmann::json event {
        { "event_id", new_event_id() },
        { "timestamp", rfc3339_now() },
        { "release", release },
        { "environment", "production" },
        { "platform", platform },
        { "level", level },
        { "sdk", { { "name", std::string(build_config::package_name) + ".native" }, { "version", build_config::version } } },
    };
    struct utsname u {};
    if (uname(&u) == 0)
        event["contexts"]["os"] = { { "name", u.sysname }, { "kernel_version", u.release }, { "machine", u.machine } };
    return event;
}

std::string event_envelope(Dsn const& dsn, nlohmann::json const& event)
{
    Envelope envelope;
    // The header repeats the event's own id and takes a fresh one only if the event has none;
    // event must be a JSON object, or value() throws.
    envelope.header = { { "event_id", event.value("event_id", new_event_id()) }, { "dsn", dsn.to_string() }, { "sent_at", rfc3339_now() } };
    envelope.items.push_back({ { { "type", "event" }, { "content_type", "application/json" } }, dump(event) });
    return serialize(envelope);
}

} // namespace quorvel_lib::crash
