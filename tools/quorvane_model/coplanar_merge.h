// Turns a closed triangle mesh into the fewest convex faces that the viewer draws: each
// pair of adjacent triangles or polygons in one plane is merged while the result stays
// convex, so a box exported as 12 triangles comes back as 6 quadrilaterals.
#pragma once

#include <array>
#include <vector>

using loop = std::vector<int>;  // corner indices, counter-clockwise from outside

// corners are shared by index; loops are merged in place. A merged face may bend or turn
// back by no more than a small share of its own size (rounding in the mesh file).
void merge_coplanar(const std::vector<std::array<float, 3>>& corners, std::vector<loop>& loops);

// Starts each loop at a corner whose next two are not on one line with it, so that the
// viewer's normal from the first three corners is the face's own.
void start_at_a_turn(const std::vector<std::array<float, 3>>& corners, std::vector<loop>& loops);
