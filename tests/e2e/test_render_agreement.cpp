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

#include "render_agreement.h"
#include "viewer_test.h"
#include "wait_until.h"

namespace {

struct posed {
    const char* turned;           // which joints the pose turns
    std::vector<x_input> inputs;  // from the pose before
    arm_pose pose;
};

const x_input l{"l", 0}, u{"u", 0}, d{"d", 0}, left{"", 1}, middle{"", 2}, right{"", 3};

const std::vector<posed> poses{
    {"none", {}, {0, 0, 0}},
    {"base", times(4, l), {-40, 0, 0}},
    {"base and joint 1", times(3, u), {-40, 30, 0}},
    {"all three", times(4, right), {-40, 30, -40}},
    {"joint 2", times(4, middle) + times(3, d), {0, 0, -40}},
    {"joint 1", times(4, left) + times(3, u), {0, 30, 0}},
};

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

        expect_render_matches_window(window, QUORVANE_EXAMPLE_MODEL, p.pose, pictures.path(), "example");
    }
}
