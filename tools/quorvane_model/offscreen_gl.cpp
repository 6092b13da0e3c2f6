// EGL set-up for offscreen frames.
#include "offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

bool make_offscreen_gl(int width, int height) {
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display == nullptr) {
        std::fprintf(stderr, "EGL: no eglGetPlatformDisplayEXT\n");
        return false;
    }
    EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) == EGL_FALSE) {
        std::fprintf(stderr, "EGL: cannot initialise Mesa's surfaceless platform (error 0x%x)\n", eglGetError());
        return false;
    }
    // The viewer's window: RGBA with a depth buffer.
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                        EGL_BLUE_SIZE,    8,               EGL_DEPTH_SIZE,      24,
                                        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, config_attributes, &config, 1, &count) == EGL_FALSE || count == 0) {
        std::fprintf(stderr, "EGL: no RGBA pbuffer config with a depth buffer\n");
        return false;
    }
    eglBindAPI(EGL_OPENGL_API);  // desktop GL, compatibility profile: the fixed-function pipeline
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    const EGLint surface_attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attributes);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE ||
        eglMakeCurrent(display, surface, surface, context) == EGL_FALSE) {
        std::fprintf(stderr, "EGL: cannot make a %d x %d GL context current (error 0x%x)\n", width, height,
                     eglGetError());
        return false;
    }
    return true;
}
