// Support points through a grid of cells, refined against qhull's hull of those found.
#include "geometry/hull_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>

#include "geometry/convex_hull.h"

namespace {

using point = std::array<float, 3>;

// Below this many points qhull takes them all at once, exactly.
constexpr std::size_t exact_below = 20000;

// Two levels of cells: the fine cells hold a few dozen points of a surface, so that a
// support query opens few points; the coarse ones let it pass over most fine cells at once.
constexpr std::uint32_t coarse_side = 16;  // coarse cells along each axis
constexpr std::uint32_t fine_per_coarse = 4;  // fine cells along each axis of a coarse one
constexpr std::uint32_t fine_side = coarse_side * fine_per_coarse;
constexpr int first_directions = 256;      // support points looked for at first
constexpr int most_rounds = 12;            // of refinement against the hull so far
constexpr std::size_t most_points = 8000;  // kept, at most

struct cell {
    std::array<float, 3> low, high;
    std::uint32_t begin, end;  // coarse: its fine cells; fine: its points in the grouped array
};

struct cell_grid {
    std::vector<point> grouped;  // the points, fine cell by fine cell, coarse cell by coarse cell
    std::vector<cell> fine;      // the fine cells that hold any point, coarse cell by coarse cell
    std::vector<cell> coarse;    // the coarse cells that hold any
};

// Runs work(part) for parts 0 and 1 at once, on two threads: the machines this runs on
// have at least two cores, and a million corners take long enough to share.
template <typename Work>
void on_two_threads(Work work) {
    std::thread other([&] { work(1); });
    work(0);
    other.join();
}

cell_grid grid_of(const std::vector<point>& points, const point& low, const point& high) {
    std::array<float, 3> per{};
    for (std::size_t a = 0; a < 3; ++a) per[a] = high[a] > low[a] ? static_cast<float>(fine_side) / (high[a] - low[a]) : 0;
    // A point's fine cell, numbered coarse cell first, so each coarse cell's fine cells
    // are neighbours in the order.
    auto cell_of = [&](const point& p) {
        std::uint32_t coarse = 0, fine = 0;
        for (std::size_t a = 0; a < 3; ++a) {
            auto i = static_cast<std::uint32_t>(std::clamp(static_cast<int>((p[a] - low[a]) * per[a]), 0,
                                                           static_cast<int>(fine_side) - 1));
            coarse = coarse * coarse_side + i / fine_per_coarse;
            fine = fine * fine_per_coarse + i % fine_per_coarse;
        }
        return coarse * fine_per_coarse * fine_per_coarse * fine_per_coarse + fine;
    };
    // A counting sort by cell, each half of the points counted and placed by a thread of
    // its own: the first half's points of a cell go before the second half's.
    std::size_t cells = std::size_t{fine_side} * fine_side * fine_side, half = points.size() / 2;
    std::array<std::vector<std::uint32_t>, 2> count{std::vector<std::uint32_t>(cells, 0), std::vector<std::uint32_t>(cells, 0)};
    std::vector<std::uint32_t> id(points.size());
    on_two_threads([&](int part) {
        std::size_t from = part == 0 ? 0 : half, to = part == 0 ? half : points.size();
        std::vector<std::uint32_t>& own = count[static_cast<std::size_t>(part)];
        for (std::size_t i = from; i < to; ++i) ++own[id[i] = cell_of(points[i])];
    });
    std::vector<std::uint32_t> start(cells + 1, 0);
    for (std::size_t c = 0; c < cells; ++c) {
        std::uint32_t first_half = count[0][c], second_half = count[1][c];
        count[0][c] = start[c];               // where the first half's points of c go
        count[1][c] = start[c] + first_half;  // and the second half's
        start[c + 1] = start[c] + first_half + second_half;
    }
    cell_grid g;
    g.grouped.resize(points.size());
    on_two_threads([&](int part) {
        std::size_t from = part == 0 ? 0 : half, to = part == 0 ? half : points.size();
        std::vector<std::uint32_t>& next = count[static_cast<std::size_t>(part)];
        for (std::size_t i = from; i < to; ++i) g.grouped[next[id[i]]++] = points[i];
    });
    constexpr std::uint32_t fine_in_coarse = fine_per_coarse * fine_per_coarse * fine_per_coarse;
    std::size_t current_coarse = cells;
    for (std::size_t c = 0; c < cells; ++c) {
        if (start[c] == start[c + 1]) continue;
        cell k{g.grouped[start[c]], g.grouped[start[c]], start[c], start[c + 1]};
        for (std::uint32_t i = k.begin; i < k.end; ++i)
            for (std::size_t a = 0; a < 3; ++a) {
                k.low[a] = std::min(k.low[a], g.grouped[i][a]);
                k.high[a] = std::max(k.high[a], g.grouped[i][a]);
            }
        auto fine_index = static_cast<std::uint32_t>(g.fine.size());
        if (c / fine_in_coarse != current_coarse) {
            current_coarse = c / fine_in_coarse;
            g.coarse.push_back({k.low, k.high, fine_index, fine_index});
        }
        cell& parent = g.coarse.back();
        for (std::size_t a = 0; a < 3; ++a) {
            parent.low[a] = std::min(parent.low[a], k.low[a]);
            parent.high[a] = std::max(parent.high[a], k.high[a]);
        }
        parent.end = fine_index + 1;
        g.fine.push_back(k);
    }
    return g;
}

double reach_of(const cell& k, const vec3& u) {
    double b = 0;
    for (std::size_t a = 0; a < 3; ++a) b += u[a] * (u[a] > 0 ? k.high[a] : k.low[a]);
    return b;
}

// The point farthest in direction u, and how far: a cell whose box cannot reach beyond
// the best found so far is never opened. The most promising coarse cell goes first, so
// the best is good early.
std::pair<std::uint32_t, double> support(const cell_grid& g, const vec3& u, std::vector<double>& bound) {
    bound.resize(g.coarse.size());
    std::size_t first = 0;
    for (std::size_t c = 0; c < g.coarse.size(); ++c) {
        bound[c] = reach_of(g.coarse[c], u);
        if (bound[c] > bound[first]) first = c;
    }
    double best = -HUGE_VAL;
    std::uint32_t at = 0;
    auto open = [&](const cell& coarse) {
        for (std::uint32_t f = coarse.begin; f < coarse.end; ++f) {
            const cell& k = g.fine[f];
            if (reach_of(k, u) <= best) continue;
            for (std::uint32_t i = k.begin; i < k.end; ++i) {
                const point& p = g.grouped[i];
                double x = u[0] * p[0] + u[1] * p[1] + u[2] * p[2];
                if (x > best) {
                    best = x;
                    at = i;
                }
            }
        }
    };
    open(g.coarse[first]);
    for (std::size_t c = 0; c < g.coarse.size(); ++c)
        if (c != first && bound[c] > best) open(g.coarse[c]);
    return {at, best};
}

std::vector<point> distinct_points(std::vector<point> p) {
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
}

std::vector<point> exact_hull_points(const std::vector<point>& finite) {
    std::vector<point> distinct = distinct_points(finite);
    std::vector<vec3> as_vec;
    for (const point& p : distinct) as_vec.push_back(to_vec3(p));
    convex_hull hull;
    std::string why;
    if (!hull_of(as_vec, hull, why)) return distinct;
    std::vector<point> kept;
    for (const vec3& c : hull.corners)
        kept.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
    return kept;
}

}  // namespace

std::vector<point> hull_points(const std::vector<point>& points) {
    bool all_finite = true;
    for (const point& p : points) all_finite = all_finite && std::isfinite(p[0] + p[1] + p[2]);
    std::vector<point> kept, filtered;
    if (!all_finite)
        for (const point& p : points)
            (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) ? filtered : kept).push_back(p);
    const std::vector<point>& finite = all_finite ? points : filtered;
    if (finite.size() < exact_below) {
        std::vector<point> exact = exact_hull_points(finite);
        kept.insert(kept.end(), exact.begin(), exact.end());
        return kept;
    }
    point low = finite.front(), high = low;
    for (const point& p : finite)
        for (std::size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    double size = length(to_vec3(high) - to_vec3(low));
    cell_grid g = grid_of(finite, low, high);

    // Support points in directions spread evenly over the sphere (a Fibonacci lattice).
    std::vector<std::uint32_t> found;
    std::vector<double> bound;
    for (int k = 0; k < first_directions; ++k) {
        double z = 1 - (2 * k + 1.0) / first_directions, r = std::sqrt(1 - z * z), angle = k * 2.399963229728653;
        found.push_back(support(g, {r * std::cos(angle), r * std::sin(angle), z}, bound).first);
    }
    // Then, for each face of the hull of those found, the point farthest beyond it, until
    // none lies beyond any face by more than the tolerance. A face met before (the same
    // three points) was looked beyond already.
    convex_hull hull;
    std::string why;
    std::set<std::array<std::uint32_t, 3>> looked;
    for (int round = 0; round < most_rounds && found.size() < most_points; ++round) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<vec3> candidates;
        for (std::uint32_t i : found) candidates.push_back(to_vec3(g.grouped[i]));
        if (!hull_of(candidates, hull, why)) return exact_hull_points(finite);  // flat or straight: let qhull say
        std::size_t before = found.size();
        for (std::size_t f = 0; f < hull.triangles.size(); ++f) {
            std::array<std::uint32_t, 3> face{};
            for (std::size_t k = 0; k < 3; ++k)
                face[k] = found[static_cast<std::size_t>(hull.source[static_cast<std::size_t>(hull.triangles[f][k])])];
            std::sort(face.begin(), face.end());
            if (!looked.insert(face).second) continue;
            auto [at, reach] = support(g, hull.normals[f], bound);
            if (reach > hull.offsets[f] + hull_points_tolerance * size) found.push_back(at);
        }
        if (found.size() == before) break;
    }
    std::vector<vec3> candidates;
    for (std::uint32_t i : found) candidates.push_back(to_vec3(g.grouped[i]));
    if (hull_of(candidates, hull, why))
        for (const vec3& c : hull.corners)
            kept.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
    return kept;
}
