// Real X input through xdotool. Keys and clicks go through the XTEST extension, as a
// person's would: GLUT ignores events sent to a window with XSendEvent, so keys are sent
// to the focused window and clicks to wherever the pointer is, never with --window.
// Each call throws std::runtime_error if xdotool fails or hangs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "x_display.h"

class xdotool_input {
public:
    xdotool_input(std::string display, std::string log_path)
        : display_(std::move(display)), log_path_(std::move(log_path)) {}

    void focus(window_id window);
    void key(const std::string& name);          // an X keysym name: "u", "U", "Escape"
    void click(window_id window, int button);   // X button 1..3, or 4 for a wheel step
    void resize(window_id window, int width, int height);

private:
    void run(const std::vector<std::string>& arguments);

    std::string display_;
    std::string log_path_;  // xdotool's diagnostics, for the failure message
};
