#pragma once
// The native crash reporter. A fatal-signal handler, running on an alternate stack, writes a
// crash report into the reports directory; a child process started with the reporter sends it
// as soon as the handler wakes it or the application has gone, and sends reports left over
// from an earlier run when it starts.

#include <filesystem>
#include <memory>
#include <sys/types.h>

#include "crash/dsn.hpp"

namespace quorvel_lib::crash {

class Reporter {
public:
    // Null when the reports directory cannot be made or the child cannot be started.
    static std::unique_ptr<Reporter> start(Dsn const&, std::string release, std::filesystem::path reports_dir);
    ~Reporter();

    // Removes the handlers and lets the child go; waits a short while for it to end.
    void release();
    pid_t child() const { return child_; }

private:
    Reporter(pid_t child, int pipe) : child_(child), pipe_(pipe) { }

    pid_t child_ = -1;
    int pipe_ = -1;
};

// Sends every pending report in the directory; a report that the service took, or refused for
// good, is removed, the others stay for the next start. Returns how many were sent.
int send_pending_reports(Dsn const&, std::string const& release, std::filesystem::path const& reports_dir);

} // namespace quorvel_lib::crash
