#pragma once

#include <string>

#include "build_config.hpp"

namespace quorvel_lib::crash {

// "quorvel@0.2.4": the release every report names.
inline std::string release_name()
{
    return std::string(build_config::package_name) + "@" + build_config::version;
}

// How this client names itself to the crash-reporting service.
inline std::string client_name()
{
    return std::string(build_config::package_name) + "-native/" + build_config::version;
}

} // namespace quorvel_lib::crash
