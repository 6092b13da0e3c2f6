// What the window system and the GL driver cost by themselves: the viewer's window
// opened, cleared and flushed, with no lights, no camera and no drawing.
#include <GL/glut.h>

namespace {
constexpr unsigned int display_mode = GLUT_DEPTH | GLUT_RGBA | GLUT_SINGLE;
constexpr int window_size = 400;
constexpr int window_position = 100;

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
}
}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(display_mode);
    glutInitWindowSize(window_size, window_size);
    glutInitWindowPosition(window_position, window_position);
    glutCreateWindow("Quorvane");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
