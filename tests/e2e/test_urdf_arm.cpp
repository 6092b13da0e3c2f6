// A URDF arm imported by quorvane-model and posed in the real window with keys and
// clicks: at every pose the window must show the arm as the model's faces put it, and
// pixel for pixel as quorvane-model render draws the same pose. The poses start with
// the one that shows the arm as its URDF has it at 0 (joint 1 at 30: the upper arm's
// tilt) and turn every joint both ways, through every bound key and button.
#include <string>
#include <vector>

#include "render_agreement.h"
#include "robot_files.h"
#include "viewer_test.h"
#include "wait_until.h"

namespace {

struct posed {
    std::vector<x_input> inputs;  // from the pose before
    arm_pose pose;
};

const x_input u{"u", 0}, d{"d", 0}, r{"r", 0}, l{"l", 0}, left{"", 1}, middle{"", 2}, right{"", 3};

const std::vector<posed> poses{
    {{}, {0, 0, 0}},
    {times(3, u), {0, 30, 0}},
    {times(4, left), {0, 30, 40}},
    {times(2, r) + times(1, middle), {30, 30, 40}},
    {times(5, d) + times(7, right), {30, -20, -30}},
    {times(6, l), {-30, -20, -30}},
};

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

        expect_render_matches_window(window, model_path, p.pose, robot.path(), "urdf");
    }
}
