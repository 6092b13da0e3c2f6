// A scripted session with the bundled example arm: each key or click, sent as real X
// input, must leave the window showing the arm in the pose the bindings give, worked
// out here from the model, the camera and the lights.
#include <string>
#include <vector>

#include "viewer_test.h"

namespace {

struct step {
    const char* input;  // an X keysym name, or "button N" for a click with X button N
    arm_pose after;     // base, joint 1, joint 2 in degrees
};

// X buttons 1..3 reach GLUT as left, middle and right; button 4, a wheel step, as button 3.
const std::vector<step> script{
    {"u", {0, 10, 0}},           {"u", {0, 20, 0}},  {"u", {0, 30, 0}},  {"d", {0, 20, 0}},
    {"d", {0, 10, 0}},           {"d", {0, 0, 0}},   {"d", {0, -10, 0}},  // below zero, not folded to 350
    {"r", {10, -10, 0}},         {"l", {0, -10, 0}}, {"U", {0, -10, 0}},  // unbound: upper case is not u
    {"button 1", {0, -10, 10}},                                           // left: joint 2 up
    {"button 2", {10, -10, 10}},                                          // middle: base, the same way as r
    {"button 3", {10, -10, 0}},                                           // right: joint 2 down
    {"button 4", {10, -10, 0}},                                           // wheel: unbound
    {"u", {10, 0, 0}},  // a last change, which shows that nothing before it moved the arm late
};

}  // namespace

TEST_F(viewer_test, each_key_and_click_of_a_scripted_session_shows_its_pose) {
    std::string model = example_model_text();
    std::vector<object_faces> faces = read_model_faces(model);
    open_viewer(model);
    expect_picture({faces, {0, 0, 0}, 400, 400});
    if (HasFailure()) return;

    std::string done;
    for (const step& s : script) {
        done += std::string(done.empty() ? "" : ", ") + s.input;
        SCOPED_TRACE("after " + done);
        std::string input = s.input;
        if (input.rfind("button ", 0) == 0)
            session.input().click(session.window(), std::stoi(input.substr(7)));
        else
            session.input().key(input);
        expect_picture({faces, s.after, 400, 400});
        if (HasFailure()) return;  // later poses would only repeat the difference
    }
}
