#pragma once
// Release versions in the semantic-versioning form "MAJOR.MINOR.PATCH[-pre][+build]" (a
// leading "v" is accepted, as release tooling often writes one). Only precedence matters
// here: whether an offered release is newer than the running one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quorvel_lib::updater {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release; // dot-separated identifiers; empty for a release
};

Result<Version> parse_version(std::string_view);

// Negative, zero or positive as a has lower, equal or higher precedence than b; build
// metadata is ignored.
int compare_versions(Version const& a, Version const& b);

} // namespace quorvel_lib::updater
