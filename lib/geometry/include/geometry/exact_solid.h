// A triangle mesh as the solid it describes, exactly: corners at one place welded into
// one, the surface checked to close up and turn one way, turned outward if it faced in,
// and its flat patches merged into convex faces.
#pragma once

#include <array>
#include <vector>

#include "geometry/surface.h"

namespace geometry {

struct exact_solid {
    std::vector<vec3> corners;  // welded; only those the loops use
    std::vector<loop> loops;    // flat, convex, counter-clockwise from outside
    edge_use use;               // how the welded triangles used their edges
    double volume = 0;          // as the triangles were turned, before any turning
    bool turned_outward = false;
};

// One index per distinct place: corners at the same place become one (distinct, in
// order), so that the triangles that touch there share it.
std::vector<int> weld_corners(const std::vector<vec3>& corners, std::vector<vec3>& distinct);

// False if the mesh surely keeps more than `most` corners however its flat patches are
// merged: corners where two of the triangles round them face more than 60 degrees apart,
// past what faces that join may differ by. A fit asks first, to spare a large curved part
// the work of an exact solid that could never fit the tables.
bool may_merge_within(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                      std::size_t most);

enum class exact_outcome {
    made,          // out holds the solid
    no_triangles,  // no triangle with three distinct corners
    not_closed,    // open, or not turned one way: see out.use
    no_volume,     // closed, but encloses (next to) nothing
};

exact_outcome make_exact_solid(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                               exact_solid& out);

}  // namespace geometry
