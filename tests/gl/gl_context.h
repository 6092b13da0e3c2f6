// An offscreen OpenGL context for tests and benchmarks: Mesa through EGL's surfaceless
// platform, with a pbuffer of the window's size and format, so GL tests need no X server.
#pragma once

// The viewer's GL state as after start-up and the first reshape of a 400 x 400 window:
// the context made once per process and set up by init_lighting straight away, as the
// viewer's start-up does, then reshape(400, 400) on every call. Returns false (with a
// message on stderr) if Mesa cannot provide a context.
bool start_viewer_gl();
