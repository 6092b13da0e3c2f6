// What shows of several convex solids drawn as one object: each face of each solid, less
// what lies inside another. An object may be a union of overlapping convex pieces; the
// viewer's depth test hides the rest, and this is the surface a person sees, the one the
// fit is measured by.
#pragma once

#include <vector>

#include "geometry/surface.h"

namespace geometry {

// A convex solid's faces: flat convex loops, counter-clockwise from outside.
struct convex_shell {
    const std::vector<vec3>* corners;
    const std::vector<loop>* loops;
};

// A flat convex piece of the surface that shows.
struct visible_patch {
    std::vector<vec3> corners;   // counter-clockwise seen along normal
    vec3 normal = vec3::Zero();  // unit, outward
    double area;
};

// The visible surface of the union. A face lying on another solid's face, with that
// solid beyond it, is inside the union and does not show; of two faces lying on each
// other and facing the same way, the first solid's shows.
std::vector<visible_patch> visible_surface(const std::vector<convex_shell>& shells);

// Distance from p to a flat convex polygon given counter-clockwise about normal.
double distance_to_patch(const vec3& p, const visible_patch& patch);

}  // namespace geometry
