// The GL tests' context: the model tool's offscreen EGL context, made once per process.
#include "gl/gl_context.h"

#include <GL/gl.h>

#include "offscreen_gl.h"
#include "render/camera.h"
#include "render/lighting.h"

bool make_gl_context(int width, int height) {
    static const bool made = make_offscreen_gl(width, height);
    return made;
}

bool start_viewer_gl() {
    constexpr int window_size = 400;
    if (!make_gl_context(window_size, window_size)) return false;
    static const bool lit = [] {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        init_lighting();
        return true;
    }();
    reshape(window_size, window_size);
    return lit;
}
