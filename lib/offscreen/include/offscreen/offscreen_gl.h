// An offscreen OpenGL context: Mesa through EGL's surfaceless platform, with a pbuffer
// of the viewer window's format (RGBA, depth buffer), so a frame can be drawn with no
// X server at all.
#pragma once

#include <string>

namespace offscreen {

// Creates the context with a width x height pbuffer and makes it current. Returns false,
// with why on one line ("EGL: ..."), if Mesa cannot provide one.
bool make_offscreen_gl(int width, int height, std::string& why);

}  // namespace offscreen
