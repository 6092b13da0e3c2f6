// The viewer's run folder holds only robot.dat; logs and the captured output sit beside it.
#include "viewer_session.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "model_faces.h"
#include "wait_until.h"

// mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern ends up holding
// the real path that path_ takes; a null result means no folder was made.
temporary_folder::temporary_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder from " + pattern);
    path_ = pattern;
}

// The error_code overload keeps a failed removal from throwing out of a destructor; whatever
// cannot be removed stays.
temporary_folder::~temporary_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Members are built in declaration order, so folder_ exists before run_folder_ is derived from it.
// They are destroyed in reverse, so the viewer, input, display and server all stop before the
// folder they log into is removed.
viewer_session::viewer_session(const std::string& viewer_path)
    : viewer_path_(std::filesystem::absolute(viewer_path).string()), run_folder_(folder_.path() / "run") {
    // Logs go in folder_, not in run, so the viewer's working directory holds only robot.dat.
    std::filesystem::create_directory(run_folder_);
    // The server comes first: the display connection and xdotool both need its ":N" name.
    server_ = std::make_unique<xvfb_server>((folder_.path() / "xvfb.log").string());
    display_ = std::make_unique<x_display>(server_->display());
    input_ = std::make_unique<xdotool_input>(server_->display(), (folder_.path() / "xdotool.log").string());
}

// The check after writing covers both a file that would not open and a write that failed.
void viewer_session::write_model(const std::string& text) {
    std::ofstream out(run_folder_ / "robot.dat");
    out << text;
    if (!out) throw std::runtime_error("cannot write robot.dat");
}

// Because the working directory is the run folder, the viewer finds robot.dat by its bare name.
// Its stdout goes to the file that viewer_output reads back.
void viewer_session::start_viewer(const std::vector<std::string>& environment) {
    launch how;
    how.argv = {viewer_path_};
    how.environment = environment;
    how.directory = run_folder_.string();
    how.display = server_->display();
    how.stdout_path = (folder_.path() / "stdout.txt").string();
    how.stderr_path = (folder_.path() / "stderr.txt").string();
    viewer_ = std::make_unique<child_process>(how);
}

window_id viewer_session::wait_for_window() {
    // Each poll stores the lookup in window_. The wait also stops if the viewer exits, and on
    // timeout or exit window_ stays 0.
    wait_until([this] { return (window_ = display_->find_window("Quorvane")) != 0 || !viewer_->running(); });
    return window_;
}

picture_comparison viewer_session::wait_for_picture(const expected_picture& expected) {
    // last is captured by reference, so after a timeout it still holds the final failing
    // comparison and its report.
    picture_comparison last;
    wait_until([&] {
        last = compare(expected, capture());
        return last.mismatches == 0;
    });
    return last;
}

std::optional<int> viewer_session::wait_exit() { return viewer_->wait_exit(generous_timeout); }

// Reads the whole file again on each call, so it includes everything written up to then.
std::string viewer_session::viewer_output() { return read_text_file((folder_.path() / "stdout.txt").string()); }
