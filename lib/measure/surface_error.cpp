// Spreading points over surfaces and measuring each surface's points against the other.
#include "measure/surface_error.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/side_by_side.h"

namespace geometry {

namespace {

// The plastic number's sequence (R2): consecutive points of it fill a square evenly.
constexpr double plastic = 1.32471795724474602596;
constexpr double r2_step_u = 1 / plastic, r2_step_v = 1 / (plastic * plastic);

// The share of points that lie no farther than the reported percentile.
constexpr double percentile = 0.95;

// How many of the farthest points each way are climbed to their local top.
constexpr std::size_t climbed = 12;

double fraction(double x) { return x - std::floor(x); }

double triangle_area(const vec3& a, const vec3& b, const vec3& c) { return 0.5 * (b - a).cross(c - a).norm(); }

double percentile_of(std::vector<double> d) {
    if (d.empty()) return 0;
    auto k = static_cast<std::size_t>(std::ceil(percentile * static_cast<double>(d.size()))) - 1;
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
    return d[k];
}

// From p on triangle a b c, steps toward the corners, halving, while they lead farther.
double climb(const std::function<double(const vec3&)>& distance, const vec3& a, const vec3& b, const vec3& c, vec3 p,
             double at_p) {
    for (double step = 0.5; step > 0.01; step /= 2)
        for (int tries = 0; tries < 4; ++tries) {
            bool moved = false;
            for (const vec3* corner : {&a, &b, &c}) {
                vec3 q = p + step * (*corner - p);
                double d = distance(q);
                if (d > at_p) {
                    at_p = d;
                    p = q;
                    moved = true;
                }
            }
            if (!moved) break;
        }
    return at_p;
}

// The largest of the distances, after climbing from the farthest few points.
double climbed_max(const std::vector<double>& d, const std::vector<surface_point>& points,
                   const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                   const std::function<double(const vec3&)>& distance) {
    std::vector<std::size_t> order(d.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::size_t top = std::min(climbed, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(top), order.end(),
                      [&](std::size_t x, std::size_t y) { return d[x] > d[y]; });
    double best = order.empty() ? 0 : d[order.front()];
    for (std::size_t k = 0; k < top; ++k) {
        const surface_point& s = points[order[k]];
        const auto& t = triangles[s.triangle];
        best = std::max(
            best, climb(distance, corners[static_cast<std::size_t>(t[0])], corners[static_cast<std::size_t>(t[1])],
                        corners[static_cast<std::size_t>(t[2])], s.at, d[order[k]]));
    }
    return best;
}

// Directions a point is looked at from, spread evenly over the sphere (a Fibonacci
// lattice), none along an axis: enough that a point on the outside of a part, or in an
// open pocket, sees out along one of them.
constexpr int view_direction_count = 32;

std::vector<vec3> view_directions() {
    std::vector<vec3> d;
    const double golden_angle = pi * (3 - std::sqrt(5.0));
    for (int j = 0; j < view_direction_count; ++j) {
        int k = (j * 13) % view_direction_count;  // in an order that turns far between neighbours
        double z = 1 - (2 * k + 1.0) / view_direction_count, r = std::sqrt(1 - z * z), a = golden_angle * k + 0.1;
        d.push_back(unit(vec3{r * std::cos(a), r * std::sin(a), z}));
    }
    return d;
}

struct patch_bound {
    vec3 centre = vec3::Zero();
    double radius;
};

}  // namespace

std::vector<surface_point> spread_points(const std::vector<vec3>& corners,
                                         const std::vector<std::array<int, 3>>& triangles, std::size_t count) {
    std::vector<surface_point> points;
    double total = 0;
    std::vector<double> area(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const auto& tri = triangles[t];
        area[t] = triangle_area(corners[static_cast<std::size_t>(tri[0])], corners[static_cast<std::size_t>(tri[1])],
                                corners[static_cast<std::size_t>(tri[2])]);
        if (!std::isfinite(area[t])) area[t] = 0;
        total += area[t];
    }
    if (!(total > 0) || count == 0) return points;
    points.reserve(count);
    // Point j lies where the running sum of areas passes (j + 1/2) of the total's count-th
    // parts: each triangle gets its share, give or take one.
    double step = total / static_cast<double>(count), passed = 0;
    std::size_t t = 0;
    for (std::size_t j = 0; j < count; ++j) {
        double target = (static_cast<double>(j) + 0.5) * step;
        while (t + 1 < triangles.size() && passed + area[t] < target) passed += area[t++];
        double u = fraction(0.5 + static_cast<double>(j) * r2_step_u),
               v = fraction(0.5 + static_cast<double>(j) * r2_step_v);
        if (u + v > 1) {
            u = 1 - u;
            v = 1 - v;
        }
        const auto& tri = triangles[t];
        const vec3& a = corners[static_cast<std::size_t>(tri[0])];
        const vec3& b = corners[static_cast<std::size_t>(tri[1])];
        const vec3& c = corners[static_cast<std::size_t>(tri[2])];
        points.push_back({a + u * (b - a) + v * (c - a), static_cast<std::uint32_t>(t), u, v});
    }
    return points;
}

part_surface make_part_surface(std::vector<vec3> corners, std::vector<std::array<int, 3>> triangles) {
    part_surface s;
    s.tree = triangle_tree(corners, triangles);
    s.diagonal = diagonal(box_of(corners));
    std::vector<surface_point> spread = spread_points(corners, triangles, report_points);
    std::vector<char> holds_seen(triangles.size(), 0), holds_hidden(triangles.size(), 0);
    const std::vector<vec3> directions = view_directions();
    const double skip = 1e-7 * s.diagonal;
    // Points side by side mostly see out the same way: the way the last point seen saw
    // out is looked along first. Which way is tried first changes only how soon a point
    // is found seen, not whether, so the two halves of the points are looked at side by
    // side, each half from the first way.
    std::vector<char> seen(spread.size(), 0);
    side_by_side(2, [&](std::size_t half) {
        std::size_t last_out = 0;
        for (std::size_t j = spread.size() * half / 2; j < spread.size() * (half + 1) / 2; ++j) {
            const vec3& at = spread[j].at;
            bool out = !s.tree.blocked(at, directions[last_out], skip);
            for (std::size_t k = 0; k < directions.size() && !out; ++k)
                if (k != last_out && !s.tree.blocked(at, directions[k], skip)) {
                    out = true;
                    last_out = k;
                }
            seen[j] = out ? 1 : 0;
        }
    });
    for (std::size_t j = 0; j < spread.size(); ++j) {
        const surface_point& p = spread[j];
        if (seen[j] == 0) {
            holds_hidden[p.triangle] = 1;
            continue;
        }
        s.points.push_back(p);
        holds_seen[p.triangle] = 1;
    }
    for (std::size_t k = 0; k < s.points.size(); k += search_stride) s.search.push_back(s.points[k]);
    // The tree of the triangles seen is the whole tree's, less the others.
    std::vector<char> seen_triangles(triangles.size(), 0);
    std::size_t seen_count = 0;
    for (std::size_t t = 0; t < triangles.size(); ++t)
        if (holds_seen[t] != 0 || holds_hidden[t] == 0) {
            seen_triangles[t] = 1;
            ++seen_count;
        }
    s.seen = seen_count == triangles.size() ? s.tree : triangle_tree(s.tree, seen_triangles);
    s.seen_share = spread.empty() ? 0 : static_cast<double>(s.points.size()) / static_cast<double>(spread.size());
    s.corners = std::move(corners);
    s.triangles = std::move(triangles);
    return s;
}

surface_error measure_surface(const part_surface& part, const std::vector<convex_shell>& model, bool report) {
    surface_error e;
    std::vector<visible_patch> patches = visible_surface(model);
    std::vector<patch_bound> bounds;
    for (const visible_patch& p : patches) {
        vec3 centre = vec3::Zero();
        for (const vec3& c : p.corners) centre = centre + (1.0 / static_cast<double>(p.corners.size())) * c;
        double radius = 0;
        for (const vec3& c : p.corners) radius = std::max(radius, (c - centre).norm());
        bounds.push_back({centre, radius});
    }
    // The patch whose sphere comes nearest is measured first: its distance rules out most
    // of the others by their spheres alone.
    std::vector<double> near(patches.size());
    auto to_model = [&](const vec3& q) {
        double best = HUGE_VAL;
        std::size_t first = 0;
        for (std::size_t k = 0; k < patches.size(); ++k) {
            near[k] = (q - bounds[k].centre).norm() - bounds[k].radius;
            if (near[k] < near[first]) first = k;
        }
        if (!patches.empty() && near[first] < best) best = distance_to_patch(q, patches[first]);
        for (std::size_t k = 0; k < patches.size(); ++k)
            if (k != first && near[k] < best) best = std::min(best, distance_to_patch(q, patches[k]));
        return best;
    };
    auto to_part = [&](const vec3& q) { return part.seen.distance(q); };

    const std::vector<surface_point>& part_points = report ? part.points : part.search;
    std::vector<double> d;
    for (const surface_point& p : part_points) d.push_back(to_model(p.at));
    e.part_p95 = percentile_of(d);
    e.part_max = report ? climbed_max(d, part_points, part.corners, part.triangles, to_model)
                        : (d.empty() ? 0 : *std::max_element(d.begin(), d.end()));

    // What the model shows, as the fans of its patches.
    std::vector<vec3> corners;
    std::vector<std::array<int, 3>> triangles;
    for (const visible_patch& p : patches) {
        int first = static_cast<int>(corners.size());
        corners.insert(corners.end(), p.corners.begin(), p.corners.end());
        for (int k = 1; k + 1 < static_cast<int>(p.corners.size()); ++k)
            triangles.push_back({first, first + k, first + k + 1});
    }
    std::vector<surface_point> model_spread =
        spread_points(corners, triangles, report ? report_points : search_model_points);
    d.clear();
    for (const surface_point& p : model_spread) d.push_back(to_part(p.at));
    e.model_p95 = percentile_of(d);
    e.model_max = report ? climbed_max(d, model_spread, corners, triangles, to_part)
                         : (d.empty() ? 0 : *std::max_element(d.begin(), d.end()));
    return e;
}

}  // namespace geometry
