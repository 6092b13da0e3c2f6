// The fixed lights and the depth test, set once after the GL context exists.
#pragma once

// Needs a current GL context whose modelview matrix is still the identity, so that the
// light positions are taken in eye space and the lights stay put relative to the viewer.
void init_lighting();
