// Welding, closure, orientation and merging of a triangle mesh.
#include "geometry/exact_solid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/coplanar_merge.h"

namespace geometry {

// Sorts a copy of the corners lexicographically, with each corner's index beside it, and gives
// each run of exactly equal corners one index into `distinct`, in sorted order. For example,
// corners {B, A, B} with A < B give distinct {A, B} and indices {1, 0, 1}.
std::vector<int> weld_corners(const std::vector<vec3>& corners, std::vector<vec3>& distinct) {
    // Each corner sorted with its index beside it, so that the sort reads no other memory.
    std::vector<std::pair<vec3, int>> order(corners.size());
    for (std::size_t k = 0; k < corners.size(); ++k) order[k] = {corners[k], static_cast<int>(k)};
    std::sort(order.begin(), order.end(), [](const std::pair<vec3, int>& a, const std::pair<vec3, int>& b) {
        return lexicographic_less{}(a.first, b.first);
    });
    std::vector<int> index_of(corners.size());
    distinct.clear();
    for (std::size_t k = 0; k < order.size(); ++k) {
        const vec3& c = order[k].first;
        // At k == 0 `distinct` is empty, so the guard keeps back() from being read until something
        // has been pushed.
        if (k == 0 || c != distinct.back()) distinct.push_back(c);
        index_of[static_cast<std::size_t>(order[k].second)] = static_cast<int>(distinct.size()) - 1;
    }
    return index_of;
}

bool may_merge_within(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                      std::size_t most) {
    std::vector<vec3> welded;
    std::vector<int> index_of = weld_corners(corners, welded);
    // A zero vector marks a corner with no normal yet. A unit normal is never zero, so the two
    // cannot be confused.
    std::vector<vec3> first_normal(welded.size(), vec3::Zero());
    std::vector<bool> creased(welded.size(), false);
    std::size_t kept = 0;
    for (const std::array<int, 3>& t : triangles) {
        std::array<std::size_t, 3> c{};
        for (std::size_t k = 0; k < 3; ++k) c[k] = static_cast<std::size_t>(index_of[static_cast<std::size_t>(t[k])]);
        vec3 n = (welded[c[1]] - welded[c[0]]).cross(welded[c[2]] - welded[c[0]]);
        double size = n.norm();
        // Skips triangles with zero or NaN area, which have no direction to compare.
        if (!(size > 0)) continue;
        n = (1 / size) * n;
        for (std::size_t v : c) {
            if (first_normal[v] == vec3::Zero()) {
                first_normal[v] = n;
            } else if (!creased[v] && first_normal[v].dot(n) < 0.5) {
                creased[v] = true;
                if (++kept > most) return false;
            }
        }
    }
    return true;
}

exact_outcome make_exact_solid(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                               exact_solid& out) {
    // Resetting `out` first means an early return leaves only what was filled so far. On
    // not_closed this includes `use`.
    out = exact_solid{};
    std::vector<int> index_of = weld_corners(corners, out.corners);
    for (const std::array<int, 3>& t : triangles) {
        loop l{index_of[static_cast<std::size_t>(t[0])], index_of[static_cast<std::size_t>(t[1])],
               index_of[static_cast<std::size_t>(t[2])]};
        // Drops triangles that welding collapsed onto two or fewer corners.
        if (l[0] != l[1] && l[1] != l[2] && l[2] != l[0]) out.loops.push_back(l);
    }
    if (out.loops.empty()) return exact_outcome::no_triangles;
    out.use = edge_use_of(out.loops);
    if (!closed_one_way(out.use)) return exact_outcome::not_closed;
    out.volume = signed_volume(out.corners, out.loops);
    double size = diagonal(box_of(out.corners));
    // Written as !(x > limit) so that a NaN volume is rejected too. The limit grows with the cube
    // of the box diagonal: a diagonal of 10 gives flat_volume_share * 1000.
    if (!(std::abs(out.volume) > flat_volume_share * size * size * size)) return exact_outcome::no_volume;
    if (out.volume < 0) {  // inside out: walk every face the other way, to face outward
        for (loop& l : out.loops) std::reverse(l.begin(), l.end());
        out.turned_outward = true;
    }
    // Merging can leave corners that no loop uses, so drop_unused_corners runs last.
    merge_coplanar(out.corners, out.loops);
    start_at_a_turn(out.corners, out.loops);
    drop_unused_corners(out.corners, out.loops);
    return exact_outcome::made;
}

}  // namespace geometry
