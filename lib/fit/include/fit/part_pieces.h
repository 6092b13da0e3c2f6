// Where a part may be cut into convex pieces. A pedestal with a turret, a flange under a
// motor, an L-bracket: one convex solid round such a part is a wedge far from its surface,
// while a few pieces, each the hull of its share of the surface, follow it. Pieces come
// from the part's own groups (the links of a URDF object, the parts of a file) and from
// cuts by planes, chosen greedily, each the split that brings the union of the pieces'
// hulls closest to the part's surface.
#pragma once

#include <cstddef>
#include <vector>

#include "measure/surface_error.h"

namespace geometry {

// How far a piece reaches past its cuts, as a share of the part's diagonal: enough that
// pieces side by side overlap after rounding, too little to show.
constexpr double cut_overlap = 0.005;

// A cut keeps the side where normal.dot(x) <= offset.
struct piece_cut {
    vec3 normal = vec3::Zero();  // unit
    double offset;
};

// A piece: the part's surface in some of its groups, within some cuts.
struct part_piece {
    std::vector<int> groups;      // which groups' triangles, in order
    std::vector<piece_cut> cuts;  // the cell it lies in
};

// The part's groups: per triangle, which group it belongs to (0 ... count - 1).
struct part_groups {
    std::vector<int> of_triangle;
    int count = 1;
};

part_groups groups_from_ends(const std::vector<std::size_t>& ends, std::size_t triangles);

// Ways to cut the part: the first is the whole part, one piece; each next one splits one
// piece of the one before, up to most pieces or until no split brings the hulls nearer.
std::vector<std::vector<part_piece>> cut_into_pieces(const part_surface& part, const part_groups& groups,
                                                     std::size_t most);

// The points whose hull is the piece: the corners of its triangles within its cuts, and
// where its triangles cross them, each cut moved out by overlap so that pieces side by
// side overlap rather than leave a seam.
std::vector<vec3> piece_points(const part_surface& part, const part_groups& groups, const part_piece& piece,
                               double overlap);

}  // namespace geometry
