// Captures the viewer's window to a PNG: the given model in the real program under its
// own Xvfb, posed by real input so that all three links show well.
//   capture_screenshot VIEWER MODEL OUTPUT.png
// The pose: l l l l turns the arm 40 degrees to lie across the view, u u u lifts link 1
// by 30, and four right clicks bend link 2 down by 40. The window is captured once it
// shows that pose.
#include <cstdio>
#include <exception>
#include <vector>

#include "model_faces.h"
#include "png_file.h"
#include "viewer_session.h"

namespace {

constexpr arm_pose shown_pose{-40, 30, -40};

int capture(const char* viewer, const char* model_path, const char* output) {
    viewer_session session(viewer);
    std::string model = read_text_file(model_path);
    session.write_model(model);
    session.start_viewer();
    if (session.wait_for_window() == 0) {
        std::fprintf(stderr, "no Quorvane window; the viewer printed: %s\n", session.viewer_output().c_str());
        return 1;
    }
    xdotool_input& input = session.input();
    input.focus(session.window());
    for (const char* key : {"l", "l", "l", "l", "u", "u", "u"}) input.key(key);
    for (int i = 0; i < 4; ++i) input.click(session.window(), 3);

    picture_comparison shown = session.wait_for_picture({read_model_faces(model), shown_pose, 400, 400});
    if (shown.mismatches != 0) {
        std::fprintf(stderr, "the window never showed the pose:\n%s", shown.report.c_str());
        return 1;
    }
    write_png(session.capture(), output);
    std::printf("wrote %s\n", output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s VIEWER MODEL OUTPUT.png\n", argv[0]);
        return 2;
    }
    try {
        return capture(argv[1], argv[2], argv[3]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
