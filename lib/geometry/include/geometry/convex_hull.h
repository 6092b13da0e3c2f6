// Convex hulls through qhull, the library every geometry tool trusts for them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/vec3.h"

namespace geometry {

struct convex_hull {
    std::vector<vec3> corners;                  // the hull's vertices
    std::vector<int> source;                    // per corner: its index among the points given
    std::vector<std::array<int, 3>> triangles;  // over corners, counter-clockwise from outside
    std::vector<vec3> normals;                  // per triangle: unit, outward
    std::vector<double> offsets;                // per triangle: normal.dot(x) = offset on its plane
};

// The hull of points (any number, duplicates allowed). False, with qhull's reason on one
// line, when the points span no volume (all in one plane, on a line, or one point) or
// qhull cannot build it.
bool hull_of(const std::vector<vec3>& points, convex_hull& hull, std::string& why);

// How far p lies outside the hull: 0 inside, else its distance to the nearest point of
// the hull's surface.
double distance_outside(const convex_hull& hull, const vec3& p);

// Distance from p to the triangle a, b, c, and its square.
double distance_to_triangle(const vec3& p, const vec3& a, const vec3& b, const vec3& c);
double squared_distance_to_triangle(const vec3& p, const vec3& a, const vec3& b, const vec3& c);

}  // namespace geometry
