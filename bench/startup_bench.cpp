// Start-up to the first finished frame, and the peak resident memory by then, of the real
// viewer against the baseline program (and, for information, a program that only opens
// the window and clears it), each run in the examples folder under a private Xvfb with
// the first_frame_exit shim preloaded.
//
// The runs go in rounds of one run of each program, in an order that turns from round to
// round, so that the machine's drift falls on all three alike; each figure is the median
// over the rounds. Spawning whole processes is no work for Google Benchmark's timing
// loop, so the rounds are run here; --benchmark_repetitions=N sets their number and other
// --benchmark_ flags are ignored.
//   startup_bench ROWS NOTES LOG [--benchmark_repetitions=N]
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_report.h"

extern char** environ;

namespace {

constexpr int default_rounds = 101;  // single runs vary by several milliseconds: many for a steady median
constexpr double target_ratio = 1.05;
constexpr int kib_per_mib = 1024;
constexpr unsigned int run_timeout_seconds = 30;

std::string display_name;  // ":N" of the Xvfb started by main
std::string report_path;

double seconds_of(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

// The child being waited for, for the watchdog to end if it never finishes a frame.
volatile sig_atomic_t running_child = 0;
volatile sig_atomic_t timed_out = 0;

void end_running_child(int /*signal*/) {
    timed_out = 1;
    if (running_child > 0) kill(static_cast<pid_t>(running_child), SIGKILL);
}

// Waits for a child, ending it after timeout seconds; blocks rather than polls, so the
// machine's two cores are left to the program and the X server. Returns "" if it exited
// 0, else what happened.
std::string wait_for(pid_t pid, unsigned int timeout_seconds) {
    running_child = pid;
    timed_out = 0;
    alarm(timeout_seconds);
    int status = 0;
    pid_t done = -1;
    do done = waitpid(pid, &status, 0);
    while (done < 0 && errno == EINTR);
    alarm(0);
    running_child = 0;
    if (done != pid) return "lost";
    if (timed_out != 0) return "no first frame within the time limit";
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
    return "signal " + std::to_string(WTERMSIG(status));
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
    posix_spawn_file_actions_addchdir_np(&actions, QUORVANE_EXAMPLES_DIR);     // the viewer reads robot.dat there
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
    result.ok =
        std::fscanf(report, "%lld %ld %ld", &seconds, &nanoseconds, &result.peak_kib) == 3 && result.peak_kib > 0;
    std::fclose(report);
    if (!result.ok) result.failure = "unreadable report";
    result.seconds = static_cast<double>(seconds) + static_cast<double>(nanoseconds) * 1e-9 - seconds_of(start);
    return result;
}

// Starts Xvfb on a display it picks itself; returns its pid, or -1.
pid_t start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd_text = std::to_string(fds[1]);
    // -noreset: without it the server resets whenever its last client leaves, and a program
    // connecting during the reset is refused.
    std::vector<std::string> args{"Xvfb",       "-displayfd", fd_text, "-screen", "0",
                                  "640x480x24", "-nolisten",  "tcp",   "-noreset"};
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
    std::ofstream(files.log, std::ios::app).flush();  // so that the path resolves
    char* log_path = realpath(files.log.c_str(), nullptr);
    if (log_path == nullptr) {
        std::fprintf(stderr, "startup_bench: no log file %s\n", files.log.c_str());
        return 1;
    }
    report_path = std::string(log_path) + ".first_frame";
    std::free(log_path);

    struct sigaction watchdog {};
    watchdog.sa_handler = end_running_child;
    sigaction(SIGALRM, &watchdog, nullptr);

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

    constexpr std::array<const char*, 3> programs{QUORVANE_VIEWER, QUORVANE_BASELINE_VIEWER, QUORVANE_WINDOW_ONLY};
    constexpr std::array<const char*, 3> names{"project", "baseline", "window_only"};
    // Every order in turn: each program runs first, second and last equally often.
    constexpr std::array<std::array<std::size_t, 3>, 6> orders{
        {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
    std::array<std::vector<double>, 3> milliseconds, peak_kib;
    std::vector<double> paired_ratios;
    std::ofstream log(files.log, std::ios::app);
    log << "startup_bench: milliseconds to the first finished frame and peak KiB, one line per run\n";
    int rounds = rounds_from(argc, argv, default_rounds);
    for (int r = 0; r < rounds; ++r) {
        std::array<double, 3> round_ms{};
        for (std::size_t k : orders[static_cast<std::size_t>(r) % orders.size()]) {
            first_frame run = run_to_first_frame(programs[k]);
            if (!run.ok) {
                std::fprintf(stderr, "startup_bench: %s, round %d: %s\n", programs[k], r, run.failure.c_str());
                stop(xvfb);
                return 1;
            }
            round_ms[k] = run.seconds * 1000.0;
            milliseconds[k].push_back(round_ms[k]);
            peak_kib[k].push_back(static_cast<double>(run.peak_kib));
            log << "round " << r << ' ' << names[k] << ' ' << round_ms[k] << " ms " << run.peak_kib << " KiB\n";
        }
        paired_ratios.push_back(round_ms[0] / round_ms[1]);
    }
    stop(xvfb);
    std::remove(report_path.c_str());

    double p_ms = median(milliseconds[0]), b_ms = median(milliseconds[1]), w_ms = median(milliseconds[2]);
    double p_kib = median(peak_kib[0]), b_kib = median(peak_kib[1]), w_kib = median(peak_kib[2]);
    append_row(files, "startup", p_ms, b_ms, p_ms / b_ms, target_ratio);
    append_row(files, "rss", p_kib, b_kib, p_kib / b_kib, target_ratio);
    char line[200];
    std::snprintf(line, sizeof line, "start-up over %d rounds; median of the per-round ratios %.3f", rounds,
                  median(paired_ratios));
    append_note(files, line);
    std::snprintf(line, sizeof line,
                  "window only (opens the window, clears it, nothing else): start-up %.1f ms, peak %.1f MiB", w_ms,
                  w_kib / kib_per_mib);
    append_note(files, line);
    return 0;
}
