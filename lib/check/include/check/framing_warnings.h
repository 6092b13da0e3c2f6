// The warnings an import gives about how the viewer's fixed camera will show its model:
// too small to see, enclosing the eye, out of view. A model placed by --scale and
// --translate is told the placement that would frame it; a robot's placement is its
// joints', so it is told instead which of the viewer's poses take the arm out of view.
#pragma once

#include <string>
#include <vector>

#include "geometry/surface.h"

namespace check {

using geometry::loop;
using geometry::vec3;

// How the model was placed, for the advice: applies when the user's --scale and
// --translate placed it (one source), robot when a URDF's joints did.
struct framing_hint {
    bool applies = false;
    double scale = 1;
    vec3 translate = vec3::Zero();
    bool robot = false;
};

// Objects as their corners and faces, counter-clockwise from outside, as drawn at rest
// (for a robot: the base, link 1 and link 2 first). One warning a line, without newlines.
std::vector<std::string> framing_warnings(const std::vector<std::vector<vec3>>& corners,
                                          const std::vector<std::vector<loop>>& loops, const framing_hint& hint);

}  // namespace check
