// Random points, random rays, grids of cells, and distances worked out here from scratch.
#include "surface_check.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <unordered_map>

#include "model/face_walk.h"
#include "model/robot_store.h"
#include "walked_faces.h"

namespace {

using p3 = std::array<double, 3>;

p3 sub(const p3& a, const p3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
p3 add(const p3& a, const p3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
p3 mul(double s, const p3& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot3(const p3& a, const p3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
p3 cross3(const p3& a, const p3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const p3& a) { return std::sqrt(dot3(a, a)); }

// Distance from p to the segment a b.
double to_segment(const p3& p, const p3& a, const p3& b) {
    p3 ab = sub(b, a);
    // t is p's projection onto the line as a fraction of ab, clamped to the segment; a zero-length
    // segment falls back to the distance to a.
    double len2 = dot3(ab, ab), t = len2 > 0 ? std::clamp(dot3(sub(p, a), ab) / len2, 0.0, 1.0) : 0;
    return norm(sub(p, add(a, mul(t, ab))));
}

// Distance from p to a flat convex polygon (a triangle, or a model face): to its plane
// where p stands over it, else to its nearest side.
double to_polygon(const p3& p, const std::vector<p3>& poly) {
    p3 n{0, 0, 0};
    // Summing the cross products of consecutive corners gives twice the polygon's vector area, a
    // normal that follows the corners' winding; legs of 1 along x and y give (0, 0, 1).
    for (std::size_t k = 0; k < poly.size(); ++k) n = add(n, cross3(poly[k], poly[(k + 1) % poly.size()]));
    double len = norm(n);
    // A degenerate polygon, with a zero normal, skips the plane test and is measured to its sides.
    bool over = len > 0;
    if (over) {
        n = mul(1 / len, n);
        // p stands over the polygon when it is on the inner side of every edge, judged against
        // this same normal, so either winding works.
        for (std::size_t k = 0; k < poly.size() && over; ++k)
            over = dot3(cross3(sub(poly[(k + 1) % poly.size()], poly[k]), sub(p, poly[k])), n) >= 0;
    }
    if (over) return std::abs(dot3(sub(p, poly[0]), n));
    double best = HUGE_VAL;
    for (std::size_t k = 0; k < poly.size(); ++k)
        best = std::min(best, to_segment(p, poly[k], poly[(k + 1) % poly.size()]));
    return best;
}

// A uniform grid of cells over a box, each cell listing the items that reach into it.
struct cell_grid {
    p3 low{}, size{};
    std::array<int, 3> n{1, 1, 1};
    std::vector<std::vector<int>> items;

    cell_grid(const p3& lo, const p3& hi, std::size_t count) {
        low = lo;
        // Aims for about two items per cell: 2000 items give a side of cbrt(1000) = 10, so 10 x 10
        // x 10 cells, with 1 to 96 cells per axis.
        double side = std::cbrt(static_cast<double>(std::max<std::size_t>(count, 1)) / 2);
        for (std::size_t a = 0; a < 3; ++a) {
            n[a] = std::clamp(static_cast<int>(side), 1, 96);
            // The floor on cell size keeps a box with no extent on an axis from dividing by zero
            // in axis_cell.
            size[a] = std::max((hi[a] - lo[a]) / n[a], 1e-9);
        }
        items.resize(static_cast<std::size_t>(n[0] * n[1] * n[2]));
    }
    int axis_cell(double x, std::size_t a) const {
        // Clamped, so points outside the box count as being in the nearest edge cell.
        return std::clamp(static_cast<int>(std::floor((x - low[a]) / size[a])), 0, n[a] - 1);
    }
    std::size_t index(int x, int y, int z) const { return static_cast<std::size_t>((z * n[1] + y) * n[0] + x); }
    void insert(int item, const p3& lo, const p3& hi) {
        // An item goes into every cell its bounding box overlaps, so one triangle may be listed in
        // several cells.
        for (int z = axis_cell(lo[2], 2); z <= axis_cell(hi[2], 2); ++z)
            for (int y = axis_cell(lo[1], 1); y <= axis_cell(hi[1], 1); ++y)
                for (int x = axis_cell(lo[0], 0); x <= axis_cell(hi[0], 0); ++x) items[index(x, y, z)].push_back(item);
    }
    // Distance from p to the cell's box; zero when p is inside it.
    double box_distance(const p3& p, int x, int y, int z) const {
        std::array<int, 3> c{x, y, z};
        double sum = 0;
        for (std::size_t a = 0; a < 3; ++a) {
            double lo = low[a] + c[a] * size[a], hi = lo + size[a];
            double d = std::max({lo - p[a], 0.0, p[a] - hi});
            sum += d * d;
        }
        return std::sqrt(sum);
    }
    // The least of distance(item) over the items, looking at rings of cells outward from
    // p's cell until no unseen cell can hold anything nearer.
    template <typename Distance>
    double nearest(const p3& p, Distance distance) const {
        int cx = axis_cell(p[0], 0), cy = axis_cell(p[1], 1), cz = axis_cell(p[2], 2);
        double best = HUGE_VAL;
        int most = std::max({n[0], n[1], n[2]});
        // Ring r is the cells at Chebyshev distance exactly r from p's cell; the rings may run
        // past the grid's far side.
        for (int r = 0; r <= most; ++r) {
            double ring_nearest = HUGE_VAL;
            for (int z = cz - r; z <= cz + r; ++z)
                for (int y = cy - r; y <= cy + r; ++y)
                    for (int x = cx - r; x <= cx + r; ++x) {
                        if (std::max({std::abs(x - cx), std::abs(y - cy), std::abs(z - cz)}) != r) continue;
                        if (x < 0 || y < 0 || z < 0 || x >= n[0] || y >= n[1] || z >= n[2]) continue;
                        double near = box_distance(p, x, y, z);
                        ring_nearest = std::min(ring_nearest, near);
                        // A cell no nearer than the best so far cannot improve it, so its items
                        // are skipped.
                        if (near >= best) continue;
                        for (int item : items[index(x, y, z)]) best = std::min(best, distance(item));
                    }
            // Stops once a whole ring lies no nearer than best; over an empty grid, best stays
            // HUGE_VAL.
            if (ring_nearest >= best && r > 0) break;
        }
        return best;
    }
};

struct part_mesh {
    std::vector<std::array<p3, 3>> triangles;
    p3 low{}, high{};
};

// Whether the ray from o along d meets the triangle beyond skip.
bool ray_hits(const p3& o, const p3& d, const std::array<p3, 3>& t, double skip) {
    // n is the triangle's unnormalised normal, and s solves for where o + s d meets its plane; a
    // ray parallel to the plane misses.
    p3 n = cross3(sub(t[1], t[0]), sub(t[2], t[0]));
    double along = dot3(n, d);
    if (along == 0) return false;
    double s = dot3(n, sub(t[0], o)) / along;
    // The test is negated so that a NaN s also misses; skip stops a ray from hitting the surface
    // it starts on.
    if (!(s > skip)) return false;
    p3 x = add(o, mul(s, d));
    // The meeting point must be on the inner side of all three edges, measured against n, so
    // either winding of the triangle counts.
    for (std::size_t k = 0; k < 3; ++k)
        if (dot3(cross3(sub(t[(k + 1) % 3], t[k]), sub(x, t[k])), n) < 0) return false;
    return true;
}

// Whether a ray from o along d gets out without meeting a triangle: cells stepped through
// one by one (Amanatides and Woo), each cell's triangles tried.
bool escapes(const cell_grid& g, const part_mesh& m, const p3& o, const p3& d, double skip, std::vector<int>& stamp,
             int mark) {
    // Cell stepping: per axis, t_max is the ray parameter at the next cell wall, and t_delta is
    // how far the parameter runs to cross one cell.
    std::array<int, 3> c{g.axis_cell(o[0], 0), g.axis_cell(o[1], 1), g.axis_cell(o[2], 2)}, step{};
    p3 t_max{}, t_delta{};
    for (std::size_t a = 0; a < 3; ++a) {
        // An axis where d is zero gets t_max HUGE_VAL and is never stepped, so its step sign does
        // not matter.
        step[a] = d[a] > 0 ? 1 : -1;
        double edge = g.low[a] + (c[a] + (d[a] > 0 ? 1 : 0)) * g.size[a];
        t_max[a] = d[a] != 0 ? (edge - o[a]) / d[a] : HUGE_VAL;
        t_delta[a] = d[a] != 0 ? g.size[a] / std::abs(d[a]) : HUGE_VAL;
    }
    while (true) {
        // Any hit, even beyond this cell, means the ray does not escape, since ray_hits tests the
        // whole ray.
        for (int t : g.items[g.index(c[0], c[1], c[2])]) {
            // stamp records which ray last tried each triangle, so a triangle listed in many cells
            // is tested once per ray; mark must differ for every ray.
            if (stamp[static_cast<std::size_t>(t)] == mark) continue;
            stamp[static_cast<std::size_t>(t)] = mark;
            if (ray_hits(o, d, m.triangles[static_cast<std::size_t>(t)], skip)) return false;
        }
        // Steps across whichever wall comes first; leaving the grid means no listed triangle is
        // left on the ray.
        std::size_t a = t_max[0] < t_max[1] ? (t_max[0] < t_max[2] ? 0 : 2) : (t_max[1] < t_max[2] ? 1 : 2);
        c[a] += step[a];
        if (c[a] < 0 || c[a] >= g.n[a]) return true;
        t_max[a] += t_delta[a];
    }
}

// A point drawn evenly over a triangle.
p3 draw_on(const std::array<p3, 3>& t, std::mt19937& random) {
    std::uniform_real_distribution<double> u(0, 1);
    // Taking the square root of one uniform draw spreads points evenly over the area instead of
    // bunching them at t[0].
    double r1 = std::sqrt(u(random)), r2 = u(random);
    return add(add(mul(1 - r1, t[0]), mul(r1 * (1 - r2), t[1])), mul(r1 * r2, t[2]));
}

double area_of(const std::array<p3, 3>& t) { return 0.5 * norm(cross3(sub(t[1], t[0]), sub(t[2], t[0]))); }

double p95_of(std::vector<double> d) {
    if (d.empty()) return 0;
    std::sort(d.begin(), d.end());
    // The ceil(0.95 n)-th smallest value: for 20 distances, ceil(19) = 19 gives index 18; a single
    // distance returns itself.
    return d[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(d.size()))) - 1];
}

// The samples drawn over the part and over the model, and the directions tried for each part
// point.
constexpr int part_points = 12000, model_points = 60000, rays = 64;

}  // namespace

// Measures how closely the part's triangles match the model's object: the share of part surface
// points that can see out, and the 95th-percentile distance each way between the visible part
// surface and the model's shown surface. The same seed repeats the same draws.
surface_check check_object(const std::vector<std::array<double, 3>>& corners,
                           const std::vector<std::array<int, 3>>& triangles, int object, unsigned seed) {
    surface_check result;
    std::mt19937 random(seed);
    part_mesh m;
    m.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    m.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const auto& t : triangles) {
        std::array<p3, 3> tri{corners[static_cast<std::size_t>(t[0])], corners[static_cast<std::size_t>(t[1])],
                              corners[static_cast<std::size_t>(t[2])]};
        // Triangles of zero area, and those whose area comes out NaN, are dropped before any grid
        // or sampling.
        if (!(area_of(tri) > 0)) continue;
        m.triangles.push_back(tri);
        for (const p3& c : tri)
            for (std::size_t a = 0; a < 3; ++a) {
                m.low[a] = std::min(m.low[a], c[a]);
                m.high[a] = std::max(m.high[a], c[a]);
            }
    }
    // The diagonal of the part's bounding box scales every tolerance below.
    result.diagonal = norm(sub(m.high, m.low));
    const double diag = result.diagonal;
    cell_grid tri_grid(m.low, m.high, m.triangles.size());
    for (std::size_t k = 0; k < m.triangles.size(); ++k) {
        p3 lo = m.triangles[k][0], hi = lo;
        for (const p3& c : m.triangles[k])
            for (std::size_t a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
        tri_grid.insert(static_cast<int>(k), lo, hi);
    }

    // The part's points, by area; those that see out, and which triangles hold any.
    std::vector<double> cumulative;
    double total = 0;
    // A running total of areas, so a uniform draw over [0, total) located by lower_bound picks
    // each triangle in proportion to its area.
    for (const auto& t : m.triangles) cumulative.push_back(total += area_of(t));
    std::uniform_real_distribution<double> along(0, total);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<int> stamp(m.triangles.size(), -1);
    std::vector<int> seen_points(m.triangles.size(), 0), drawn(m.triangles.size(), 0);
    std::vector<p3> seen;
    int mark = 0;
    for (int k = 0; k < part_points; ++k) {
        auto t = static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), along(random)) -
                                          cumulative.begin());
        // Keeps the index in range should rounding put the draw past the last running total.
        t = std::min(t, m.triangles.size() - 1);
        p3 p = draw_on(m.triangles[t], random);
        ++drawn[t];
        bool out = false;
        for (int r = 0; r < rays && !out; ++r) {
            // Three independent normal draws, once normalised, point evenly over all directions.
            p3 d{gauss(random), gauss(random), gauss(random)};
            d = mul(1 / norm(d), d);
            // Each ray gets a fresh mark, so escapes retests triangles already tried by an earlier
            // ray from this point.
            out = escapes(tri_grid, m, p, d, 1e-7 * diag, stamp, mark++);
        }
        // A point from which none of the 64 rays escapes is left out of the distances as enclosed
        // by the part itself.
        if (!out) continue;
        seen.push_back(p);
        ++seen_points[t];
    }
    result.seen_share = static_cast<double>(seen.size()) / part_points;

    // The model: its faces, its shells (faces that share edges), each shell's planes.
    std::vector<std::vector<p3>> faces_of_model;
    std::vector<int> parent;
    std::unordered_map<const edge*, int> face_of_edge;
    std::vector<std::vector<const edge*>> face_edges;
    // Each walked face keeps its corners and the edge pointers it was walked along, and starts as
    // its own shell.
    for (const walked_face& w : walked_faces(object)) {
        faces_of_model.emplace_back();
        for (const geometry::vec3& c : w.corners) faces_of_model.back().push_back({c.x(), c.y(), c.z()});
        face_edges.push_back(w.edges);
        parent.push_back(static_cast<int>(parent.size()));
    }
    auto root = [&](int x) {
        while (parent[static_cast<std::size_t>(x)] != x) x = parent[static_cast<std::size_t>(x)];
        return x;
    };
    for (std::size_t f = 0; f < face_edges.size(); ++f)
        for (const edge* e : face_edges[f]) {
            auto [it, fresh] = face_of_edge.emplace(e, static_cast<int>(f));
            // A second face on an already seen edge merges its shell into that of the edge's first
            // face; root follows parents, without compressing them, to the shell's representative.
            if (!fresh) parent[static_cast<std::size_t>(root(static_cast<int>(f)))] = root(it->second);
        }
    struct plane {
        p3 n;
        double d;
    };
    std::unordered_map<int, std::vector<plane>> shells;
    std::unordered_map<int, std::size_t> first_face;  // per shell, its first face in the list
    // Walking faces from last to first leaves each shell's lowest face index.
    for (std::size_t f = faces_of_model.size(); f-- > 0;) first_face[root(static_cast<int>(f))] = f;
    std::vector<p3> normal_of(faces_of_model.size());
    for (std::size_t f = 0; f < faces_of_model.size(); ++f) {
        const auto& poly = faces_of_model[f];
        p3 n{0, 0, 0};
        for (std::size_t k = 0; k < poly.size(); ++k) n = add(n, cross3(poly[k], poly[(k + 1) % poly.size()]));
        n = mul(1 / norm(n), n);
        normal_of[f] = n;
        // Each face adds the plane n · x = d through its first corner to its shell.
        shells[root(static_cast<int>(f))].push_back({n, dot3(n, poly[0])});
    }
    auto inside = [&](const p3& p, int shell) {
        for (const plane& h : shells[shell])
            if (dot3(h.n, p) - h.d > 1e-7 * diag) return false;
        return true;
    };

    // Points over the model's faces; those on a face's outer side inside another shell are hidden.
    std::vector<double> face_area;
    double model_total = 0;
    for (const auto& poly : faces_of_model) {
        double a = 0;
        // A fan from the first corner sums the face's area.
        for (std::size_t k = 1; k + 1 < poly.size(); ++k) a += area_of({poly[0], poly[k], poly[k + 1]});
        face_area.push_back(a);
        model_total += a;
    }
    std::vector<p3> shown;
    for (std::size_t f = 0; f < faces_of_model.size(); ++f) {
        const auto& poly = faces_of_model[f];
        // Points per face in proportion to its area, about 60000 in all; a face worth less than
        // half a point gets none.
        int count = static_cast<int>(std::round(model_points * face_area[f] / model_total));
        for (int k = 0; k < count; ++k) {
            // A fan triangle by area, then a point on it.
            double pick = std::uniform_real_distribution<double>(0, face_area[f])(random), run = 0;
            std::size_t j = 1;
            for (; j + 2 < poly.size(); ++j) {
                run += area_of({poly[0], poly[j], poly[j + 1]});
                if (run >= pick) break;
            }
            p3 p = draw_on({poly[0], poly[j], poly[j + 1]}, random);
            // Hidden inside another shell, or lying on a face of an earlier shell that
            // faces the same way (that one shows).
            p3 probe = add(p, mul(1e-5 * diag, normal_of[f]));
            int own = root(static_cast<int>(f));
            bool hidden = false;
            // A point is dropped when its probe is inside another shell, or when the point itself
            // is inside a shell whose first face comes earlier; where two shells' faces coincide,
            // only the earlier shell keeps its points.
            for (const auto& [shell, planes] : shells)
                hidden = hidden || (shell != own && (inside(probe, shell) ||
                                                     (first_face[shell] < first_face[own] && inside(p, shell))));
            if (!hidden) shown.push_back(p);
        }
    }
    // The grid box grows to take in every shown point, so points outside the part's box still land
    // in their own cells.
    p3 lo = m.low, hi = m.high;
    for (const p3& p : shown)
        for (std::size_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    // About sixteen shown points per cell: 60000 points give 7500 and a side of cbrt(3750), about
    // 15 cells per axis.
    cell_grid shown_grid(lo, hi, shown.size() / 8);
    for (std::size_t k = 0; k < shown.size(); ++k) shown_grid.insert(static_cast<int>(k), shown[k], shown[k]);

    // The part's points to the model: outside every shell, to the nearest face exactly;
    // inside one, to the nearest point the model shows.
    std::vector<double> d;
    // For a seen point inside a shell, the distance goes to the nearest shown sample, so it
    // includes the sampling spacing. Outside every shell, it is the exact distance to the nearest
    // face, found by trying every face.
    for (const p3& p : seen) {
        bool in_some = false;
        for (const auto& [shell, planes] : shells) in_some = in_some || inside(p, shell);
        if (in_some) {
            d.push_back(shown_grid.nearest(p, [&](int k) { return norm(sub(p, shown[static_cast<std::size_t>(k)])); }));
        } else {
            double best = HUGE_VAL;
            for (const auto& poly : faces_of_model) best = std::min(best, to_polygon(p, poly));
            d.push_back(best);
        }
    }
    // How far the part's visible surface strays from the model.
    result.part_p95 = p95_of(d);

    // The model's points to the part's triangles that were seen (or never drawn on).
    cell_grid seen_grid(m.low, m.high, m.triangles.size());
    for (std::size_t k = 0; k < m.triangles.size(); ++k) {
        if (drawn[k] > 0 && seen_points[k] == 0) continue;
        p3 tlo = m.triangles[k][0], thi = tlo;
        for (const p3& c : m.triangles[k])
            for (std::size_t a = 0; a < 3; ++a) {
                tlo[a] = std::min(tlo[a], c[a]);
                thi[a] = std::max(thi[a], c[a]);
            }
        seen_grid.insert(static_cast<int>(k), tlo, thi);
    }
    d.clear();
    for (const p3& p : shown)
        d.push_back(seen_grid.nearest(p, [&](int k) {
            const auto& t = m.triangles[static_cast<std::size_t>(k)];
            return to_polygon(p, {t[0], t[1], t[2]});
        }));
    result.model_p95 = p95_of(d);
    return result;
}
