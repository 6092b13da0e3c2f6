// The GL tests' context: the model tool's offscreen EGL context, made once per process
// and set up by the viewer's own start-up code, nothing of the harness's in between.
#include "gl_context.h"

#include <cstdio>
#include <string>

#include "offscreen/offscreen_gl.h"
#include "render/camera.h"
#include "render/lighting.h"

using namespace offscreen;

bool start_viewer_gl() {
    constexpr int window_size = 400;
    static const bool made = [] {
        std::string why;
        if (!make_offscreen_gl(window_size, window_size, why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return false;
        }
        init_lighting();  // as the viewer does once its window exists
        return true;
    }();
    if (made) reshape(window_size, window_size);  // as GLUT does when the window first shows
    return made;
}
