// Small test models: boxes as solids of corner loops, turned into model text by the
// project's own solid writer. Boxes are enough for most cases.
#pragma once

#include <string>
#include <vector>

#include "modelfile/solid_writer.h"
#include "scene_math.h"

using modelfile::solid;

// The parallelepiped center +- u +- v +- w; any three independent half-edge vectors.
solid box(vec3 center, vec3 u, vec3 v, vec3 w);

// An axis-aligned box between two opposite corners.
solid box_between(vec3 low, vec3 high);

std::string model_text(const std::vector<solid>& objects);
