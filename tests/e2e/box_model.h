// Writes small test models: solids given as corner loops become model text with the
// winged-edge records the file format wants. Boxes are enough for most cases.
#pragma once

#include <string>
#include <vector>

#include "scene_math.h"

struct solid {
    std::vector<vec3> corners;
    std::vector<std::vector<int>> loops;  // corner indices, counter-clockwise seen from outside
};

// The parallelepiped center +- u +- v +- w; any three independent half-edge vectors.
solid box(vec3 center, vec3 u, vec3 v, vec3 w);

// An axis-aligned box between two opposite corners.
solid box_between(vec3 low, vec3 high);

std::string model_text(const std::vector<solid>& objects);
