// Starts a program as a child process and ends it by its pid: the child is stopped, if
// still running, when its child_process object goes, whatever the test did meanwhile.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct launch {
    std::vector<std::string> argv;
    std::string directory;                 // working directory; empty keeps the caller's
    std::string display;                   // DISPLAY for the child; empty leaves the variable out
    std::vector<std::string> environment;  // NAME=value settings for the child, over the caller's
    std::string stdout_path;               // empty: /dev/null
    std::string stderr_path;               // empty: /dev/null
    int pass_fd = -1;                      // a descriptor the child gets as its fd 3; all others above 2 are closed
};

class child_process {
public:
    explicit child_process(const launch& how);  // throws std::runtime_error if fork fails
    ~child_process();                           // SIGTERM, then SIGKILL, and reaped
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // The exit status once the child has ended within the timeout: its exit code, or
    // 128 + the signal that ended it. A child that cannot exec its program exits 127.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
    std::optional<int> status_;
};

// Runs a program to its end, for short commands; its exit status, or nullopt on timeout.
std::optional<int> run_to_end(const launch& how, std::chrono::milliseconds timeout);
