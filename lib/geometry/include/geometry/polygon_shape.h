// One test of a face's shape for every tool: Newell's normal, how far the corners stray
// from one plane, and whether the boundary ever turns back. check warns by it, import
// and the fit only write faces that pass it, and the tests hold them to it.
#pragma once

#include <vector>

#include "geometry/vec3.h"

namespace geometry {

// How far a corner may lie off its face's plane, and how far a turn may go the wrong
// way, as a share of the face's size: about what rounding to floats and a mesh tool's
// own output leave on a face that is meant to be flat.
constexpr double shape_tolerance = 1e-3;

// Newell's normal of a closed polygon, unit length; zero if the polygon has no area.
vec3 newell_normal(const std::vector<vec3>& corners);

struct polygon_shape {
    vec3 normal = vec3::Zero();  // Newell's, unit (zero: no area)
    double size;                 // largest distance of a corner from the centre of the corners
    double off_plane;            // largest distance of a corner from the plane through the centre
    int turns_back_at;           // first corner where the boundary turns the wrong way, or -1
};

// The shape of a polygon; a turn counts as wrong only beyond tolerance (a share of size).
polygon_shape shape_of(const std::vector<vec3>& corners, double tolerance = shape_tolerance);

// Flat and convex within tolerance, and with some area.
bool flat_and_convex(const std::vector<vec3>& corners, double tolerance = shape_tolerance);

}  // namespace geometry
