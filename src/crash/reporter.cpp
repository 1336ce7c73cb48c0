/*
 * Catches fatal signals, writes a report to disk and has a forked child send it. Reporter::start
 * prepares the paths and the pipe, forks, and installs the handlers in the parent last. The
 * handler writes a temporary file, renames it to its final name and sends one byte down the pipe;
 * the child wakes on that byte, or on end-of-file once the write end is closed, and sends what it
 * finds in the directory. The paths, the pipe descriptor and the earlier signal actions are
 * globals, so the code serves one running reporter per process.
 */
#include "crash/reporter.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "crash/envelope.hpp"
#include "crash/http.hpp"
#include "crash/report.hpp"
#include "crash/scrub.hpp"

namespace quorvel_lib::crash {

namespace {

constexpr int fatal_signals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS };
constexpr int signal_count = sizeof fatal_signals / sizeof fatal_signals[0];
constexpr std::size_t alt_stack_size = 64 * 1024;
constexpr int max_frames = 64;

// Everything the handler touches is prepared beforehand: it may neither allocate nor lock.
char g_temp_path[4096];
char g_report_path[4096];
int g_pipe = -1;
struct sigaction g_previous[signal_count];
bool g_installed = false;
void* g_alt_stack = nullptr;

void put(int fd, char const* text) { (void)!write(fd, text, strlen(text)); }

void put_number(int fd, unsigned long long value, unsigned base)
{
    char digits[32];
    int n = 0;
    do {
        // Digits come out lowest first and are written in reverse: 26 in base 16 is gathered as
        // "a1" and printed as "0x1a". Zero still gives one digit because the loop body runs before
        // the test.
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    char out[34];
    int k = 0;
    if (base == 16) {
        out[k++] = '0';
        out[k++] = 'x';
    }
    while (n > 0)
        out[k++] = digits[--n];
    (void)!write(fd, out, k);
}

void on_fatal_signal(int signal, siginfo_t* info, void*)
{
    int saved_errno = errno;
    int fd = open(g_temp_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        put(fd, "signal ");
        put_number(fd, static_cast<unsigned>(signal), 10);
        put(fd, "\naddress ");
        put_number(fd, reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 16);
        put(fd, "\ntime ");
        put_number(fd, static_cast<unsigned long long>(time(nullptr)), 10);
        put(fd, "\npid ");
        put_number(fd, static_cast<unsigned long long>(getpid()), 10);
        put(fd, "\nframes\n");
        void* frames[max_frames];
        int n = backtrace(frames, max_frames);
        backtrace_symbols_fd(frames, n, fd);
        fsync(fd);
        close(fd);
        // The report gets its final suffix only after it has been written and synced, so the
        // child, which picks files by that suffix, does not read a half-written one.
        rename(g_temp_path, g_report_path);
        if (g_pipe >= 0)
            (void)!write(g_pipe, "C", 1);
    }
    // Die of the same signal: SA_RESETHAND restored the default action, and the signal is
    // delivered again once this handler returns (or the faulting instruction runs again).
    errno = saved_errno;
    raise(signal);
}

bool install_handlers()
{
    // A stack overflow leaves no room for a handler on the faulting stack, so 64 KiB are set aside
    // for it; the block is kept and reused if handlers are installed again.
    if (!g_alt_stack)
        g_alt_stack = std::malloc(alt_stack_size);
    if (!g_alt_stack)
        return false;
    stack_t stack {};
    stack.ss_sp = g_alt_stack;
    stack.ss_size = alt_stack_size;
    if (sigaltstack(&stack, nullptr) != 0)
        return false;
    // backtrace() loads its unwinder on first use, which allocates: do it now, not in the handler.
    void* warm[2];
    (void)backtrace(warm, 2);
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signal_count; ++i)
        sigaction(fatal_signals[i], &action, &g_previous[i]);
    g_installed = true;
    return true;
}

void remove_handlers()
{
    if (!g_installed)
        return;
    for (int i = 0; i < signal_count; ++i)
        sigaction(fatal_signals[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool copy_path(char* out, std::filesystem::path const& path)
{
    auto text = path.string();
    // The terminating zero counts too: 4095 characters fit the 4096-byte buffer, 4096 do not. Both
    // global paths have this size.
    if (text.size() + 1 > sizeof g_report_path)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

[[noreturn]] void child_main(int pipe, Dsn const& dsn, std::string const& release, std::filesystem::path const& dir)
{
    // The default actions are put back because a crash in the child must not run a handler
    // inherited from the application.
    for (int sig : fatal_signals)
        signal(sig, SIG_DFL);
    // The child outlives the application by a moment: a Ctrl-C aimed at it must not take the
    // report down with it.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_NAME, "quorvel-crash", 0, 0, 0);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    // Keep nothing of the parent open (its sockets, its log files, a test runner's pipes).
    if (pipe != 3) {
        dup2(pipe, 3);
        pipe = 3;
    }
    close_range(4, ~0U, 0);

    send_pending_reports(dsn, release, dir);
    char byte;
    while (true) {
        ssize_t n = read(pipe, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End-of-file and read errors lead here too, so a last look at the directory comes before
        // the loop ends.
        send_pending_reports(dsn, release, dir);
        if (n <= 0)
            break;
    }
    _exit(0);
}

}

std::unique_ptr<Reporter> Reporter::start(Dsn const& dsn, std::string release, std::filesystem::path reports_dir)
{
    std::error_code ec;
    std::filesystem::create_directories(reports_dir, ec);
    if (ec)
        return nullptr;
    ::chmod(reports_dir.c_str(), 0700);
    auto stem = std::to_string(std::time(nullptr)) + "-" + std::to_string(getpid());
    if (!copy_path(g_temp_path, reports_dir / (stem + ".tmp")) || !copy_path(g_report_path, reports_dir / (stem + std::string(report_suffix))))
        return nullptr;

    int fds[2];
    // O_CLOEXEC keeps programs the application launches from holding the write end, which would
    // delay the end-of-file the child waits for.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    if (child == 0) {
        // The child must not keep a write end itself, or it would never read end-of-file.
        close(fds[1]);
        child_main(fds[0], dsn, release, reports_dir);
    }
    close(fds[0]);
    g_pipe = fds[1];
    // install_handlers fails before it changes any signal action, so what is left to undo is the
    // pipe and the child, which ends on end-of-file.
    if (!install_handlers()) {
        close(fds[1]);
        g_pipe = -1;
        waitpid(child, nullptr, 0);
        return nullptr;
    }
    return std::unique_ptr<Reporter>(new Reporter(child, fds[1]));
}

Reporter::~Reporter() { release(); }

void Reporter::release()
{
    if (pipe_ < 0)
        return;
    // The handlers go first and g_pipe is cleared before the close, so that a later signal does
    // not write to a descriptor number that may have been reused.
    remove_handlers();
    g_pipe = -1;
    close(pipe_);
    pipe_ = -1;
    // The child ends once it sees the pipe close; a slow send is left to finish on its own.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child_, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int send_pending_reports(Dsn const& dsn, std::string const& release, std::filesystem::path const& reports_dir)
{
    int sent = 0;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(reports_dir, ec)) {
        auto path = entry.path();
        if (path.extension() != report_suffix)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto event = report_to_event(text.str(), release);
        if (!event) {
            std::filesystem::remove(path, ec);
            continue;
        }
        // A report holds a signal and code addresses only; scrubbing stays the rule all the same.
        auto body = event_envelope(dsn, scrub(std::move(event).value(), {}));
        auto response = http::post(dsn.envelope_url(), { dsn.auth_header(), "Content-Type: application/x-sentry-envelope" }, body);
        if (!response)
            continue;
        bool taken = response->status >= 200 && response->status < 300;
        // A 400 will not improve on a second try, so the report is removed; 429, 5xx and redirects
        // leave the file for a later pass.
        bool refused_for_good = response->status >= 400 && response->status < 500 && response->status != 429;
        if (taken || refused_for_good)
            std::filesystem::remove(path, ec);
        if (taken)
            ++sent;
    }
    return sent;
}

} // namespace quorvel_lib::crash
