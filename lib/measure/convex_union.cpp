// The visible surface of a union of convex solids, by clipping: each face is split by the
// planes of every other solid into pieces wholly inside or wholly outside it, and the
// pieces inside are dropped.
#include "measure/convex_union.h"

#include <algorithm>
#include <cmath>

#include "geometry/convex_hull.h"
#include "geometry/polygon_shape.h"

namespace geometry {

namespace {

struct face_plane {
    vec3 normal = vec3::Zero();
    double offset;
};

double height(const face_plane& h, const vec3& p) { return h.normal.dot(p) - h.offset; }

std::vector<face_plane> planes_of(const convex_shell& s) {
    std::vector<face_plane> planes;
    for (const loop& l : *s.loops) {
        std::vector<vec3> face;
        for (int i : l) face.push_back((*s.corners)[static_cast<std::size_t>(i)]);
        vec3 n = newell_normal(face);
        double offset = 0;
        for (const vec3& c : face) offset += n.dot(c);
        planes.push_back({n, offset / static_cast<double>(face.size())});
    }
    return planes;
}

double polygon_area(const std::vector<vec3>& p) {
    vec3 sum = vec3::Zero();
    for (std::size_t k = 1; k + 1 < p.size(); ++k) sum = sum + (p[k] - p[0]).cross(p[k + 1] - p[0]);
    return 0.5 * sum.norm();
}

// Splits a convex polygon by h into the part above it (out) and the rest (in). Corners
// within tolerance of the plane count as on it; a polygon lying in the plane is in.
void split(const std::vector<vec3>& p, const face_plane& h, double tolerance, std::vector<vec3>& out,
           std::vector<vec3>& in) {
    out.clear();
    in.clear();
    std::vector<double> d(p.size());
    bool any_out = false, any_in = false;
    for (std::size_t k = 0; k < p.size(); ++k) {
        d[k] = height(h, p[k]);
        any_out = any_out || d[k] > tolerance;
        any_in = any_in || d[k] < -tolerance;
    }
    if (!any_out) {
        in = p;
        return;
    }
    if (!any_in) {
        out = p;
        return;
    }
    for (std::size_t k = 0; k < p.size(); ++k) {
        const vec3& a = p[k];
        const vec3& b = p[(k + 1) % p.size()];
        double da = d[k], db = d[(k + 1) % p.size()];
        if (da >= -tolerance) out.push_back(a);
        if (da <= tolerance) in.push_back(a);
        if ((da > tolerance && db < -tolerance) || (da < -tolerance && db > tolerance)) {
            vec3 x = a + (da / (da - db)) * (b - a);
            out.push_back(x);
            in.push_back(x);
        }
    }
}

}  // namespace

std::vector<visible_patch> visible_surface(const std::vector<convex_shell>& shells) {
    std::vector<vec3> all;
    for (const convex_shell& s : shells) all.insert(all.end(), s.corners->begin(), s.corners->end());
    double size = diagonal(box_of(all));
    // Corners are floats: planes that meet within their rounding are one plane. A piece
    // is inside another solid when a point just off it, on its outer side, is.
    const double on_plane = 1e-6 * size, just_off = 1e-5 * size;
    std::vector<std::vector<face_plane>> planes;
    for (const convex_shell& s : shells) planes.push_back(planes_of(s));

    std::vector<visible_patch> patches;
    std::vector<vec3> out, in;
    for (std::size_t a = 0; a < shells.size(); ++a) {
        const convex_shell& s = shells[a];
        for (std::size_t f = 0; f < s.loops->size(); ++f) {
            std::vector<std::vector<vec3>> pieces(1);
            for (int i : (*s.loops)[f]) pieces.front().push_back((*s.corners)[static_cast<std::size_t>(i)]);
            const vec3& normal = planes[a][f].normal;
            for (std::size_t b = 0; b < shells.size() && !pieces.empty(); ++b) {
                if (b == a) continue;
                std::vector<std::vector<vec3>> kept;
                for (std::vector<vec3>& piece : pieces) {
                    std::vector<vec3> rest = piece;
                    for (const face_plane& h : planes[b]) {
                        split(rest, h, on_plane, out, in);
                        if (out.size() >= 3) kept.push_back(out);
                        rest = in;
                        if (rest.size() < 3) break;
                    }
                    if (rest.size() < 3) continue;
                    vec3 centre = vec3::Zero();
                    for (const vec3& c : rest) centre = centre + (1.0 / static_cast<double>(rest.size())) * c;
                    // What is left lies within b's planes. It hides if just off it, outward,
                    // is inside b; lying on a face of b that faces the same way, only the
                    // first solid's shows.
                    vec3 probe = centre + just_off * normal;
                    bool inside = true;
                    for (const face_plane& h : planes[b]) inside = inside && height(h, probe) <= on_plane;
                    if (!inside && b > a) kept.push_back(rest);
                }
                pieces = kept;
            }
            for (std::vector<vec3>& piece : pieces) {
                double area = polygon_area(piece);
                if (area > 0) patches.push_back({piece, normal, area});
            }
        }
    }
    return patches;
}

double distance_to_patch(const vec3& p, const visible_patch& patch) {
    const std::vector<vec3>& c = patch.corners;
    // Inside every edge's inner half-plane: the distance to the plane; else to the nearest edge.
    bool inside = true;
    for (std::size_t k = 0; k < c.size() && inside; ++k) {
        const vec3& a = c[k];
        const vec3& b = c[(k + 1) % c.size()];
        inside = (b - a).cross(p - a).dot(patch.normal) >= 0;
    }
    if (inside) return std::abs(patch.normal.dot(p - c[0]));
    double nearest = HUGE_VAL;
    for (std::size_t k = 0; k < c.size(); ++k) {
        const vec3& a = c[k];
        const vec3& b = c[(k + 1) % c.size()];
        vec3 ab = b - a;
        double t = ab.dot(ab) > 0 ? std::clamp((p - a).dot(ab) / ab.dot(ab), 0.0, 1.0) : 0;
        nearest = std::min(nearest, (p - (a + t * ab)).squaredNorm());
    }
    return std::sqrt(nearest);
}

}  // namespace geometry
