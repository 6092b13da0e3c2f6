// The box tree: built once per part, queried by every measure of a model against it.
#include "measure/triangle_tree.h"

#include <algorithm>
#include <cmath>

#include "geometry/convex_hull.h"

namespace geometry {

namespace {

// Triangles per leaf: few enough that a leaf is cheap to search, enough that the tree stays shallow.
constexpr std::uint32_t leaf_size = 4;

// The most triangles of a node looked at to choose its split.
constexpr std::uint32_t most_sampled = 2048;

// From this depth down nodes are split at the median, whatever split would cost least, so
// that the tree stays within the searches' stacks: medians add at most 32 levels more.
constexpr int most_cost_depth = 64;

// The square of how far p lies outside the box; 0 inside.
double squared_box_distance(const vec3& p, const vec3& low, const vec3& high) {
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        double d = std::max({low[a] - p[a], 0.0, p[a] - high[a]});
        sum += d * d;
    }
    return sum;
}

// Where the ray enters the box, if it meets it beyond skip (slabs); HUGE_VAL if not.
double ray_enters_box(const vec3& origin, const vec3& inverse, double skip, const vec3& low, const vec3& high) {
    double near = skip, far = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        double t0 = (low[a] - origin[a]) * inverse[a], t1 = (high[a] - origin[a]) * inverse[a];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (!(near <= far)) return HUGE_VAL;  // also when a slab's bounds are NaN: the ray runs along its face
    }
    return near;
}

// Whether the ray meets the triangle beyond skip (Moller and Trumbore).
bool ray_meets_triangle(const vec3& origin, const vec3& direction, double skip, const vec3& a, const vec3& b,
                        const vec3& c) {
    vec3 e1 = b - a, e2 = c - a, p = direction.cross(e2);
    double det = e1.dot(p);
    if (det == 0) return false;
    double inverse = 1 / det;
    vec3 t = origin - a;
    double u = t.dot(p) * inverse;
    if (u < 0 || u > 1) return false;
    vec3 q = t.cross(e1);
    double v = direction.dot(q) * inverse;
    if (v < 0 || u + v > 1) return false;
    return e2.dot(q) * inverse > skip;
}

}  // namespace

triangle_tree::triangle_tree(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles) {
    std::vector<triangle> given;
    std::vector<placed> order;
    given.reserve(triangles.size());
    order.reserve(triangles.size());
    for (const auto& t : triangles) {
        triangle tri{{corners[static_cast<std::size_t>(t[0])], corners[static_cast<std::size_t>(t[1])],
                      corners[static_cast<std::size_t>(t[2])]}};
        placed p{};
        for (int a = 0; a < 3; ++a) {
            const auto s = static_cast<std::size_t>(a);  // the float arrays' index
            p.centre[s] = static_cast<float>((tri.corners[0][a] + tri.corners[1][a] + tri.corners[2][a]) / 3);
            p.low[s] = static_cast<float>(std::min({tri.corners[0][a], tri.corners[1][a], tri.corners[2][a]}));
            p.high[s] = static_cast<float>(std::max({tri.corners[0][a], tri.corners[1][a], tri.corners[2][a]}));
        }
        p.given = static_cast<std::uint32_t>(given.size());
        order.push_back(p);
        given.push_back(tri);
    }
    if (given.empty()) return;
    nodes_.reserve(2 * given.size() / leaf_size + 1);
    build(0, static_cast<std::uint32_t>(given.size()), order, given, 0);
    // The triangles in the tree's order, each leaf's together.
    triangles_.reserve(given.size());
    given_.reserve(given.size());
    for (const placed& p : order) {
        triangles_.push_back(given[p.given]);
        given_.push_back(p.given);
    }
}

triangle_tree::triangle_tree(const triangle_tree& all, const std::vector<char>& keep) {
    if (all.nodes_.empty()) return;
    auto kept = [&](std::uint32_t k) { return all.given_[k] < keep.size() && keep[all.given_[k]] != 0; };
    // How many triangles each node keeps below it, children after their parents in the
    // array, so from the end back.
    std::vector<std::uint32_t> kept_below(all.nodes_.size(), 0);
    for (std::size_t i = all.nodes_.size(); i-- > 0;) {
        const node& n = all.nodes_[i];
        if (n.count > 0)
            for (std::uint32_t k = n.first; k < n.first + n.count; ++k) kept_below[i] += kept(k) ? 1U : 0U;
        else
            kept_below[i] = kept_below[i + 1] + kept_below[n.first];
    }
    if (kept_below[0] == 0) return;
    nodes_.reserve(all.nodes_.size());
    triangles_.reserve(kept_below[0]);
    given_.reserve(kept_below[0]);
    keep_below(all, 0, kept_below, keep);
}

std::uint32_t triangle_tree::keep_below(const triangle_tree& all, std::uint32_t at,
                                        const std::vector<std::uint32_t>& kept_below, const std::vector<char>& keep) {
    const node& n = all.nodes_[at];
    if (n.count == 0) {
        // A child keeping nothing leaves the other in its parent's place.
        std::uint32_t a = at + 1, b = n.first;
        if (kept_below[a] == 0) return keep_below(all, b, kept_below, keep);
        if (kept_below[b] == 0) return keep_below(all, a, kept_below, keep);
        auto index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(n);
        keep_below(all, a, kept_below, keep);  // right after this node, as every first child
        join_children(index, keep_below(all, b, kept_below, keep));
        return index;
    }
    // A leaf: its kept triangles, and their box.
    auto index = static_cast<std::uint32_t>(nodes_.size());
    node leaf{{HUGE_VAL, HUGE_VAL, HUGE_VAL},
              {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL},
              static_cast<std::uint32_t>(triangles_.size()),
              0};
    for (std::uint32_t k = n.first; k < n.first + n.count; ++k) {
        if (all.given_[k] >= keep.size() || keep[all.given_[k]] == 0) continue;
        triangles_.push_back(all.triangles_[k]);
        given_.push_back(all.given_[k]);
        ++leaf.count;
        for (const vec3& c : all.triangles_[k].corners)
            for (int a = 0; a < 3; ++a) {
                leaf.low[a] = std::min(leaf.low[a], c[a]);
                leaf.high[a] = std::max(leaf.high[a], c[a]);
            }
    }
    nodes_.push_back(leaf);
    return index;
}

std::uint32_t triangle_tree::build(std::uint32_t first, std::uint32_t count, std::vector<placed>& order,
                                   const std::vector<triangle>& given, int depth) {
    auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, first, count});
    if (count <= leaf_size) {
        // A leaf's box is its triangles' own, exactly.
        vec3 low = nodes_[index].low, high = nodes_[index].high;
        for (std::uint32_t k = first; k < first + count; ++k)
            for (const vec3& c : given[order[k].given].corners)
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], c[a]);
                    high[a] = std::max(high[a], c[a]);
                }
        nodes_[index].low = low;
        nodes_[index].high = high;
        return index;
    }

    std::uint32_t half = split_by_cost(order, first, count, depth);
    if (half == 0 || half == count) half = split_at_median(order, first, count);

    nodes_[index].count = 0;
    build(first, half, order, given, depth + 1);  // the first child sits right after this node
    join_children(index, build(first + half, count - half, order, given, depth + 1));
    return index;
}

void triangle_tree::join_children(std::uint32_t index, std::uint32_t second) {
    // The box round both children's: the box of all the triangles below.
    const node& a = nodes_[index + 1];
    const node& b = nodes_[second];
    for (int k = 0; k < 3; ++k) {
        nodes_[index].low[k] = std::min(a.low[k], b.low[k]);
        nodes_[index].high[k] = std::max(a.high[k], b.high[k]);
    }
    nodes_[index].first = second;
}

std::uint32_t triangle_tree::split_by_cost(std::vector<placed>& order, std::uint32_t first, std::uint32_t count,
                                           int depth) {
    if (depth >= most_cost_depth) return 0;
    // The split of least surface-area cost among planes at even steps across the centres'
    // box on each axis: boxes as small as the triangles allow, so that a search opens few.
    // The choice is made in floats; the boxes searched are exact.
    using box = std::array<float, 6>;  // low, then high
    constexpr std::size_t bins = 12;
    constexpr float far = HUGE_VALF;
    const box empty{far, far, far, -far, -far, -far};
    auto take_in = [](box& b, const std::array<float, 3>& low, const std::array<float, 3>& high) {
        for (std::size_t x = 0; x < 3; ++x) {
            b[x] = std::min(b[x], low[x]);
            b[x + 3] = std::max(b[x + 3], high[x]);
        }
    };
    auto area = [](const box& b) {
        double dx = b[3] - b[0], dy = b[4] - b[1], dz = b[5] - b[2];
        return dx * dy + dy * dz + dz * dx;
    };
    box centres = empty;
    for (std::uint32_t k = first; k < first + count; ++k) take_in(centres, order[k].centre, order[k].centre);
    std::array<float, 3> from{}, scale{};
    for (std::size_t a = 0; a < 3; ++a) {
        from[a] = centres[a];
        float extent = centres[a + 3] - centres[a];
        scale[a] = extent > 0 ? static_cast<float>(bins) / extent : 0;
    }
    auto bin_of = [&](const placed& p, std::size_t a) {
        float at = std::max(0.0f, (p.centre[a] - from[a]) * scale[a]);
        return static_cast<std::size_t>(std::min(static_cast<float>(bins - 1), at));
    };
    std::array<std::array<box, bins>, 3> bin_box;
    std::array<std::array<std::uint32_t, bins>, 3> bin_count{};
    for (auto& axis : bin_box) axis.fill(empty);
    // A large node's split is chosen from a sample of its triangles, evenly through them.
    const std::uint32_t stride = std::max<std::uint32_t>(1, count / most_sampled);
    for (std::uint32_t k = first; k < first + count; k += stride)
        for (std::size_t a = 0; a < 3; ++a) {
            std::size_t b = bin_of(order[k], a);
            ++bin_count[a][b];
            take_in(bin_box[a][b], order[k].low, order[k].high);
        }
    double best_cost = HUGE_VAL;
    std::size_t best_axis = 3, best_plane = 0;
    for (std::size_t a = 0; a < 3; ++a) {
        if (!(scale[a] > 0)) continue;
        // The boxes of the bins above each plane, swept from the top; then the cost of
        // each plane, swept from the bottom.
        std::array<double, bins> above_area{};
        std::array<std::uint32_t, bins> above_count{};
        box swept = empty;
        std::uint32_t n = 0;
        for (std::size_t b = bins; b-- > 1;) {
            n += bin_count[a][b];
            take_in(swept, {bin_box[a][b][0], bin_box[a][b][1], bin_box[a][b][2]},
                    {bin_box[a][b][3], bin_box[a][b][4], bin_box[a][b][5]});
            above_area[b] = n > 0 ? area(swept) : 0;
            above_count[b] = n;
        }
        swept = empty;
        n = 0;
        for (std::size_t b = 0; b + 1 < bins; ++b) {
            n += bin_count[a][b];
            take_in(swept, {bin_box[a][b][0], bin_box[a][b][1], bin_box[a][b][2]},
                    {bin_box[a][b][3], bin_box[a][b][4], bin_box[a][b][5]});
            if (n == 0 || above_count[b + 1] == 0) continue;
            double cost = area(swept) * n + above_area[b + 1] * above_count[b + 1];
            if (cost < best_cost) {
                best_cost = cost;
                best_axis = a;
                best_plane = b + 1;
            }
        }
    }
    if (best_axis == 3) return 0;
    auto middle = std::partition(order.begin() + first, order.begin() + first + count,
                                 [&](const placed& p) { return bin_of(p, best_axis) < best_plane; });
    return static_cast<std::uint32_t>(middle - (order.begin() + first));
}

// All centres at one place, or the tree deep already: halves by the median.
std::uint32_t triangle_tree::split_at_median(std::vector<placed>& order, std::uint32_t first, std::uint32_t count) {
    std::array<float, 3> low{HUGE_VALF, HUGE_VALF, HUGE_VALF}, high{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (std::uint32_t k = first; k < first + count; ++k)
        for (std::size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], order[k].centre[a]);
            high[a] = std::max(high[a], order[k].centre[a]);
        }
    std::size_t axis = 0;
    for (std::size_t a = 1; a < 3; ++a)
        if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
    std::uint32_t half = count / 2;
    std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                     [&](const placed& x, const placed& y) { return x.centre[axis] < y.centre[axis]; });
    return half;
}

double triangle_tree::distance(const vec3& p, double give_up) const {
    if (nodes_.empty()) return HUGE_VAL;
    double best = give_up < HUGE_VAL ? give_up * give_up : HUGE_VAL;  // squared, as everything below
    // Depth first, the nearer child first; a node no nearer than the best so far is skipped.
    std::array<std::pair<std::uint32_t, double>, 128> stack;  // filled as it goes
    std::size_t size = 0;
    stack[size++] = {0, squared_box_distance(p, nodes_[0].low, nodes_[0].high)};
    while (size > 0) {
        auto [at, near] = stack[--size];
        if (near >= best) continue;
        const node& n = nodes_[at];
        if (n.count > 0) {
            for (std::uint32_t k = n.first; k < n.first + n.count; ++k) {
                const auto& c = triangles_[k].corners;
                best = std::min(best, squared_distance_to_triangle(p, c[0], c[1], c[2]));
            }
            continue;
        }
        std::uint32_t a = at + 1, b = n.first;
        double da = squared_box_distance(p, nodes_[a].low, nodes_[a].high);
        double db = squared_box_distance(p, nodes_[b].low, nodes_[b].high);
        if (da > db) {
            std::swap(a, b);
            std::swap(da, db);
        }
        if (size + 2 > stack.size()) continue;  // deeper than any median-split tree of 2^64 triangles: cannot happen
        if (db < best) stack[size++] = {b, db};
        if (da < best) stack[size++] = {a, da};
    }
    return std::sqrt(best);
}

bool triangle_tree::blocked(const vec3& origin, const vec3& direction, double skip) const {
    if (nodes_.empty()) return false;
    vec3 inverse{1 / direction[0], 1 / direction[1], 1 / direction[2]};
    // The nearer child first: what blocks a ray from a closed-in point is mostly near it.
    std::array<std::uint32_t, 128> stack;
    std::size_t size = 0;
    if (ray_enters_box(origin, inverse, skip, nodes_[0].low, nodes_[0].high) < HUGE_VAL) stack[size++] = 0;
    while (size > 0) {
        const node& n = nodes_[stack[--size]];
        if (n.count > 0) {
            for (std::uint32_t k = n.first; k < n.first + n.count; ++k) {
                const auto& c = triangles_[k].corners;
                if (ray_meets_triangle(origin, direction, skip, c[0], c[1], c[2])) return true;
            }
            continue;
        }
        std::uint32_t a = static_cast<std::uint32_t>(&n - nodes_.data()) + 1, b = n.first;
        double ta = ray_enters_box(origin, inverse, skip, nodes_[a].low, nodes_[a].high);
        double tb = ray_enters_box(origin, inverse, skip, nodes_[b].low, nodes_[b].high);
        if (ta > tb) {
            std::swap(a, b);
            std::swap(ta, tb);
        }
        if (size + 2 > stack.size()) continue;
        if (tb < HUGE_VAL) stack[size++] = b;
        if (ta < HUGE_VAL) stack[size++] = a;
    }
    return false;
}

}  // namespace geometry
