// Runs one xdotool command per input, or one chain of commands per burst, and waits for
// it to finish.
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

void xdotool_input::burst(window_id window, const std::vector<x_input>& inputs) {
    std::vector<std::string> arguments{"mousemove", "--window", std::to_string(window), "200", "200"};
    for (std::size_t i = 0; i < inputs.size();) {
        if (!inputs[i].key.empty()) {  // a run of keys: one key command
            arguments.insert(arguments.end(), {"key", "--delay", "0"});
            for (; i < inputs.size() && !inputs[i].key.empty(); ++i) arguments.push_back(inputs[i].key);
        } else {  // a run of clicks on one button: one click command
            std::size_t end = i;
            while (end < inputs.size() && inputs[end].key.empty() && inputs[end].button == inputs[i].button) ++end;
            arguments.insert(arguments.end(), {"click", "--repeat", std::to_string(end - i), "--delay", "0",
                                               std::to_string(inputs[i].button)});
            i = end;
        }
    }
    run(arguments);
}

void xdotool_input::resizes(window_id window, const std::vector<std::pair<int, int>>& sizes) {
    std::vector<std::string> arguments;
    for (const auto& [width, height] : sizes)
        arguments.insert(arguments.end(),
                         {"windowsize", std::to_string(window), std::to_string(width), std::to_string(height)});
    if (!arguments.empty()) run(arguments);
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
