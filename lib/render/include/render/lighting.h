// The fixed lights and the depth test: the whole of the GL state the viewer sets up, and
// the one place it is set up, for every context its code draws into (the viewer's window,
// quorvane-model render's pbuffer, the GL tests' and the benchmarks' context).
#pragma once

// Call once, right after the context is made current and before the first reshape: its
// modelview matrix is then still the identity a new context starts with, so the light
// positions are taken in eye space and the lights stay put relative to the viewer.
void init_lighting();
