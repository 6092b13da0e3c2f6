// fork and exec, with everything the child needs built before the fork so that the
// child only calls async-signal-safe functions on its way to exec.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "wait_until.h"

extern char** environ;

namespace {

constexpr int passed_fd = 3;
constexpr int exec_failed = 127;

// Compares up to and including the '=' of setting, so "DISPLAY=:1" matches "DISPLAY=:0" but not
// "DISPLAYS=x".
bool same_name(const char* variable, const std::string& setting) {
    std::size_t name_length = setting.find('=') + 1;  // with the '='
    return std::strncmp(variable, setting.c_str(), name_length) == 0;
}

// Copies the caller's environment minus every variable named in how.environment and DISPLAY, then
// appends how.environment and, only when how.display is non-empty, DISPLAY; an inherited DISPLAY
// is therefore always dropped.
std::vector<std::string> child_environment(const launch& how) {
    std::vector<std::string> settings = how.environment;
    settings.push_back("DISPLAY=" + how.display);  // replaced, or only removed when empty
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        bool replaced = false;
        for (const std::string& s : settings) replaced = replaced || same_name(*v, s);
        if (!replaced) variables.emplace_back(*v);
    }
    variables.insert(variables.end(), how.environment.begin(), how.environment.end());
    if (!how.display.empty()) variables.push_back("DISPLAY=" + how.display);
    return variables;
}

// The pointers point into the strings' own buffers, so the vectors must stay alive and unchanged
// until execve; the constructor keeps them as locals across the fork.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

[[noreturn]] void become(const launch& how, char* const* argv, char* const* envp) {
    int out = open(how.stdout_path.empty() ? "/dev/null" : how.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(how.stderr_path.empty() ? "/dev/null" : how.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(exec_failed);
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(exec_failed);
    if (how.pass_fd >= 0 && dup2(how.pass_fd, passed_fd) < 0) _exit(exec_failed);
    // Closes every descriptor from 3 up, or from 4 when fd 3 holds the passed descriptor; this
    // also closes out, err and in, now duplicated onto 0 to 2.
    close_range(how.pass_fd >= 0 ? passed_fd + 1 : passed_fd, ~0U, 0);
    if (!how.directory.empty() && chdir(how.directory.c_str()) != 0) _exit(exec_failed);
    execve(argv[0], argv, envp);
    _exit(exec_failed);
}

}  // namespace

child_process::child_process(const launch& how) {
    std::vector<std::string> arguments = how.argv;
    std::vector<std::string> environment = child_environment(how);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed for " + how.argv.at(0));
    // become never returns, so only the parent leaves the constructor.
    if (pid_ == 0) become(how, argv.data(), envp.data());
}

child_process::~child_process() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    // The child gets 5 s to end on SIGTERM before SIGKILL and a blocking waitpid reap it.
    if (!wait_exit(std::chrono::milliseconds(5000))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool child_process::running() {
    // Once reaped the pid cannot be waited for again, so the first status found is kept and
    // reused.
    if (status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // A signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

std::optional<int> child_process::wait_exit(std::chrono::milliseconds timeout) {
    wait_until([this] { return !running(); }, timeout);
    // Still empty if the child had not ended when the wait stopped.
    return status_;
}

std::optional<int> run_to_end(const launch& how, std::chrono::milliseconds timeout) {
    child_process child(how);
    // On timeout the child object goes out of scope here, so its destructor terminates and reaps
    // it.
    return child.wait_exit(timeout);
}
