// Real X input through xdotool. Keys and clicks go through the XTEST extension, as a
// person's would: GLUT ignores events sent to a window with XSendEvent, so keys are sent
// to the focused window and clicks to wherever the pointer is, never with --window.
// Each call throws std::runtime_error if xdotool fails or hangs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "x_display.h"

// One key press (an X keysym name) or one click (an X button, 1..5).
struct x_input {
    std::string key;  // empty for a click
    int button = 0;
};

class xdotool_input {
public:
    xdotool_input(std::string display, std::string log_path)
        : display_(std::move(display)), log_path_(std::move(log_path)) {}

    void focus(window_id window);
    void key(const std::string& name);         // an X keysym name: "u", "U", "Escape"
    void click(window_id window, int button);  // X button 1..3, or 4 for a wheel step
    void resize(window_id window, int width, int height);

    // Every input in one xdotool run, in order and with no delay between them: the way to
    // send thousands quickly. The pointer is put into the window first, for the clicks.
    void burst(window_id window, const std::vector<x_input>& inputs);
    // Many resizes in one run, in order, without waiting for any of them.
    void resizes(window_id window, const std::vector<std::pair<int, int>>& sizes);

private:
    void run(const std::vector<std::string>& arguments);

    std::string display_;
    std::string log_path_;  // xdotool's diagnostics, for the failure message
};
