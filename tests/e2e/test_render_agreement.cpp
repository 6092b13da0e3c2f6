// quorvane-model render against the real window: for poses that turn each joint, reached
// in the viewer by keys and clicks, the PNG the tool draws offscreen (EGL, no X server)
// and a capture of the window in the same pose must be the same picture, pixel for pixel:
// both are the same scene code on Mesa's llvmpipe into 8 bits a channel, so there is no
// tolerance at all. (An offscreen buffer of 10 bits a channel put 1% to 3% of the pixels
// one level off; this test is what caught it.)
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_difference.h"
#include "png_file.h"
#include "viewer_test.h"
#include "wait_until.h"

namespace {

struct posed {
    const char* turned;          // which joints the pose turns
    std::vector<x_input> inputs;  // from the pose before
    arm_pose pose;
};

std::vector<x_input> times(int n, const x_input& input) { return std::vector<x_input>(static_cast<std::size_t>(n), input); }

std::vector<x_input> operator+(std::vector<x_input> a, const std::vector<x_input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const x_input l{"l", 0}, u{"u", 0}, d{"d", 0}, left{"", 1}, middle{"", 2}, right{"", 3};

const std::vector<posed> poses{
    {"none", {}, {0, 0, 0}},
    {"base", times(4, l), {-40, 0, 0}},
    {"base and joint 1", times(3, u), {-40, 30, 0}},
    {"all three", times(4, right), {-40, 30, -40}},
    {"joint 2", times(4, middle) + times(3, d), {0, 0, -40}},
    {"joint 1", times(4, left) + times(3, u), {0, 30, 0}},
};

std::string pose_argument(const arm_pose& p) {
    return std::to_string(p.base) + "," + std::to_string(p.joint1) + "," + std::to_string(p.joint2);
}

}  // namespace

TEST_F(viewer_test, render_draws_each_pose_exactly_as_the_window_shows_it) {
    std::string model = example_model_text();
    std::vector<object_faces> faces = read_model_faces(model);
    temporary_folder pictures;
    open_viewer(model);

    for (const posed& p : poses) {
        SCOPED_TRACE(std::string("pose ") + pose_argument(p.pose) + ", turning " + p.turned);
        if (!p.inputs.empty()) session.input().burst(session.window(), p.inputs);
        if (expect_picture({faces, p.pose, 400, 400}).mismatches != 0) return;
        rgb_image window = session.capture();

        std::string png = (pictures.path() / ("render-" + pose_argument(p.pose) + ".png")).string();
        launch render;
        render.argv = {QUORVANE_MODEL_TOOL, "render", QUORVANE_EXAMPLE_MODEL, "-o", png, "--pose", pose_argument(p.pose)};
        ASSERT_EQ(run_to_end(render, generous_timeout), 0) << "quorvane-model render failed";
        rgb_image rendered = read_png(png);
        ASSERT_EQ(rendered.width, window.width);
        ASSERT_EQ(rendered.height, window.height);

        picture_difference found = difference_between(rendered, window);
        if (found.pixels > 0) {  // kept in the test's working folder for a look
            write_png(window, "window-" + pose_argument(p.pose) + ".png");
            write_png(rendered, "render-" + pose_argument(p.pose) + ".png");
        }
        EXPECT_EQ(found.pixels, 0)
            << "the largest difference is " << found.largest << "; see window-" << pose_argument(p.pose) << ".png and render-"
            << pose_argument(p.pose) << ".png";
    }
}
