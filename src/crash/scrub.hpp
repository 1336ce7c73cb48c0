#pragma once
// What leaves for crash reporting or analytics is scrubbed here first: no API token (nor the
// active account's licence key) and nothing of an RPC request or answer may reach either
// service, whatever the page or a crash happened to carry.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvel_lib::crash {

inline constexpr char const* filtered = "[Filtered]";

// The secret values in use right now: those of the licensing-service client's configuration.
std::vector<std::string> current_secrets();

// Replaces, at any depth: values under keys that name credentials; objects that are RPC
// requests, answers or event-bus payloads; text that embeds one of them, a bearer token, a
// token of the licensing service's shape or one of the given secrets.
nlohmann::json scrub(nlohmann::json value, std::vector<std::string> const& secrets);
std::string scrub_text(std::string text, std::vector<std::string> const& secrets);

} // namespace quorvel_lib::crash
