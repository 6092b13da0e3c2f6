// A URDF arm imported by quorvane-model and posed in the real window with keys and
// clicks: at every pose the window must show the arm as the model's faces put it, and
// pixel for pixel as quorvane-model render draws the same pose. The poses start with
// the one that shows the arm as its URDF has it at 0 (joint 1 at 30: the upper arm's
// tilt) and turn every joint both ways, through every bound key and button.
#include <string>
#include <vector>

#include "picture_difference.h"
#include "png_file.h"
#include "robot_files.h"
#include "viewer_test.h"
#include "wait_until.h"

namespace {

struct posed {
    std::vector<x_input> inputs;  // from the pose before
    arm_pose pose;
};

std::vector<x_input> times(int n, const x_input& input) { return std::vector<x_input>(static_cast<std::size_t>(n), input); }

std::vector<x_input> operator+(std::vector<x_input> a, const std::vector<x_input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const x_input u{"u", 0}, d{"d", 0}, r{"r", 0}, l{"l", 0}, left{"", 1}, middle{"", 2}, right{"", 3};

const std::vector<posed> poses{
    {{}, {0, 0, 0}},
    {times(3, u), {0, 30, 0}},
    {times(4, left), {0, 30, 40}},
    {times(2, r) + times(1, middle), {30, 30, 40}},
    {times(5, d) + times(7, right), {30, -20, -30}},
    {times(6, l), {-30, -20, -30}},
};

std::string pose_argument(const arm_pose& p) {
    return std::to_string(p.base) + "," + std::to_string(p.joint1) + "," + std::to_string(p.joint2);
}

}  // namespace

TEST_F(viewer_test, an_imported_urdf_arm_moves_in_the_window_as_render_draws_it) {
    temporary_folder robot;
    write_test_arm(robot.path());
    launch import;
    import.argv = {QUORVANE_MODEL_TOOL, "import", "arm.urdf", "-o", "robot.dat"};
    import.directory = robot.path().string();
    ASSERT_EQ(run_to_end(import, generous_timeout), 0) << "quorvane-model import failed";
    const std::string model_path = (robot.path() / "robot.dat").string();
    std::string model = read_text_file(model_path);
    std::vector<object_faces> faces = read_model_faces(model);
    open_viewer(model);

    for (const posed& p : poses) {
        SCOPED_TRACE("pose " + pose_argument(p.pose));
        if (!p.inputs.empty()) session.input().burst(session.window(), p.inputs);
        if (expect_picture({faces, p.pose, 400, 400}).mismatches != 0) return;
        rgb_image window = session.capture();

        std::string png = (robot.path() / ("render-" + pose_argument(p.pose) + ".png")).string();
        launch render;
        render.argv = {QUORVANE_MODEL_TOOL, "render", model_path, "-o", png, "--pose", pose_argument(p.pose)};
        ASSERT_EQ(run_to_end(render, generous_timeout), 0) << "quorvane-model render failed";
        rgb_image rendered = read_png(png);
        ASSERT_EQ(rendered.width, window.width);
        ASSERT_EQ(rendered.height, window.height);
        picture_difference found = difference_between(rendered, window);
        if (found.pixels > 0) {  // kept in the test's working folder for a look
            write_png(window, "urdf-window-" + pose_argument(p.pose) + ".png");
            write_png(rendered, "urdf-render-" + pose_argument(p.pose) + ".png");
        }
        EXPECT_EQ(found.pixels, 0) << "the largest difference is " << found.largest << "; see urdf-window-"
                                   << pose_argument(p.pose) << ".png and urdf-render-" << pose_argument(p.pose) << ".png";
    }
}
