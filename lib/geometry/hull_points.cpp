// Support points through a grid of cells, refined against qhull's hull of those found.
#include "geometry/hull_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "geometry/convex_hull.h"

namespace geometry {

namespace {

using point = std::array<float, 3>;

// Below this many points qhull takes them all at once, exactly: their hull has few
// enough corners as it is.
constexpr std::size_t exact_below = 2000;

// Two levels of cells: the fine cells hold a few dozen points of a surface, so that a
// support query opens few points; the coarse ones let it pass over most fine cells at once.
constexpr std::uint32_t coarse_side = 16;     // coarse cells along each axis
constexpr std::uint32_t fine_per_coarse = 4;  // fine cells along each axis of a coarse one
constexpr std::uint32_t fine_side = coarse_side * fine_per_coarse;
constexpr int first_directions = 512;      // support points looked for at first
constexpr int most_rounds = 12;            // of refinement against the hull so far
constexpr std::size_t most_points = 8000;  // kept, at most

struct cell {
    std::array<float, 3> low, high;
    std::uint32_t begin, end;  // coarse: its fine cells; fine: its points in the grouped array
};

// Cells kept axis by axis, so that a query's bounds over all of them are a few
// multiply-adds down straight arrays.
struct cell_list {
    std::array<std::vector<float>, 3> low, high;
    std::vector<std::uint32_t> begin, end;
    void push_back(const cell& k) {
        for (std::size_t a = 0; a < 3; ++a) {
            low[a].push_back(k.low[a]);
            high[a].push_back(k.high[a]);
        }
        begin.push_back(k.begin);
        end.push_back(k.end);
    }
    std::size_t size() const { return begin.size(); }
};

struct cell_grid {
    std::unique_ptr<point[]> grouped;  // the points, fine cell by fine cell, coarse cell by coarse cell
    cell_list fine;                    // the fine cells that hold any point, coarse cell by coarse cell
    cell_list coarse;                  // the coarse cells that hold any
};

// Runs work(0) and work(1) at once, on two threads: the machines this runs on
// have at least two cores, and a million corners take long enough to share.
template <typename Work>
void on_two_threads(Work work) {
    std::thread other([&] { work(1); });
    work(0);
    other.join();
}

// Sorts the points into g.grouped by fine cell, numbered coarse cell first so that each
// coarse cell's fine cells are neighbours in the order. A counting sort, each half of the
// points counted and placed by a thread of its own: the first half's points of a cell go
// before the second half's. Returns where each cell's points start, and one past the end.
std::vector<std::uint32_t> sort_by_cell(const std::vector<point>& points, const point& low, const point& high,
                                        cell_grid& g) {
    std::array<float, 3> per{};
    for (std::size_t a = 0; a < 3; ++a)
        per[a] = high[a] > low[a] ? static_cast<float>(fine_side) / (high[a] - low[a]) : 0;
    auto cell_of = [&](const point& p) {
        std::uint32_t coarse = 0, fine = 0;
        for (std::size_t a = 0; a < 3; ++a) {
            auto i = static_cast<std::uint32_t>(
                std::clamp(static_cast<int>((p[a] - low[a]) * per[a]), 0, static_cast<int>(fine_side) - 1));
            coarse = coarse * coarse_side + i / fine_per_coarse;
            fine = fine * fine_per_coarse + i % fine_per_coarse;
        }
        return coarse * fine_per_coarse * fine_per_coarse * fine_per_coarse + fine;
    };
    std::size_t cells = std::size_t{fine_side} * fine_side * fine_side, half = points.size() / 2;
    std::array<std::vector<std::uint32_t>, 2> count{std::vector<std::uint32_t>(cells, 0),
                                                    std::vector<std::uint32_t>(cells, 0)};
    // Plain arrays: millions of entries, each written once, need no zeroing first.
    std::unique_ptr<std::uint32_t[]> id(new std::uint32_t[points.size()]);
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
    g.grouped.reset(new point[points.size()]);
    on_two_threads([&](int part) {
        std::size_t from = part == 0 ? 0 : half, to = part == 0 ? half : points.size();
        std::vector<std::uint32_t>& next = count[static_cast<std::size_t>(part)];
        for (std::size_t i = from; i < to; ++i) g.grouped[next[id[i]]++] = points[i];
    });
    return start;
}

// Each occupied cell (in order) and its box, the cells shared between two threads by
// where half of the points lie.
void box_cells(const cell_grid& g, const std::vector<std::uint32_t>& start, std::size_t half,
               std::vector<std::uint32_t>& occupied, std::vector<cell>& boxes) {
    for (std::size_t c = 0; c + 1 < start.size(); ++c)
        if (start[c] != start[c + 1]) occupied.push_back(static_cast<std::uint32_t>(c));
    boxes.resize(occupied.size());
    std::size_t split =
        static_cast<std::size_t>(std::lower_bound(occupied.begin(), occupied.end(), 0U,
                                                  [&](std::uint32_t c, std::uint32_t) { return start[c] < half; }) -
                                 occupied.begin());
    on_two_threads([&](int part) {
        std::size_t from = part == 0 ? 0 : split, to = part == 0 ? split : occupied.size();
        for (std::size_t k = from; k < to; ++k) {
            std::uint32_t c = occupied[k];
            cell& box = boxes[k];
            box = {g.grouped[start[c]], g.grouped[start[c]], start[c], start[c + 1]};
            for (std::uint32_t i = box.begin; i < box.end; ++i)
                for (std::size_t a = 0; a < 3; ++a) {
                    box.low[a] = std::min(box.low[a], g.grouped[i][a]);
                    box.high[a] = std::max(box.high[a], g.grouped[i][a]);
                }
        }
    });
}

cell_grid grid_of(const std::vector<point>& points, const point& low, const point& high) {
    cell_grid g;
    std::vector<std::uint32_t> start = sort_by_cell(points, low, high, g);
    std::vector<std::uint32_t> occupied;
    std::vector<cell> boxes;
    box_cells(g, start, points.size() / 2, occupied, boxes);
    // The occupied cells listed in order, each coarse cell round its fine ones.
    constexpr std::uint32_t fine_in_coarse = fine_per_coarse * fine_per_coarse * fine_per_coarse;
    const std::size_t cells = start.size() - 1;
    std::size_t current_coarse = cells;
    cell parent{};
    for (std::size_t k = 0; k < occupied.size(); ++k) {
        std::size_t c = occupied[k];
        const cell& box = boxes[k];
        auto fine_index = static_cast<std::uint32_t>(g.fine.size());
        if (c / fine_in_coarse != current_coarse) {
            if (current_coarse != cells) g.coarse.push_back(parent);
            current_coarse = c / fine_in_coarse;
            parent = {box.low, box.high, fine_index, fine_index};
        }
        for (std::size_t a = 0; a < 3; ++a) {
            parent.low[a] = std::min(parent.low[a], box.low[a]);
            parent.high[a] = std::max(parent.high[a], box.high[a]);
        }
        parent.end = fine_index + 1;
        g.fine.push_back(box);
    }
    if (current_coarse != cells) g.coarse.push_back(parent);
    return g;
}

// The point farthest in direction u, and how far: a cell whose box cannot reach beyond
// the best found so far is never opened. The best starts at the hint, a point known to
// lie far that way (a corner of the face being looked beyond), so most cells are passed
// over at once; otherwise the most promising coarse cell goes first. Floats are enough
// to choose the point; its reach is then worked out in double.
constexpr std::uint32_t no_hint = UINT32_MAX;

std::pair<std::uint32_t, double> support(const cell_grid& g, const vec3& u, std::vector<float>& bound,
                                         std::uint32_t hint) {
    const std::array<float, 3> v = to_floats(u);
    auto corner = [&](const cell_list& cells, std::size_t a) {
        return v[a] > 0 ? cells.high[a].data() : cells.low[a].data();
    };
    const float *c0 = corner(g.coarse, 0), *c1 = corner(g.coarse, 1), *c2 = corner(g.coarse, 2);
    const float *f0 = corner(g.fine, 0), *f1 = corner(g.fine, 1), *f2 = corner(g.fine, 2);
    std::size_t n = g.coarse.size(), first = 0;
    bound.resize(n);
    for (std::size_t c = 0; c < n; ++c) bound[c] = v[0] * c0[c] + v[1] * c1[c] + v[2] * c2[c];
    for (std::size_t c = 1; c < n; ++c)
        if (bound[c] > bound[first]) first = c;
    float best = -HUGE_VALF;
    std::uint32_t at = 0;
    if (hint != no_hint) {
        const point& p = g.grouped[hint];
        best = v[0] * p[0] + v[1] * p[1] + v[2] * p[2];
        at = hint;
    }
    auto open = [&](std::size_t coarse) {
        for (std::uint32_t f = g.coarse.begin[coarse]; f < g.coarse.end[coarse]; ++f) {
            if (v[0] * f0[f] + v[1] * f1[f] + v[2] * f2[f] <= best) continue;
            for (std::uint32_t i = g.fine.begin[f]; i < g.fine.end[f]; ++i) {
                const point& p = g.grouped[i];
                float x = v[0] * p[0] + v[1] * p[1] + v[2] * p[2];
                if (x > best) {
                    best = x;
                    at = i;
                }
            }
        }
    };
    if (bound[first] > best) open(first);
    for (std::size_t c = 0; c < n; ++c)
        if (c != first && bound[c] > best) open(c);
    return {at, u.dot(to_vec3(g.grouped[at]))};
}

// The support points in each of the directions (each with its hint, if any), the
// directions shared between two threads.
std::vector<std::pair<std::uint32_t, double>> supports(const cell_grid& g, const std::vector<vec3>& directions,
                                                       const std::vector<std::uint32_t>& hints) {
    std::vector<std::pair<std::uint32_t, double>> found(directions.size());
    on_two_threads([&](int part) {
        std::vector<float> bound;
        for (std::size_t k = static_cast<std::size_t>(part); k < directions.size(); k += 2)
            found[k] = support(g, directions[k], bound, k < hints.size() ? hints[k] : no_hint);
    });
    return found;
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
    for (const vec3& c : hull.corners) kept.push_back(to_floats(c));
    return kept;
}

}  // namespace

std::vector<point> hull_points(const std::vector<point>& points) {
    bool all_finite = true;
    {
        std::array<bool, 2> finite_part{true, true};
        std::size_t half = points.size() / 2;
        on_two_threads([&](int part) {
            bool ok = true;
            for (std::size_t i = part == 0 ? 0 : half, to = part == 0 ? half : points.size(); i < to; ++i)
                ok = ok && std::isfinite(points[i][0] + points[i][1] + points[i][2]);
            finite_part[static_cast<std::size_t>(part)] = ok;
        });
        all_finite = finite_part[0] && finite_part[1];
    }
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
    double size = (to_vec3(high) - to_vec3(low)).norm();
    cell_grid g = grid_of(finite, low, high);

    // Support points in directions spread evenly over the sphere (a Fibonacci lattice).
    std::vector<vec3> directions;
    for (int k = 0; k < first_directions; ++k) {
        double z = 1 - (2 * k + 1.0) / first_directions, r = std::sqrt(1 - z * z), angle = k * 2.399963229728653;
        directions.push_back({r * std::cos(angle), r * std::sin(angle), z});
    }
    std::vector<std::uint32_t> found;
    for (const auto& [at, reach] : supports(g, directions, {})) found.push_back(at);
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
        std::vector<std::size_t> faces;
        std::vector<std::uint32_t> hints;
        directions.clear();
        for (std::size_t f = 0; f < hull.triangles.size(); ++f) {
            std::array<std::uint32_t, 3> face{};
            for (std::size_t k = 0; k < 3; ++k)
                face[k] = found[static_cast<std::size_t>(hull.source[static_cast<std::size_t>(hull.triangles[f][k])])];
            std::sort(face.begin(), face.end());
            if (!looked.insert(face).second) continue;
            faces.push_back(f);
            directions.push_back(hull.normals[f]);
            hints.push_back(face[0]);
        }
        std::size_t before = found.size();
        std::vector<std::pair<std::uint32_t, double>> beyond = supports(g, directions, hints);
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (beyond[k].second > hull.offsets[faces[k]] + hull_points_tolerance * size)
                found.push_back(beyond[k].first);
        if (found.size() == before) break;
    }
    std::vector<vec3> candidates;
    for (std::uint32_t i : found) candidates.push_back(to_vec3(g.grouped[i]));
    if (hull_of(candidates, hull, why))
        for (const vec3& c : hull.corners) kept.push_back(to_floats(c));
    return kept;
}

}  // namespace geometry
