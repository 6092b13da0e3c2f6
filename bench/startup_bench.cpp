// Start-up to the first finished frame, and the peak resident memory by then, of the real
// viewer against the baseline program (and, for information, a program that only opens
// the window and clears it), each run in the examples folder under a private Xvfb with
// the first_frame_exit shim preloaded. Runs of the three programs are interleaved.
//   startup_bench ROWS NOTES LOG [benchmark flags]
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_report.h"

extern char** environ;

namespace {

constexpr int repetitions = 41;
constexpr double repetition_seconds = 0.0;  // one run is one repetition
constexpr double target_ratio = 1.05;
constexpr int kib_per_mib = 1024;
constexpr double run_timeout_seconds = 30.0;
constexpr useconds_t poll_microseconds = 2000;

std::string display_name;  // ":N" of the Xvfb started by main
std::string report_path;

double seconds_of(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

double now_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return seconds_of(t);
}

// Waits for a child for at most timeout seconds; kills it after that. Returns "" if it
// exited 0, else what happened.
std::string wait_for(pid_t pid, double timeout) {
    double deadline = now_seconds() + timeout;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status))
                return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
            return "signal " + std::to_string(WTERMSIG(status));
        }
        if (done < 0) return "lost";
        if (now_seconds() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "no first frame within the time limit";
        }
        usleep(poll_microseconds);  // the time is taken by the child itself, so polling adds none
    }
}

struct first_frame {
    bool ok = false;
    std::string failure;   // why not, when not ok
    double seconds = 0.0;  // from just before the spawn to the finished first frame
    long peak_kib = 0;
};

// The environment, with the display, the shim and its report file set.
std::vector<std::string> child_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("LD_PRELOAD=", 0) == 0 ||
            entry.rfind("QUORVANE_FIRST_FRAME_REPORT=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display_name);
    env.push_back(std::string("LD_PRELOAD=") + QUORVANE_FIRST_FRAME_SHIM);
    env.push_back("QUORVANE_FIRST_FRAME_REPORT=" + report_path);
    return env;
}

first_frame run_to_first_frame(const char* program) {
    first_frame result;
    std::remove(report_path.c_str());
    std::vector<std::string> env = child_environment();
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program_name = program;
    char* argv[] = {program_name.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, QUORVANE_EXAMPLES_DIR);  // the viewer reads robot.dat there
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);  // a message would be an error

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.failure = std::string("cannot start: ") + std::strerror(spawned);
        return result;
    }
    result.failure = wait_for(pid, run_timeout_seconds);
    if (!result.failure.empty()) return result;

    std::FILE* report = std::fopen(report_path.c_str(), "r");
    if (report == nullptr) {
        result.failure = "exited without a first frame";
        return result;
    }
    long long seconds = 0;
    long nanoseconds = 0;
    result.ok = std::fscanf(report, "%lld %ld %ld", &seconds, &nanoseconds, &result.peak_kib) == 3 &&
                result.peak_kib > 0;
    std::fclose(report);
    if (!result.ok) result.failure = "unreadable report";
    result.seconds = static_cast<double>(seconds) + static_cast<double>(nanoseconds) * 1e-9 - seconds_of(start);
    return result;
}

void startup(benchmark::State& state, const char* program) {
    for (auto _ : state) {
        first_frame run = run_to_first_frame(program);
        if (!run.ok) {
            state.SkipWithError(run.failure.c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_kib"] = static_cast<double>(run.peak_kib);
    }
}

// Starts Xvfb on a display it picks itself; returns its pid, or -1.
pid_t start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd_text = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd_text, "-screen", "0", "640x480x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // Xvfb writes it once it is ready
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    display_name = ":" + number;
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;
    // Absolute, since the programs run in the examples folder.
    char* log_path = realpath(files.log.c_str(), nullptr);
    if (log_path == nullptr) {
        std::fprintf(stderr, "startup_bench: no log file %s\n", files.log.c_str());
        return 1;
    }
    report_path = std::string(log_path) + ".first_frame";
    std::free(log_path);

    pid_t xvfb = start_xvfb();
    if (xvfb < 0) {
        std::fprintf(stderr, "startup_bench: cannot start Xvfb\n");
        return 1;
    }
    // One untimed run each: a program that cannot finish a frame fails here, and the
    // libraries are in the page cache before the first timed run.
    for (const char* program : {QUORVANE_VIEWER, QUORVANE_BASELINE_VIEWER, QUORVANE_WINDOW_ONLY}) {
        first_frame run = run_to_first_frame(program);
        if (!run.ok) {
            std::fprintf(stderr, "startup_bench: %s under Xvfb %s: %s\n", program, display_name.c_str(),
                         run.failure.c_str());
            stop(xvfb);
            return 1;
        }
    }

    for (auto [name, program] : {std::pair{"project_startup", QUORVANE_VIEWER},
                                 std::pair{"baseline_startup", QUORVANE_BASELINE_VIEWER},
                                 std::pair{"window_only_startup", QUORVANE_WINDOW_ONLY}})
        benchmark::RegisterBenchmark(name, startup, program)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    std::map<std::string, median_run> medians = run_interleaved(argc, argv, repetitions, repetition_seconds, files);
    stop(xvfb);
    std::remove(report_path.c_str());

    const median_run& p = medians["project_startup"];
    const median_run& b = medians["baseline_startup"];
    const median_run& w = medians["window_only_startup"];
    if (p.failed || b.failed || w.failed || b.real_time <= 0.0) {
        std::fprintf(stderr, "startup_bench: a start-up case did not run\n");
        return 1;
    }
    double p_kib = p.counters.at("peak_kib"), b_kib = b.counters.at("peak_kib"), w_kib = w.counters.at("peak_kib");
    append_row(files, "startup", p.real_time, b.real_time, p.real_time / b.real_time, target_ratio);
    append_row(files, "rss", p_kib, b_kib, p_kib / b_kib, target_ratio);
    char line[200];
    std::snprintf(line, sizeof line,
                  "window only (opens the window, clears it, nothing else): start-up %.1f ms, peak %.1f MiB",
                  w.real_time, w_kib / kib_per_mib);
    append_note(files, line);
    return 0;
}
