// A surface given as corner loops over shared corners: the toolkit's form of a mesh on
// its way into a model file, and of a model's objects read back. Here are its volume and
// the walk round its edges that says whether, and where, it fails to close up.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "geometry/vec3.h"

namespace geometry {

using loop = std::vector<int>;  // corner indices, counter-clockwise seen from outside

// Signed volume enclosed, by the divergence theorem over a fan of each loop: positive
// when the loops run counter-clockwise seen from outside.
double signed_volume(const std::vector<vec3>& corners, const std::vector<loop>& loops);

// The enclosed volume below which a closed surface counts as flat, as a share of the
// cube on its box's diagonal.
constexpr double flat_volume_share = 1e-9;

// One polygon's share of that volume: the tetrahedra from the origin to a fan of it.
double fan_volume(const std::vector<vec3>& polygon);

// How the loops use their edges. A closed surface turned one way walks every edge once
// in each direction; the first edge that breaks that rule is kept, to say where.
struct edge_use {
    std::size_t walked_twice;         // directed edges walked by more than one loop
    std::size_t border;               // directed edges whose reverse no loop walks
    std::array<int, 2> first_twice;   // the corners of one edge walked twice (a -> b), if any
    std::array<int, 2> first_border;  // the corners of one border edge (a -> b), if any
};

edge_use edge_use_of(const std::vector<loop>& loops);
inline bool closed_one_way(const edge_use& u) { return u.walked_twice == 0 && u.border == 0; }

// Box of the corners; low > high on every axis when there are none.
struct box3 {
    vec3 low = vec3::Zero(), high = vec3::Zero();
};
box3 box_of(const std::vector<vec3>& corners);
double diagonal(const box3& b);

}  // namespace geometry
