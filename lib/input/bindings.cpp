// The bindings are deliberately asymmetric: joint 1 only from the keyboard, joint 2 only
// from the mouse, the base from both (the mouse turns it the positive way only).
#include "input/bindings.h"

#include <GL/glut.h>

#include <cstdlib>

#include "model/robot_store.h"

namespace {
constexpr unsigned char escape_key = 27;
}  // namespace

key_outcome apply_key(unsigned char key) {
    switch (key) {
    case escape_key:
        return key_outcome::quit;
    case 'u':
        joint1_angle_plus();
        break;
    case 'd':
        joint1_angle_minus();
        break;
    case 'r':
        base_angle_plus();
        break;
    case 'l':
        base_angle_minus();
        break;
    default:
        break;  // unbound keys, upper-case letters included, still redraw
    }
    return key_outcome::redraw;
}

bool apply_button(int button, int state) {
    if (state != GLUT_DOWN) return false;  // releases do nothing at all
    switch (button) {
    case GLUT_LEFT_BUTTON:
        joint2_angle_plus();
        break;
    case GLUT_MIDDLE_BUTTON:
        base_angle_plus();
        break;
    case GLUT_RIGHT_BUTTON:
        joint2_angle_minus();
        break;
    default:
        break;  // wheel steps and extra buttons still redraw
    }
    return true;
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
    if (apply_key(key) == key_outcome::quit) std::exit(0);
    glutPostRedisplay();
}

void mouse(int button, int state, int /*x*/, int /*y*/) {
    if (apply_button(button, state)) glutPostRedisplay();
}
