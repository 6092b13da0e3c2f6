// The start-up floor: a GLUT program that opens the viewer's window (same display mode,
// size, position and title, same callbacks registered), sets the same lights and draws
// the same first frame as the viewer, from arrays prepared in advance and without
// reading any model file.
#include <GL/glut.h>

#include "baseline_frame.h"

namespace {
constexpr unsigned int display_mode = GLUT_DEPTH | GLUT_RGBA | GLUT_SINGLE;
constexpr int window_size = 400;
constexpr int window_position = 100;

void keyboard(unsigned char /*key*/, int /*x*/, int /*y*/) {}
void mouse(int /*button*/, int /*state*/, int /*x*/, int /*y*/) {}
}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(display_mode);
    glutInitWindowSize(window_size, window_size);
    glutInitWindowPosition(window_position, window_position);
    glutCreateWindow("Quorvane");
    baseline_lighting();

    glutReshapeFunc(baseline_reshape);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutDisplayFunc(baseline_display);
    glutMainLoop();
    return 0;
}
