// Runs one xdotool command per input and waits for it to finish.
#include "xdotool_input.h"

#include <stdexcept>

#include "child_process.h"
#include "model_faces.h"
#include "wait_until.h"

void xdotool_input::focus(window_id window) { run({"windowfocus", "--sync", std::to_string(window)}); }

void xdotool_input::key(const std::string& name) { run({"key", name}); }

void xdotool_input::click(window_id window, int button) {
    // The pointer goes into the window first: GLUT takes a press only while the pointer is
    // in its window. No --sync: it would wait for a move that does not happen when the
    // pointer is there already; the server takes the move before the click anyway.
    run({"mousemove", "--window", std::to_string(window), "200", "200", "click", std::to_string(button)});
}

void xdotool_input::resize(window_id window, int width, int height) {
    run({"windowsize", std::to_string(window), std::to_string(width), std::to_string(height)});
}

void xdotool_input::run(const std::vector<std::string>& arguments) {
    launch how;
    how.argv = {"/usr/bin/xdotool"};
    how.argv.insert(how.argv.end(), arguments.begin(), arguments.end());
    how.display = display_;
    how.stderr_path = log_path_;
    std::optional<int> status = run_to_end(how, generous_timeout);
    if (status == 0) return;
    std::string command;
    for (const std::string& a : how.argv) command += a + " ";
    std::string outcome = status ? "exited with " + std::to_string(*status) : std::string("did not end");
    throw std::runtime_error(command + outcome + ": " + read_text_file(log_path_));
}
