// Greedy corner dropping on a convex hull.
#include "hull_floor.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace geometry;

namespace {

bool within(const fitted_solid& s, const table_budget& b) { return s.within(b); }

// How far each hull corner stands off the plane through its neighbours: the plane with
// the mean normal of the triangles round it, through their corners' centre.
std::vector<double> standoffs(const convex_hull& hull) {
    std::size_t n = hull.corners.size();
    std::vector<vec3> normal_sum(n, vec3::Zero()), centre_sum(n, vec3::Zero());
    std::vector<int> count(n, 0);
    for (std::size_t f = 0; f < hull.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            auto v = static_cast<std::size_t>(hull.triangles[f][static_cast<std::size_t>(k)]);
            normal_sum[v] = normal_sum[v] + hull.normals[f];
            for (int j = 1; j < 3; ++j)
                centre_sum[v] =
                    centre_sum[v] +
                    hull.corners[static_cast<std::size_t>(hull.triangles[f][static_cast<std::size_t>((k + j) % 3)])];
            count[v] += 2;
        }
    std::vector<double> d(n, HUGE_VAL);
    for (std::size_t v = 0; v < n; ++v)
        if (count[v] > 0) d[v] = std::abs(unit(normal_sum[v]).dot(hull.corners[v] - (1.0 / count[v]) * centre_sum[v]));
    return d;
}

}  // namespace

fitted_solid floor_fit(const fit_target& target, const table_budget& budget) {
    std::vector<vec3> corners = target.hull.corners;
    fitted_solid s;
    std::string why;
    while (corners.size() > 4) {
        if (convex_solid(corners, s, why) && within(s, budget)) break;
        convex_hull hull;
        if (!hull_of(corners, hull, why)) break;
        std::vector<double> d = standoffs(hull);
        std::vector<std::size_t> order(hull.corners.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
        // Far over the budget, many go at once; near it, one at a time.
        std::size_t drop = std::max<std::size_t>(1, (hull.corners.size() - budget.vertices / 2) / 8);
        std::vector<vec3> kept;
        for (std::size_t k = drop; k < order.size(); ++k) kept.push_back(hull.corners[order[k]]);
        corners = kept;
    }
    convex_solid(corners, s, why);
    measure(target, s);
    return s;
}
