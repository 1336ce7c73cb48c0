#pragma once
// The release manifest that the update feed answers with.

#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quorvel_lib::updater {

struct ReleaseManifest {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;       // the download of this platform
    std::string signature; // Base64 of its minisign signature file
};

// Reads `version`, `notes` and `pub_date`, and the download as `url` and `signature`, either
// at the top level or under `platforms` in the entry named `platform_key`.
Result<ReleaseManifest> parse_manifest(std::string_view json_text, std::string_view platform_key);

} // namespace quorvel_lib::updater
