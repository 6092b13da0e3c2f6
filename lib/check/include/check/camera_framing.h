// Will the model show well in the viewer's fixed camera? At the rest pose, it may be too
// small to see, enclose the eye, or lie partly or wholly outside the view; for each, the
// scale (about the origin, where the camera looks) that would frame it.
#pragma once

#include <string>
#include <vector>

#include "geometry/surface.h"

namespace check {

using geometry::loop;
using geometry::vec3;

struct framing {
    bool too_small = false;       // under about 5 units across
    bool encloses_eye = false;    // some object holds the camera's eye point
    int corners_out_of_view = 0;  // corners outside the window or nearer than the near plane
    int corners = 0;
    double scale = 1;  // the scale about the origin that frames the model
};

// Objects as their corners and faces, counter-clockwise from outside, as drawn at rest.
framing frame_model(const std::vector<std::vector<vec3>>& corners, const std::vector<std::vector<loop>>& loops);

constexpr double least_size = 5;  // units across, below which a model is hard to see

// Where p shows in the viewer's window, as shares of the way from the centre to the
// right and to the top edge (beyond 1 or -1: outside); false if it is nearer than the
// near plane or beyond the far one.
bool view_position(const vec3& p, double& right, double& up);

}  // namespace check
