#pragma once
// The options every test tool takes for the core's environment, and the throwaway data
// directory the hosts use when none is given.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/environment.hpp"

namespace quorvel_tools {

// Applies --data-dir, --machine-id or --public-api-url; false for any other option.
inline bool read_environment_option(std::string_view option, std::string const& value, quorvel_lib::platform::RuntimeEnvironment& env)
{
    if (option == "--data-dir")
        env.data_dir = value;
    else if (option == "--machine-id")
        env.machine_id = value;
    else if (option == "--public-api-url")
        env.public_api_url = value;
    else
        return false;
    return true;
}

// A new directory under the system's temporary one, named for the tool; empty when it cannot
// be made (the reason is printed).
inline std::filesystem::path make_temporary_directory(char const* tool)
{
    auto pattern = (std::filesystem::temp_directory_path() / (std::string(tool) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::perror((std::string(tool) + ": temporary directory").c_str());
        return {};
    }
    return pattern;
}

} // namespace quorvel_tools
