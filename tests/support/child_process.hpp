#pragma once
// A child process with pipes on its standard input and output, for driving the real tools
// line by line. Standard error goes to a file so a failure can show it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel_test {

class ChildProcess {
public:
    ChildProcess(std::vector<std::string> argv, std::filesystem::path const& stderr_file)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_child_ = ::fdopen(in[1], "w");
        from_child_ = ::fdopen(out[0], "r");
    }
    ~ChildProcess()
    {
        close_input();
        wait();
        if (from_child_)
            std::fclose(from_child_);
    }

    bool running() const { return pid_ > 0; }

    void write_line(std::string const& line)
    {
        std::fputs((line + "\n").c_str(), to_child_);
        std::fflush(to_child_);
    }
    // One line of output without its newline; empty at the end of the output.
    std::string read_line()
    {
        std::string line;
        int c;
        while ((c = std::fgetc(from_child_)) != EOF && c != '\n')
            line += static_cast<char>(c);
        return line;
    }
    void close_input()
    {
        if (to_child_)
            std::fclose(to_child_);
        to_child_ = nullptr;
    }
    // The exit status, or -1 when it did not exit normally.
    int wait()
    {
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    FILE* to_child_ = nullptr;
    FILE* from_child_ = nullptr;
};

} // namespace quorvel_test
