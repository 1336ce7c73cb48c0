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

Error os_error(int code) { return Error(fmt::format("{} (os error {})", std::strerror(code), code)); }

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

Result<void> write_all(int fd, std::string_view content)
{
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(os_error(errno));
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

}

Result<void> replace_file_atomically(std::filesystem::path const& target, std::string_view content)
{
    auto dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    // Everything that can fail happens before the rename: once the target is replaced, the
    // caller must be able to treat the write as done, or memory and disk would disagree. The
    // directory is opened first, as it is flushed after the rename.
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() < 0)
        return fail(os_error(errno));
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC)); // created with mode 0600
    if (fd.get() < 0)
        return fail(os_error(errno));

    auto cleanup = [&](Error e) -> Result<void> {
        fd.close();
        ::unlink(temp.c_str());
        return fail(std::move(e));
    };
    if (::fchmod(fd.get(), 0600) != 0)
        return cleanup(os_error(errno));
    if (auto r = write_all(fd.get(), content); !r)
        return cleanup(std::move(r).error());
    if (::fsync(fd.get()) != 0)
        return cleanup(os_error(errno));
    if (fd.close() != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return fail(os_error(code));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return fail(os_error(code));
    }
    // The rename is durable only once the directory itself is flushed. Should that fail, the
    // new content is in place all the same (every reader sees it), so the write is reported
    // as done and the failed flush only logged.
    if (::fsync(dir_fd.get()) != 0)
        log::warn(log_target, "The new {} is in place but its directory could not be flushed: {}", target.filename().string(),
            os_error(errno).message());
    return {};
}

} // namespace quorvel_lib::store
