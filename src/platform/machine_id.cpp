/*
 * Tries the candidate files in order and returns the first usable identifier, or an error that
 * names the places tried.
 */
#include "platform/machine_id.hpp"

#include <fstream>

namespace quorvel_lib::platform {

std::vector<std::filesystem::path> default_machine_id_files()
{
    return { "/etc/machine-id", "/var/lib/dbus/machine-id" };
}

Result<std::string> read_machine_id(std::vector<std::filesystem::path> const& files)
{
    static constexpr char const* whitespace = " \t\r\n\v\f";
    for (auto const& file : files) {
        std::ifstream in(file);
        std::string line;
        if (!in || !std::getline(in, line))
            continue;
        auto first = line.find_first_not_of(whitespace);
        // A blank first line counts as no identifier, and the next file is tried.
        if (first == std::string::npos)
            continue;
        auto last = line.find_last_not_of(whitespace);
        // For " ab " first is 1 and last is 2, so two characters are kept.
        return line.substr(first, last - first + 1);
    }
    std::string tried;
    for (auto const& file : files)
        tried += (tried.empty() ? "" : " or ") + file.string();
    return fail("No machine id found in " + (tried.empty() ? std::string("any file") : tried));
}

} // namespace quorvel_lib::platform
