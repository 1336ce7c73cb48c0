#include "store/atomic_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include "util/log.hpp"

namespace quorvel_lib::store {

namespace {

constexpr std::string_view log_target = "quorvel_lib::store::atomic_file";

std::string os_text(int code) { return fmt::format("{} (os error {})", std::strerror(code), code); }

ReplaceFailure failed(ReplaceStep step, int code) { return { step, os_text(code) }; }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) { }
    ~Fd() { close(); }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    int get() const { return fd_; }
    int close()
    {
        int rc = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// The errno of a failed write, or 0.
int write_all(int fd, std::string_view content)
{
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

}

Result<void, ReplaceFailure> replace_file_atomically(std::filesystem::path const& target, std::string_view content)
{
    auto dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    // Everything that can fail happens before the rename: once the target is replaced, the
    // caller must be able to treat the write as done, or memory and disk would disagree. The
    // directory is opened first, as it is flushed after the rename.
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() < 0)
        return fail(failed(ReplaceStep::open_directory, errno));
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC)); // created with mode 0600
    if (fd.get() < 0)
        return fail(failed(ReplaceStep::write, errno));

    auto cleanup = [&](ReplaceStep step, int code) -> Result<void, ReplaceFailure> {
        fd.close();
        ::unlink(temp.c_str());
        return fail(failed(step, code));
    };
    if (::fchmod(fd.get(), 0600) != 0)
        return cleanup(ReplaceStep::write, errno);
    if (int code = write_all(fd.get(), content))
        return cleanup(ReplaceStep::write, code);
    if (::fsync(fd.get()) != 0)
        return cleanup(ReplaceStep::write, errno);
    if (fd.close() != 0)
        return cleanup(ReplaceStep::write, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return cleanup(ReplaceStep::rename, errno);
    // The rename is durable only once the directory itself is flushed. Should that fail, the
    // new content is in place all the same (every reader sees it), so the write is reported
    // as done and the failed flush only logged.
    if (::fsync(dir_fd.get()) != 0)
        log::warn(log_target, "The new {} is in place but its directory could not be flushed: {}", target.filename().string(),
            os_text(errno));
    return {};
}

} // namespace quorvel_lib::store
