// An offscreen OpenGL context for tests: Mesa through EGL's surfaceless platform, with a
// pbuffer of the window's size and format, so GL tests need no X server.
#pragma once

// Creates the context once per process and makes it current; returns false (with a
// message on stderr) if Mesa cannot provide one.
bool make_gl_context(int width, int height);

// The viewer's GL state as after start-up and the first reshape of a 400 x 400 window:
// the lights set once under an identity modelview, then the camera. Returns false if no
// context could be made.
bool start_viewer_gl();
