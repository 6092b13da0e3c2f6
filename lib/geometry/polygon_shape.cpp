// Face shape measures.
#include "geometry/polygon_shape.h"

#include <algorithm>

#include "model/face_normal.h"

namespace geometry {

vec3 newell_normal(const std::vector<vec3>& corners) { return unit(to_vec3(newell_sum(corners, corners.size()))); }

// The result starts with zero size and offset and a turn index of -1 (no corner turns back); with
// no corners it returns so, its normal whatever newell_normal gives.
polygon_shape shape_of(const std::vector<vec3>& corners, double tolerance) {
    polygon_shape s{newell_normal(corners), 0, 0, -1};
    std::size_t n = corners.size();
    if (n == 0) return s;
    vec3 centre = vec3::Zero();
    for (const vec3& c : corners) centre = centre + (1.0 / static_cast<double>(n)) * c;
    for (const vec3& c : corners) {
        vec3 r = c - centre;
        s.size = std::max(s.size, r.norm());
        s.off_plane = std::max(s.off_plane, std::abs(r.dot(s.normal)));
    }
    // Each corner b is checked with its neighbours a and c. The cross product of two edges grows
    // with the square of length, so the threshold scales with size squared: size 1 and tolerance
    // 0.01 make a back-turn anything below -0.01. The first such corner is kept.
    for (std::size_t k = 0; k < n; ++k) {
        const vec3& a = corners[k];
        const vec3& b = corners[(k + 1) % n];
        const vec3& c = corners[(k + 2) % n];
        if ((b - a).cross(c - b).dot(s.normal) < -tolerance * s.size * s.size) {
            s.turns_back_at = static_cast<int>((k + 1) % n);
            break;
        }
    }
    return s;
}

bool flat_and_convex(const std::vector<vec3>& corners, double tolerance) {
    polygon_shape s = shape_of(corners, tolerance);
    // A zero normal (a polygon without a Newell direction) or a zero size fails, as well as any
    // bend or back-turn.
    return s.size > 0 && s.normal.norm() > 0 && s.off_plane <= tolerance * s.size && s.turns_back_at < 0;
}

}  // namespace geometry
