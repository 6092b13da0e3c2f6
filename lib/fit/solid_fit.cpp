// The fit's ladder: plane choice, clipping, the balancing offset, and turning a set of
// corners into a solid of flat convex faces that survive rounding to floats.
#include "fit/solid_fit.h"

#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "geometry/coplanar_merge.h"
#include "geometry/hull_points.h"
#include "geometry/polygon_shape.h"
#include "model/face_normal.h"
#include "text/line_format.h"

namespace geometry {

namespace {

using plane = fit_ladder::plane;

struct polytope_face {
    std::vector<vec3> corners;  // counter-clockwise from outside
    plane h;
};
using polytope = std::vector<polytope_face>;

// Distances below this share of the shape's size count as none: far below what floats
// can show, far above the rounding of the arithmetic.
constexpr double same_place = 1e-9;

// The farthest a fitted corner may lie from the origin: the viewer lights a face by a
// cross product of its corners' differences in 32-bit floats, which overflows beyond
// about 1e19.
constexpr double farthest_corner = 1e18;

// Directions across an axis in which a part's widths are compared, to find how round it is.
constexpr int roundness_directions = 8;

// The most the balancing offset moves a plane in, as a share of the shape's width across it.
constexpr double most_inset = 0.1;

// Steps of the search for the balancing offset.
constexpr int offset_steps = 8;

// How far rounding a shape's points to floats may move a face of its hull, as a share of its size.
constexpr double float_rounding = 1e-5;

// Corners closer than this share of the size are one corner when a solid is built.
constexpr double corner_merge = 1e-6;

double height(const plane& h, const vec3& p) { return h.normal.dot(p) - h.offset; }

polytope box_polytope(const vec3& low, const vec3& high) {
    auto at = [&](int x, int y, int z) {
        return vec3{x ? high[0] : low[0], y ? high[1] : low[1], z ? high[2] : low[2]};
    };
    return {
        {{at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0)}, {{0, 0, -1}, -low[2]}},
        {{at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)}, {{0, 0, 1}, high[2]}},
        {{at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1)}, {{0, -1, 0}, -low[1]}},
        {{at(0, 1, 0), at(0, 1, 1), at(1, 1, 1), at(1, 1, 0)}, {{0, 1, 0}, high[1]}},
        {{at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0)}, {{-1, 0, 0}, -low[0]}},
        {{at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1)}, {{1, 0, 0}, high[0]}},
    };
}

// The points of a polygon lying in plane h, in counter-clockwise order seen from the side
// h faces, as their convex hull (Andrew's monotone chain in the plane).
std::vector<vec3> ordered_in_plane(const std::vector<vec3>& points, const vec3& normal, double tolerance) {
    if (points.size() < 3) return {};
    vec3 u = unit(std::abs(normal[0]) < 0.6 ? normal.cross(vec3::UnitX()) : normal.cross(vec3::UnitY()));
    vec3 v = normal.cross(u);
    std::vector<std::pair<std::array<double, 2>, vec3>> flat;
    for (const vec3& p : points) flat.push_back({{u.dot(p), v.dot(p)}, p});
    std::sort(flat.begin(), flat.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto turn = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<std::pair<std::array<double, 2>, vec3>> chain(2 * flat.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        while (k >= 2 && turn(chain[k - 2].first, chain[k - 1].first, flat[i].first) <= tolerance * tolerance) --k;
        chain[k++] = flat[i];
    }
    for (std::size_t i = flat.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(chain[k - 2].first, chain[k - 1].first, flat[i].first) <= tolerance * tolerance) --k;
        chain[k++] = flat[i];
    }
    std::vector<vec3> hull;
    for (std::size_t i = 0; i + 1 < k; ++i) hull.push_back(chain[i].second);
    return hull;
}

// The part of p on the inner side of h, closed by a new face in h.
polytope clip(const polytope& p, const plane& h, double tolerance) {
    bool cuts = false;
    for (const polytope_face& f : p)
        for (const vec3& c : f.corners) cuts = cuts || height(h, c) > tolerance;
    if (!cuts) return p;
    polytope out;
    std::vector<vec3> cut;
    for (const polytope_face& f : p) {
        polytope_face kept{{}, f.h};
        std::size_t n = f.corners.size();
        for (std::size_t k = 0; k < n; ++k) {
            const vec3& a = f.corners[k];
            const vec3& b = f.corners[(k + 1) % n];
            double da = height(h, a), db = height(h, b);
            if (da <= tolerance) kept.corners.push_back(a);
            if (std::abs(da) <= tolerance) cut.push_back(a);
            if ((da < -tolerance && db > tolerance) || (da > tolerance && db < -tolerance)) {
                vec3 x = a + (da / (da - db)) * (b - a);
                kept.corners.push_back(x);
                cut.push_back(x);
            }
        }
        if (kept.corners.size() >= 3) out.push_back(kept);
    }
    std::vector<vec3> cap = ordered_in_plane(cut, h.normal, tolerance);
    if (cap.size() >= 3) out.push_back({cap, h});
    return out;
}

// Distinct corners of a polytope, those within tolerance of each other taken as one.
std::vector<vec3> corners_of(const polytope& p, double tolerance) {
    std::vector<vec3> all;
    for (const polytope_face& f : p) all.insert(all.end(), f.corners.begin(), f.corners.end());
    std::sort(all.begin(), all.end(), lexicographic_less{});
    std::vector<vec3> distinct;
    for (const vec3& c : all) {
        bool seen = false;
        for (auto it = distinct.rbegin(); it != distinct.rend() && !seen && c[0] - (*it)[0] <= tolerance; ++it)
            seen = (c - *it).norm() <= tolerance;
        if (!seen) distinct.push_back(c);
    }
    return distinct;
}

// How far q lies outside the convex polytope: to the nearest face it is outside of.
double distance_outside(const polytope& p, const vec3& q) {
    double nearest = HUGE_VAL;
    bool outside = false;
    for (const polytope_face& f : p) {
        if (height(f.h, q) <= 0) continue;
        outside = true;
        for (std::size_t k = 1; k + 1 < f.corners.size(); ++k)
            nearest = std::min(nearest, distance_to_triangle(q, f.corners[0], f.corners[k], f.corners[k + 1]));
    }
    return outside ? nearest : 0;
}

// Extent of the points along a unit axis.
std::pair<double, double> span_along(const std::vector<vec3>& points, const vec3& axis) {
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const vec3& p : points) {
        low = std::min(low, axis.dot(p));
        high = std::max(high, axis.dot(p));
    }
    return {low, high};
}

double support(const convex_hull& hull, const vec3& normal) {
    double best = -HUGE_VAL;
    for (const vec3& c : hull.corners) best = std::max(best, normal.dot(c));
    return best;
}

// The shape's width across each of the first count planes.
std::vector<double> widths_across(const fit_target& t, const std::vector<plane>& planes, std::size_t count) {
    std::vector<double> widths;
    for (std::size_t i = 0; i < count && i < planes.size(); ++i)
        widths.push_back(support(t.hull, planes[i].normal) + support(t.hull, -planes[i].normal));
    return widths;
}

// The first count planes, each moved in by inset, and the fixed planes where they are,
// cut from a box far round the hull. widths, if given, are widths_across the planes.
polytope polytope_of(const fit_target& t, const std::vector<plane>& planes, std::size_t count, double inset,
                     const std::vector<plane>& fixed, const std::vector<double>& widths = {}) {
    box3 b = box_of(t.hull.corners);
    vec3 margin{4 * t.diagonal, 4 * t.diagonal, 4 * t.diagonal};
    polytope p = box_polytope(b.low - margin, b.high + margin);
    for (const plane& h : fixed) p = clip(p, h, same_place * t.diagonal);
    for (std::size_t i = 0; i < count && i < planes.size(); ++i) {
        plane h = planes[i];
        // No plane moves in by more than a share of the shape's width across it: a thin
        // flange keeps its thickness while its rim comes in to meet the round. Not moved
        // in at all, it needs no width.
        if (inset != 0) {
            double width = i < widths.size() ? widths[i] : support(t.hull, h.normal) + support(t.hull, -h.normal);
            h.offset -= std::min(inset, most_inset * width);
        }
        p = clip(p, h, same_place * t.diagonal);
    }
    return p;
}

struct two_errors {
    double outside, beyond;
};

two_errors errors_of(const fit_target& t, const polytope& p) {
    if (p.size() < 4) return {HUGE_VAL, HUGE_VAL};  // moved in so far that nothing is left
    two_errors e{0, 0};
    for (const vec3& c : corners_of(p, same_place * t.diagonal))
        e.beyond = std::max(e.beyond, distance_outside(t.hull, c));
    for (const vec3& q : t.hull.corners) e.outside = std::max(e.outside, distance_outside(p, q));
    return e;
}

// The viewer takes a face's normal from its first three corners in float arithmetic; a
// face it cannot take one from would be lit wrongly.
bool viewer_normal_ok(const std::vector<vec3>& corners, const loop& l) {
    corner_buffer buffer{};
    for (std::size_t k = 0; k < 3 && k < l.size(); ++k) {
        const vec3& c = corners[static_cast<std::size_t>(l[k])];
        buffer[k] = to_floats(c);
    }
    corner normal{};
    return corner_normal(buffer, static_cast<int>(l.size()), normal);
}

// Of a face that fails, the corner closest to the line through its two neighbours: the
// one whose loss changes the solid least.
vec3 least_needed_corner(const std::vector<vec3>& corners, const loop& l) {
    std::size_t n = l.size(), best = 0;
    double best_distance = HUGE_VAL;
    for (std::size_t k = 0; k < n; ++k) {
        const vec3& a = corners[static_cast<std::size_t>(l[(k + n - 1) % n])];
        const vec3& b = corners[static_cast<std::size_t>(l[k])];
        const vec3& c = corners[static_cast<std::size_t>(l[(k + 1) % n])];
        double base = (c - a).norm();
        double d = base > 0 ? (b - a).cross(c - a).norm() / base : (b - a).norm();
        if (d < best_distance) {
            best_distance = d;
            best = k;
        }
    }
    return corners[static_cast<std::size_t>(l[best])];
}

}  // namespace

// The eigenvectors of the points' scatter about their mean.
std::array<vec3, 3> principal_axes(const std::vector<vec3>& points) {
    vec3 mean = vec3::Zero();
    for (const vec3& p : points) mean = mean + (1.0 / static_cast<double>(points.size())) * p;
    Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
    for (const vec3& p : points) {
        const vec3 d = p - mean;
        scatter += d * d.transpose();
    }
    // The scatter is symmetric and never negative, so its singular vectors are its
    // eigenvectors. Eigen's Jacobi SVD finds them by plane rotations from x, y, z, which
    // keeps the axes a shape with two equal widths gets (a turned part) where they were;
    // its signs and order are its own: each axis is put beside the coordinate axis it lies
    // nearest and turned to point along it, so that a part already aligned keeps x, y, z.
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(scatter, Eigen::ComputeFullU);
    std::array<vec3, 3> axes;
    std::array<Eigen::Index, 3> nearest{};
    for (int k = 0; k < 3; ++k) {
        axes[static_cast<std::size_t>(k)] = svd.matrixU().col(k);
        Eigen::Index at = 0;
        axes[static_cast<std::size_t>(k)].cwiseAbs().maxCoeff(&at);
        nearest[static_cast<std::size_t>(k)] = at;
        if (axes[static_cast<std::size_t>(k)][at] < 0)
            axes[static_cast<std::size_t>(k)] = -axes[static_cast<std::size_t>(k)];
    }
    std::array<std::size_t, 3> order{0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return nearest[a] < nearest[b]; });
    return {axes[order[0]], axes[order[1]], axes[order[2]]};
}

bool drawn_as_meant(const std::vector<vec3>& corners, const loop& l) {
    std::vector<vec3> face;
    for (int i : l) face.push_back(corners[static_cast<std::size_t>(i)]);
    return flat_and_convex(face) && viewer_normal_ok(corners, l);
}

double fit_error(const fitted_solid& s) { return s.diagonal > 0 ? std::max(s.outside, s.beyond) / s.diagonal : 0; }

bool make_fit_target(const std::vector<vec3>& points, fit_target& target, std::string& why) {
    target = fit_target{};
    for (const vec3& p : points)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            why = "a corner is not a finite number";
            return false;
        }
    box3 b = box_of(points);
    target.diagonal = diagonal(b);
    if (!(target.diagonal > 0)) {
        why = "all its corners are at one point";
        return false;
    }
    double reach = 0;
    for (int a = 0; a < 3; ++a) reach = std::max({reach, std::abs(b.low[a]), std::abs(b.high[a])});
    if (reach > farthest_corner) {
        why = text::formatted(
            "its corners reach %.3g from the origin, too far for the viewer's 32-bit float lighting; place it "
            "nearer, or scale it down",
            reach);
        return false;
    }
    // A shape with next to no thickness along an axis (a flat plate, a line) becomes a
    // thin slab or bar, so that the fit can give it faces on both sides.
    std::array<vec3, 3> axes = principal_axes(points);
    std::array<double, 3> extent{};
    double widest = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        auto [low, high] = span_along(points, axes[k]);
        extent[k] = high - low;
        widest = std::max(widest, extent[k]);
    }
    constexpr double thin = 1e-3, thickness = 1e-2;
    std::vector<vec3> solid_points = points;
    for (std::size_t k = 0; k < 3; ++k) {
        if (extent[k] >= thin * widest) continue;
        std::vector<vec3> both;
        for (const vec3& p : solid_points) {
            both.push_back(p + (thickness * widest / 2) * axes[k]);
            both.push_back(p - (thickness * widest / 2) * axes[k]);
        }
        solid_points = both;
        target.thickened = true;
    }
    // Many points come down to those that matter for the hull, within a small tolerance.
    std::vector<std::array<float, 3>> as_floats;
    for (const vec3& p : solid_points) as_floats.push_back(to_floats(p));
    std::vector<vec3> hull_corners;
    for (const auto& p : hull_points(as_floats)) hull_corners.push_back(to_vec3(p));
    if (!hull_of(hull_corners, target.hull, why)) return false;
    target.diagonal = diagonal(box_of(target.hull.corners));
    return true;
}

namespace {

// The coarsest fit, a tetrahedron round the hull: its faces turned to the shape's
// principal axes and tilted by its proportions, so a long thin part gets a long thin
// tetrahedron.
void place_tetrahedron(fit_ladder& ladder, const std::array<vec3, 3>& axes, double tolerance) {
    const convex_hull& hull = ladder.target.hull;
    std::array<double, 3> extent{};
    for (std::size_t k = 0; k < 3; ++k) {
        auto [low, high] = span_along(hull.corners, axes[k]);
        extent[k] = std::max(high - low, tolerance);
    }
    const std::array<vec3, 4> tetrahedron{{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}};
    for (const vec3& t : tetrahedron) {
        vec3 n = unit((t[0] / extent[0]) * axes[0] + (t[1] / extent[1]) * axes[1] + (t[2] / extent[2]) * axes[2]);
        ladder.tetrahedron.push_back({n, support(hull, n)});
    }
}

// A plane of the start, unless a fixed plane or one already there holds it.
void add_start_plane(fit_ladder& ladder, const plane& h, double tolerance) {
    for (const plane& q : ladder.fixed)
        if (q.normal.dot(h.normal) > 1 - 1e-9 && h.offset >= q.offset - float_rounding * ladder.target.diagonal)
            return;  // the fixed plane holds it (the hull's points were rounded to floats)
    for (const plane& q : ladder.planes)
        if (q.normal.dot(h.normal) > 1 - 1e-12 && std::abs(q.offset - h.offset) <= tolerance) return;
    ladder.planes.push_back(h);
}

// The hull's own face that turns most nearly toward d: where the part is flat there, its
// real face.
void add_hull_face_toward(fit_ladder& ladder, const vec3& d, double tolerance) {
    const convex_hull& hull = ladder.target.hull;
    std::size_t best = 0;
    for (std::size_t f = 1; f < hull.triangles.size(); ++f)
        if (hull.normals[f].dot(d) > hull.normals[best].dot(d)) best = f;
    add_start_plane(ladder, {hull.normals[best], hull.offsets[best]}, tolerance);
}

// The ladder proper starts from a box (start_sides up to 4) or a prism of start_sides
// sides, on one of the frames the start may take: the shape's principal axes, the model's
// own axes (a part modelled square to them is usually best boxed on them), and the frame
// of each cut the piece lies beside. The box is the one of least volume; the prism stands
// about the axis across which the part is roundest (its widths across it most nearly
// equal all round), the start that suits a turned part. Each box face is the hull's own
// face that turns most nearly its way, the box faces a part's own flat faces and round
// sides most often need.
void place_start(fit_ladder& ladder, const std::array<vec3, 3>& axes, int start_sides, double tolerance) {
    const convex_hull& hull = ladder.target.hull;
    std::vector<std::array<vec3, 3>> frames{axes, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    for (const plane& f : ladder.fixed) {
        const vec3& n = f.normal;
        vec3 u = unit(std::abs(n[0]) < 0.9 ? n.cross(vec3::UnitX()) : n.cross(vec3::UnitY()));
        frames.push_back({n, u, n.cross(u)});
    }
    auto width = [&](const vec3& d) { return support(hull, d) + support(hull, -d); };
    if (start_sides <= 4) {
        std::size_t best = 0;
        double least = HUGE_VAL;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            double volume = width(frames[k][0]) * width(frames[k][1]) * width(frames[k][2]);
            if (volume < least * (1 - 1e-9)) {
                least = volume;
                best = k;
            }
        }
        for (const vec3& axis : frames[best])
            for (double side : {1.0, -1.0}) add_hull_face_toward(ladder, side * axis, tolerance);
        return;
    }
    double roundest = -1;
    vec3 axis = vec3::Zero(), u = vec3::Zero(), v = vec3::Zero();
    for (const auto& frame : frames)
        for (std::size_t k = 0; k < 3; ++k) {
            const vec3& a = frame[k];
            const vec3& p = frame[(k + 1) % 3];
            const vec3& q = frame[(k + 2) % 3];
            double low = HUGE_VAL, high = 0;
            for (int j = 0; j < roundness_directions; ++j) {
                double angle = pi * j / roundness_directions;
                double w = width(unit(std::cos(angle) * p + std::sin(angle) * q));
                low = std::min(low, w);
                high = std::max(high, w);
            }
            double roundness = high > 0 ? low / high : 0;
            if (roundness > roundest * (1 + 1e-9)) {
                roundest = roundness;
                axis = a;
                u = p;
                v = q;
            }
        }
    add_hull_face_toward(ladder, axis, tolerance);
    add_hull_face_toward(ladder, -axis, tolerance);
    for (int k = 0; k < start_sides; ++k) {
        double angle = 2 * pi * k / start_sides;
        vec3 n = unit(std::cos(angle) * u + std::sin(angle) * v);
        add_start_plane(ladder, {n, support(hull, n)}, tolerance);
    }
}

// If the start's planes leave the solid open on some side (a face of the far box), a
// plane touching the hull closes it.
void close_start(fit_ladder& ladder, double tolerance) {
    const fit_target& target = ladder.target;
    for (bool open = true; open;) {
        open = false;
        for (const polytope_face& f : polytope_of(target, ladder.planes, ladder.planes.size(), 0, ladder.fixed))
            if (f.h.offset > support(target.hull, f.h.normal) + target.diagonal) {
                add_start_plane(ladder, {f.h.normal, support(target.hull, f.h.normal)}, tolerance);
                open = true;
                break;
            }
    }
}

// Each rung's forecast from its solid before the balancing offset: its counts, and how
// far its worst corner lies over a plane of the hull. Each corner's farthest plane is kept
// for the next rung, whose solid keeps most of its corners where they were: only the
// corners a new plane makes are looked at anew.
class rung_forecaster {
public:
    rung_forecaster(fit_ladder& ladder, double tolerance) : ladder_(ladder), tolerance_(tolerance) {}

    // Adds q's forecast to the ladder. Returns the hull triangle whose plane the worst
    // corner lies farthest over, or none (the hull's triangle count) when no corner lies
    // over any.
    std::size_t forecast(const polytope& q) {
        const convex_hull& hull = ladder_.target.hull;
        std::vector<vec3> corners = corners_of(q, tolerance_);  // in order
        now_.clear();
        std::size_t next = 0;
        for (const vec3& c : corners) {
            while (next < known_.size() && lexicographic_less{}(known_[next].corner, c)) ++next;
            if (next < known_.size() && known_[next].corner == c) {
                now_.push_back(known_[next]);
                continue;
            }
            corner_over o{c, -HUGE_VAL, hull.triangles.size()};
            for (std::size_t f = 0; f < hull.triangles.size(); ++f) {
                double over = hull.normals[f].dot(c) - hull.offsets[f];
                if (over > o.over) {
                    o.over = over;
                    o.facet = f;
                }
            }
            now_.push_back(o);
        }
        std::swap(known_, now_);
        // The corner farthest over, the first of equals, as one pass over every corner's
        // every plane would find it.
        double worst = tolerance_;
        std::size_t worst_facet = hull.triangles.size();
        for (const corner_over& o : known_)
            if (o.over > worst) {
                worst = o.over;
                worst_facet = o.facet;
            }
        ladder_.forecasts.push_back({{q.size(), q.size() + corners.size() - 2, corners.size()},
                                     worst_facet < hull.triangles.size() ? worst / ladder_.target.diagonal : 0});
        return worst_facet;
    }

private:
    struct corner_over {
        vec3 corner = vec3::Zero();
        double over;        // how far it lies over the plane it lies farthest over
        std::size_t facet;  // the first such plane
    };
    fit_ladder& ladder_;
    double tolerance_;
    std::vector<corner_over> known_, now_;
};

}  // namespace

fit_ladder make_ladder(const fit_target& target, std::size_t max_planes, int start_sides,
                       const std::vector<fit_ladder::plane>& fixed) {
    fit_ladder ladder;
    ladder.target = target;
    ladder.fixed = fixed;
    const convex_hull& hull = target.hull;
    double tolerance = same_place * target.diagonal;

    std::array<vec3, 3> axes = principal_axes(hull.corners);
    place_tetrahedron(ladder, axes, tolerance);
    place_start(ladder, axes, start_sides, tolerance);
    close_start(ladder, tolerance);
    ladder.first_planes = ladder.planes.size();

    // Then one plane a rung: the hull's plane that the worst corner lies farthest over.
    rung_forecaster forecaster(ladder, tolerance);
    forecaster.forecast(polytope_of(target, ladder.tetrahedron, ladder.tetrahedron.size(), 0, ladder.fixed));
    polytope p = polytope_of(target, ladder.planes, ladder.planes.size(), 0, ladder.fixed);
    while (true) {
        std::size_t worst_facet = forecaster.forecast(p);
        if (worst_facet == hull.triangles.size() || ladder.planes.size() >= max_planes) break;  // the hull, or enough
        plane h{hull.normals[worst_facet], hull.offsets[worst_facet]};
        ladder.planes.push_back(h);
        p = clip(p, h, tolerance);
    }
    return ladder;
}

const fitted_solid* rung(fit_ladder& ladder, std::size_t r) {
    auto found = ladder.rungs.find(r);
    if (found != ladder.rungs.end()) return &found->second;
    const std::vector<plane>& planes = r == 0 ? ladder.tetrahedron : ladder.planes;
    std::size_t count = r == 0 ? ladder.tetrahedron.size() : r + ladder.first_planes - 1;

    // The offset that balances the errors: moving every plane in by d brings corners
    // toward the hull and lets the shape poke out; the best d makes the two equal.
    const fit_target& t = ladder.target;
    const std::vector<double> widths = widths_across(t, planes, count);
    polytope at_best = polytope_of(t, planes, count, 0, ladder.fixed);
    two_errors at_zero = errors_of(t, at_best);
    double low = 0, high = at_zero.beyond, best = std::max(at_zero.outside, at_zero.beyond);
    for (int step = 0; step < offset_steps && high > low; ++step) {
        double inset = (low + high) / 2;
        polytope moved_in = polytope_of(t, planes, count, inset, ladder.fixed, widths);
        two_errors e = errors_of(t, moved_in);
        if (std::max(e.outside, e.beyond) < best) {
            best = std::max(e.outside, e.beyond);
            at_best = std::move(moved_in);
        }
        (e.outside < e.beyond ? low : high) = inset;
    }

    fitted_solid s;
    std::vector<vec3> corners = corners_of(at_best, same_place * t.diagonal);
    if (!convex_solid(corners, s, ladder.why)) {
        ladder.failed = true;
        return nullptr;
    }
    measure(t, s);
    return &ladder.rungs.emplace(r, s).first->second;
}

void measure(const fit_target& target, fitted_solid& s) {
    s.diagonal = target.diagonal;
    s.beyond = 0;
    for (const vec3& c : s.corners) s.beyond = std::max(s.beyond, distance_outside(target.hull, c));
    s.outside = 0;
    convex_hull own;
    std::string why;
    if (s.exact || !hull_of(s.corners, own, why)) return;
    for (const vec3& q : target.hull.corners) s.outside = std::max(s.outside, distance_outside(own, q));
}

bool convex_solid(const std::vector<vec3>& corners, fitted_solid& s, std::string& why) {
    std::vector<vec3> points;
    for (const vec3& c : corners) points.push_back(rounded_to_floats(c));
    std::sort(points.begin(), points.end(), lexicographic_less{});
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Corners nearly at one place would make an edge too short to draw: keep one of them.
    double size = diagonal(box_of(points));
    std::vector<vec3> apart;
    for (const vec3& p : points) {
        bool near = false;
        for (const vec3& q : apart) near = near || (p - q).norm() <= corner_merge * size;
        if (!near) apart.push_back(p);
    }
    points = apart;

    while (true) {
        convex_hull hull;
        if (points.size() < 4 || !hull_of(points, hull, why)) {
            why = "it is too thin or too small for 32-bit floats to give it a solid's faces";
            return false;
        }
        std::vector<vec3> c = hull.corners;
        std::vector<loop> loops;
        for (const auto& t : hull.triangles) loops.push_back({t[0], t[1], t[2]});
        merge_coplanar(c, loops);
        start_at_a_turn(c, loops);
        drop_unused_corners(c, loops);
        const loop* failing = nullptr;
        for (const loop& l : loops)
            if (!drawn_as_meant(c, l)) {
                failing = &l;
                break;
            }
        double size_now = diagonal(box_of(c));
        if (failing == nullptr && !(signed_volume(c, loops) > flat_volume_share * size_now * size_now * size_now)) {
            why = "it is too thin or too small for 32-bit floats to give it a solid's faces";
            return false;
        }
        if (failing == nullptr) {
            s.corners = c;
            s.loops = loops;
            static_cast<table_counts&>(s) = counts_of(c.size(), loops);
            return true;
        }
        vec3 drop = least_needed_corner(c, *failing);
        points.erase(std::remove(points.begin(), points.end(), drop), points.end());
    }
}

}  // namespace geometry
