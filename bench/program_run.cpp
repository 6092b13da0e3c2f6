// Spawning a program and waiting for it with its resource usage.
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

// The parent's environment, passed unchanged to every spawned program.
extern char** environ;

namespace {

// Seconds and microseconds to milliseconds: 2 s and 500000 µs give 2500 ms.
double ms_of(const timeval& t) { return 1e3 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_usec); }

}  // namespace

// The steady clock's epoch is arbitrary, so only differences of these values mean anything.
double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

program_run run_program(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    program_run r;
    double start = now_ms();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path; a failure leaves r at its
    // defaults, ok false.
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return r;
    int status = 0;
    rusage usage{};
    // Retries while a signal interrupts the wait.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    r.ms = now_ms() - start;
    r.user_ms = ms_of(usage.ru_utime);
    r.system_ms = ms_of(usage.ru_stime);
    // Linux reports ru_maxrss in KiB.
    r.peak_kib = usage.ru_maxrss;
    // A program ended by a signal counts as failed.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}
