// Another model for the running viewer, from the page's file picker or a file dropped on
// it. The page writes the file's bytes to incoming_name in the working folder; it is read
// by the viewer's own reader and, if accepted, becomes robot.dat there. A refused file
// prints the line the viewer prints at start-up, and the model and pose shown stay.
#include <emscripten/emscripten.h>
#include <GL/glut.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "model/model_reader.h"
#include "model/robot_store.h"

namespace {
constexpr const char* model_name = "robot.dat";
constexpr const char* incoming_name = "incoming.dat";  // page.js writes here too
}  // namespace

// Returns 1 if the new model is shown, 0 if it was refused.
extern "C" EMSCRIPTEN_KEEPALIVE int quorvane_open_model() {
    const std::array<std::int32_t, 3> pose{base_angle, joint1_angle, joint2_angle};
    load_error error;
    bool loaded = load_model(incoming_name, error);
    if (loaded) {
        std::rename(incoming_name, model_name);  // a new model starts at rest, as the viewer does
    } else {
        print_load_error(model_name, error);
        // A refusal leaves the store empty; the model shown is still robot.dat, read before.
        load_error ignored;
        load_model(model_name, ignored);
        base_angle = pose[0];
        joint1_angle = pose[1];
        joint2_angle = pose[2];
        std::remove(incoming_name);
    }
    glutPostRedisplay();
    return loaded ? 1 : 0;
}
