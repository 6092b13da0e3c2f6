// Turns a surface of triangles into few convex faces: neighbours that lie in one plane
// are joined while the result stays flat and convex, and a corner that ends up inside a
// flat patch (the centre of a fanned cap) is removed. A box of 12 triangles becomes 6
// quadrilaterals; a hexagonal prism with fanned caps, 8 faces. Greedy, so "few", not
// always the fewest.
#pragma once

#include <vector>

#include "geometry/surface.h"

namespace geometry {

// Loops are joined in place; corners stay where they are (a removed corner is simply
// used by no loop any more, see drop_unused_corners). Every loop written is flat and
// convex by flat_and_convex.
void merge_coplanar(const std::vector<vec3>& corners, std::vector<loop>& loops);

// Starts each loop at the corner whose next two make the widest turn with it, so that a
// normal from a face's first three corners is the face's own.
void start_at_a_turn(const std::vector<vec3>& corners, std::vector<loop>& loops);

// Keeps only corners some loop uses, numbered in the order loops first use them.
void drop_unused_corners(std::vector<vec3>& corners, std::vector<loop>& loops);

}  // namespace geometry
