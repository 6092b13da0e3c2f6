// The colour that fixed-function GL lighting gives one corner of a polygon, with the
// viewer's lights and materials restated here: ambient, both lights' diffuse, and specular.
#pragma once

#include "scene_math.h"

struct rgb {
    double r, g, b;  // 0..1
};

// Object 0 is red, 1 blue, 2 green. Position and normal are in eye space; the normal
// is the unit normal of the whole face (one per face, as the viewer sends).
rgb lit_color(int object, vec3 position, vec3 normal);
