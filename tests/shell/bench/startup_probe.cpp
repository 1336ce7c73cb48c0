// Starts one program under the current X display and reports, from the moment it was started:
// when a top-level window with the given title was mapped (the X server's own notice, so no
// polling delay), every line the program wrote to standard output, and, once it has settled,
// the resident memory of the program and all its descendants (the web processes).
//
//   quorvel_startup_probe TITLE SETTLE_MS -- PROGRAM [ARGS...]
//
// Output, one item a line: "line <ms> <text>" for each output line as it arrived,
// "shown <ms>" (or "shown none" after 60 s), "process <name> rss_kb <n> pss_kb <n>" for each
// process, "processes <n>", "rss_kb <n>" (summed over the processes), "pss_kb <n>" (shared
// pages counted once, in shares).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double now_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A window may be gone by the time its name is asked for: that is no failure of the probe.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

long field_kb(std::string const& file, std::string const& name)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream fields(line.substr(name.size() + 1));
            long value = 0;
            fields >> value;
            return value;
        }
    }
    return 0;
}

// Threads of a process can be parents too (WebKit starts its helper processes from other
// threads than the main one), so every thread's children are followed.
std::vector<pid_t> process_tree(pid_t root)
{
    std::vector<pid_t> out { root };
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::error_code ec;
        auto tasks = std::filesystem::path("/proc") / std::to_string(out[i]) / "task";
        for (auto const& task : std::filesystem::directory_iterator(tasks, ec)) {
            std::ifstream children(task.path() / "children");
            pid_t child;
            while (children >> child)
                out.push_back(child);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: %s TITLE SETTLE_MS -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    std::string title = argv[1];
    double settle = std::atof(argv[2]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup probe: no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_errors);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return 2;
    double start = now_ms();
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    close(out[1]);

    std::string pending;
    double shown = -1;
    double deadline = start + 60000;
    bool output_open = true;
    auto read_output = [&] {
        char buf[4096];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) {
            output_open = false;
            return;
        }
        double at = now_ms() - start;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::printf("line %.1f %s\n", at, pending.substr(0, end).c_str());
            pending.erase(0, end + 1);
        }
    };

    while (now_ms() < deadline) {
        if (shown >= 0 && now_ms() >= start + shown + settle)
            break;
        pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { out[0], static_cast<short>(output_open ? POLLIN : 0), 0 } };
        poll(fds, 2, 10);
        if (output_open && (fds[1].revents & (POLLIN | POLLHUP)))
            read_output();
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || shown >= 0)
                continue;
            double at = now_ms() - start;
            char* name = nullptr;
            if (XFetchName(display, event.xmap.window, &name) && name) {
                if (title == name)
                    shown = at;
                XFree(name);
            }
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "startup probe: %s ended early\n", argv[4]);
            return 1;
        }
    }

    long rss = 0, pss = 0;
    auto tree = process_tree(child);
    std::vector<std::string> per_process;
    for (pid_t p : tree) {
        auto dir = "/proc/" + std::to_string(p);
        long own_rss = field_kb(dir + "/status", "VmRSS");
        long own_pss = field_kb(dir + "/smaps_rollup", "Pss");
        std::string name;
        std::getline(std::ifstream(dir + "/comm"), name);
        per_process.push_back("process " + name + " rss_kb " + std::to_string(own_rss) + " pss_kb " + std::to_string(own_pss));
        rss += own_rss;
        pss += own_pss;
    }
    kill(child, SIGTERM);
    while (output_open) {
        pollfd fd { out[0], POLLIN, 0 };
        if (poll(&fd, 1, 2000) <= 0)
            break;
        read_output();
    }
    waitpid(child, nullptr, 0);

    if (shown >= 0)
        std::printf("shown %.1f\n", shown);
    else
        std::printf("shown none\n");
    for (auto const& line : per_process)
        std::printf("%s\n", line.c_str());
    std::printf("processes %zu\nrss_kb %ld\npss_kb %ld\n", tree.size(), rss, pss);
    XCloseDisplay(display);
    return shown >= 0 ? 0 : 1;
}
