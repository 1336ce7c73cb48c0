/*
 * Works out the per-user directories and creates them on request. An empty path means that no base
 * was found; it passes through each step unchanged and ends as a successful no-op in
 * ensure_private_dir.
 */
#include "platform/dirs.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

namespace quorvel_lib::platform {

namespace {

// An empty HOME counts as unset, and the password database is asked next.
std::filesystem::path home_dir()
{
    if (char const* home = std::getenv("HOME"); home && *home)
        return home;
    if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path xdg_base(char const* variable, char const* fallback_under_home)
{
    if (char const* value = std::getenv(variable); value && value[0] == '/')
        return value;
    auto home = home_dir();
    if (home.empty())
        return {};
    return home / fallback_under_home;
}

std::filesystem::path with_bundle(std::filesystem::path base)
{
    // Joining the identifier to an empty base would give a path relative to the working directory.
    return base.empty() ? base : base / bundle_identifier;
}

}

std::filesystem::path user_data_dir() { return with_bundle(xdg_base("XDG_DATA_HOME", ".local/share")); }
std::filesystem::path user_log_dir() { return with_bundle(xdg_base("XDG_STATE_HOME", ".local/state")); }

Result<void> ensure_private_dir(std::filesystem::path const& dir)
{
    if (dir.empty())
        return {};
    std::filesystem::path partial;
    // For /a/b this tries /, /a and /a/b in turn.
    for (auto const& part : dir) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        return fail(fmt::format("{} (os error {})", std::strerror(errno), errno));
    }
    // EEXIST is also reported for a plain file, so the final path is checked separately.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(fmt::format("Not a directory (os error {})", ENOTDIR));
    return {};
}

} // namespace quorvel_lib::platform
