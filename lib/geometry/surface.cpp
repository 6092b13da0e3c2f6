// Surface measures.
#include "geometry/surface.h"

#include <algorithm>
#include <map>
#include <utility>

namespace geometry {

double fan_volume(const std::vector<vec3>& polygon) {
    double volume = 0;
    // Each term is the signed volume of the tetrahedron from the origin to corner 0, k and k+1;
    // fewer than three corners give 0.
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k) volume += polygon[0].dot(polygon[k].cross(polygon[k + 1])) / 6;
    return volume;
}

double signed_volume(const std::vector<vec3>& corners, const std::vector<loop>& loops) {
    double volume = 0;
    for (const loop& l : loops) {
        std::vector<vec3> polygon;
        for (int i : l) polygon.push_back(corners[static_cast<std::size_t>(i)]);
        volume += fan_volume(polygon);
    }
    return volume;
}

edge_use edge_use_of(const std::vector<loop>& loops) {
    std::map<std::pair<int, int>, int> walks;
    for (const loop& l : loops)
        for (std::size_t k = 0; k < l.size(); ++k) ++walks[{l[k], l[(k + 1) % l.size()]}];
    edge_use u{0, 0, {-1, -1}, {-1, -1}};
    for (const auto& [e, count] : walks) {
        // The post-increment records only the first edge counted. Map order makes that edge the
        // smallest (a, b) pair.
        if (count > 1 && u.walked_twice++ == 0) u.first_twice = {e.first, e.second};
        if (walks.find({e.second, e.first}) == walks.end() && u.border++ == 0) u.first_border = {e.first, e.second};
    }
    return u;
}

box3 box_of(const std::vector<vec3>& corners) {
    // Starting inverted, a box of no corners keeps low > high.
    box3 b{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
    for (const vec3& c : corners)
        for (int a = 0; a < 3; ++a) {
            b.low[a] = std::min(b.low[a], c[a]);
            b.high[a] = std::max(b.high[a], c[a]);
        }
    return b;
}

// An empty box gives 0 rather than an infinite length.
double diagonal(const box3& b) { return b.low[0] <= b.high[0] ? (b.high - b.low).norm() : 0; }

}  // namespace geometry
