// One run of the viewer as a person would see it: a fresh temporary folder that is the
// program's working directory, an X server of its own, real input, and the window's
// pixels. Everything started here is stopped, and the folder removed, when it goes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_picture.h"
#include "x_display.h"
#include "xdotool_input.h"
#include "xvfb_server.h"

// Owns the temporary folder, so that it outlives everything writing into it.
class temporary_folder {
public:
    temporary_folder();
    ~temporary_folder();
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class viewer_session {
public:
    // Starts the X server; throws std::runtime_error if it cannot. A relative viewer path
    // is taken from the current directory, not from the viewer's run folder.
    explicit viewer_session(const std::string& viewer_path);

    void write_model(const std::string& text);                            // as robot.dat in the working directory
    void start_viewer(const std::vector<std::string>& environment = {});  // NAME=value settings

    window_id wait_for_window();  // the viewable "Quorvane" window, or 0 if none came
    rgb_image capture() { return display_->capture(window_); }
    // Compares captures with the expected picture until one matches; the last comparison.
    picture_comparison wait_for_picture(const expected_picture& expected);
    std::optional<int> wait_exit();  // the viewer's exit status, or nullopt if it keeps running
    std::string viewer_output();     // what the viewer wrote on stdout so far
    bool viewer_running() { return viewer_->running(); }
    pid_t viewer_pid() const { return viewer_->pid(); }  // for reading /proc/PID

    x_display& display() { return *display_; }
    xdotool_input& input() { return *input_; }
    window_id window() const { return window_; }

private:
    std::string viewer_path_;
    temporary_folder folder_;
    std::filesystem::path run_folder_;
    std::unique_ptr<xvfb_server> server_;
    std::unique_ptr<x_display> display_;
    std::unique_ptr<xdotool_input> input_;
    std::unique_ptr<child_process> viewer_;  // declared last: stopped first
    window_id window_ = 0;
};
