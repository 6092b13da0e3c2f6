// Keyboard and mouse bindings: each bound key or button turns one joint by one step and
// redraws; Escape quits. The pointer position is never used.
#pragma once

enum class key_outcome {
    redraw,
    quit
};

// Apply the pose step bound to a key or a button press. They make no GLUT call, so the
// binding tables can be checked without a window.
key_outcome apply_key(unsigned char key);
bool apply_button(int button, int state);  // true if a redraw is due

// The GLUT handlers.
void keyboard(unsigned char key, int x, int y);
void mouse(int button, int state, int x, int y);
