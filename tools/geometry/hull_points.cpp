// Hull points through qhull.
#include "geometry/hull_points.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/convex_hull.h"

std::vector<std::array<float, 3>> hull_points(const std::vector<std::array<float, 3>>& points) {
    std::vector<std::array<float, 3>> distinct = points;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<std::array<float, 3>> kept;
    std::vector<vec3> finite;
    for (const auto& p : distinct) {
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
            finite.push_back(to_vec3(p));
        else
            kept.push_back(p);
    }
    convex_hull hull;
    std::string why;
    if (!hull_of(finite, hull, why)) return distinct;
    for (const vec3& c : hull.corners)
        kept.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
    return kept;
}
