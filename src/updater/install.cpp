/*
 * Swaps an executable for new bytes by building a complete temporary file in the same directory
 * and renaming it over the target. replace_executable resolves the real path, then writes, syncs,
 * closes and renames in that order; if one of these steps fails, the temporary file is unlinked
 * and the target stays as it was.
 */
#include "updater/install.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel_lib::updater {

namespace fs = std::filesystem;

namespace {

Failure<Error> os_failure(std::string const& step)
{
    return fail(step + ": " + std::strerror(errno));
}

// Sole owner of a descriptor; copying is deleted so that it is closed once. A negative value means
// nothing is held.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) { }
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

Result<void> write_all(int fd, std::span<unsigned char const> bytes)
{
    // write may take fewer bytes than offered: of 1000 bytes it may take 600, and the next round
    // offers the last 400. A call interrupted by a signal is simply repeated.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return os_failure("Could not write the update");
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return {};
}

Result<void> write_synced(int fd, mode_t mode, std::span<unsigned char const> bytes)
{
    // Contents and mode are both set before fsync, so they reach the disk before the rename makes
    // the file visible.
    TRY(write_all(fd, bytes));
    if (::fchmod(fd, mode) != 0)
        return os_failure("Could not set the update's permissions");
    if (::fsync(fd) != 0)
        return os_failure("Could not write the update to disk");
    return {};
}

}

Result<void> replace_executable(fs::path const& target, std::span<unsigned char const> bytes)
{
    std::error_code ec;
    // Links are resolved first because rename would replace the link itself, not the file it
    // names.
    fs::path real = fs::canonical(target, ec);
    if (ec)
        return fail("Could not find the installed application: " + ec.message());
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0)
        return os_failure("Could not read the installed application");
    if (!S_ISREG(st.st_mode))
        return fail("The installed application is not a regular file");

    // The temporary file shares the target's directory because rename cannot cross file systems.
    // mkostemp overwrites the six X characters in place, so temp then holds the real name.
    std::string temp = (real.parent_path() / ("." + real.filename().string() + ".update-XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return os_failure("Could not create the update file");
    // The mask drops the file type bits and keeps the permissions: 0100755 becomes 0755.
    if (auto r = write_synced(fd.get(), st.st_mode & 07777, bytes); !r) {
        ::unlink(temp.c_str());
        return r;
    }
    // release gives up ownership first, so the destructor does not close the descriptor again.
    // close can still report a late write error.
    if (::close(fd.release()) != 0) {
        ::unlink(temp.c_str());
        return os_failure("Could not write the update to disk");
    }
    if (::rename(temp.c_str(), real.c_str()) != 0) {
        // Built before unlink, which could overwrite errno.
        auto failure = os_failure("Could not replace the installed application");
        ::unlink(temp.c_str());
        return failure;
    }
    // Make the rename itself durable.
    if (int dir = ::open(real.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace quorvel_lib::updater
