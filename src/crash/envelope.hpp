#pragma once
// The crash-reporting service's envelope: a JSON header line, then items, each a JSON header
// line and a payload (as long as the header's "length" says, or up to the next newline).

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "crash/dsn.hpp"
#include "util/result.hpp"

namespace quorvel_lib::crash {

struct EnvelopeItem {
    nlohmann::json header;
    std::string payload;
};

struct Envelope {
    nlohmann::json header;
    std::vector<EnvelopeItem> items;
};

Result<Envelope> parse_envelope(std::string_view text);
std::string serialize(Envelope const&);

// 32 lowercase hexadecimal digits from the secure random source.
std::string new_event_id();
// Seconds since the epoch as the service reads them, with a UTC RFC 3339 text alongside.
std::string rfc3339_now();

// The members every event of this client carries: id, time, release, platform, level, sdk, os.
nlohmann::json base_event(std::string const& release, std::string_view platform, std::string_view level);

// An envelope holding one event, addressed to the DSN's project.
std::string event_envelope(Dsn const&, nlohmann::json const& event);

} // namespace quorvel_lib::crash
