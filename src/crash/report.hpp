#pragma once
// A crash report as the fatal-signal handler writes it (plain lines, written without
// allocating), and the event the crash reporter makes of it.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.hpp"

namespace quorvel_lib::crash {

inline constexpr std::string_view report_suffix = ".crash";

// Lines: "signal N", "address 0x..", "time N", "pid N", then "frames" followed by one line per
// frame, innermost first.
Result<nlohmann::json> report_to_event(std::string_view report, std::string const& release);

std::string_view signal_name(int signal);

} // namespace quorvel_lib::crash
