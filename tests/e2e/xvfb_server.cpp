// Starts Xvfb with a 24-bit screen, no TCP listener and no reset when clients leave.
#include "xvfb_server.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "wait_until.h"

namespace {

// Reads the display number Xvfb writes when ready; empty if it never does.
std::string read_display_number(int fd, child_process& server) {
    // Reads one byte at a time until a newline. The 50 ms poll lets the loop recheck the deadline
    // and whether Xvfb has died.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + generous_timeout;
    while (std::chrono::steady_clock::now() < deadline && server.running()) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        char c = 0;
        // End of file, which comes once no process holds the write end, or a read error gives up
        // with an empty result.
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return number;
        number += c;
    }
    return {};
}

// A missing log file gives empty text.
std::string log_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The pipe's write end is handed to Xvfb as pass_fd, and -displayfd 3 tells Xvfb which descriptor
// to write its display number on.
xvfb_server::xvfb_server(const std::string& log_path) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
    launch how;
    how.argv = {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    how.stderr_path = log_path;
    how.pass_fd = pipe_fds[1];
    process_ = std::make_unique<child_process>(how);
    // Closing the parent's copy of the write end lets the read end reach end of file when Xvfb
    // exits, instead of waiting out the deadline.
    close(pipe_fds[1]);
    std::string number = read_display_number(pipe_fds[0], *process_);
    close(pipe_fds[0]);
    if (number.empty()) {
        // The destructor does not run after a constructor throws, so the server is stopped here
        // first.
        process_.reset();
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?):\n" + log_text(log_path));
    }
    display_ = ":" + number;
}
