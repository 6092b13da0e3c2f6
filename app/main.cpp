// Quorvane: an interactive viewer for a three-link robot arm read from "robot.dat" in the
// working directory. The base is red, the first link blue, the second link green.
//
// Controls, each a 10-degree step:
//   u / d          swing the first link up / down (joint 1)
//   r / l          turn the whole arm one way / the other about the vertical axis
//   left / right   swing the second link up / down (joint 2)
//   middle         turn the whole arm (same way as r)
//   Escape         quit
#include <GL/glut.h>

#include <cstdio>

#include "input/bindings.h"
#include "model/model_reader.h"
#include "render/camera.h"
#include "render/lighting.h"
#include "render/scene.h"

namespace {
constexpr int filename_capacity = 30;
constexpr unsigned int display_mode = GLUT_DEPTH | GLUT_RGBA | GLUT_SINGLE;  // 16
constexpr int window_size = 400;
constexpr int window_position = 100;
}  // namespace

int main(int argc, char** argv) {
    char filename[filename_capacity];
    std::snprintf(filename, sizeof filename, "%s", "robot.dat");
    // Before GLUT is touched: a bad model ends the process without ever opening a window.
    read_model(filename);

    glutInit(&argc, argv);
    glutInitDisplayMode(display_mode);
    glutInitWindowSize(window_size, window_size);
    glutInitWindowPosition(window_position, window_position);
    glutCreateWindow("Quorvane");
    init_lighting();  // while the modelview matrix is the identity: lights fixed in eye space

    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
