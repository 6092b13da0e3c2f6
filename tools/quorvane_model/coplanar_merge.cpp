// Greedy merging of coplanar neighbours. Two loops that share the edge a -> b (in one)
// and b -> a (in the other) join into one loop running round both; the join is kept only
// if the pair lies in one plane and the result is convex and visits no corner twice.
#include "coplanar_merge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

using vec3 = std::array<double, 3>;

vec3 at(const std::vector<std::array<float, 3>>& corners, int i) {
    const std::array<float, 3>& c = corners[static_cast<std::size_t>(i)];
    return {c[0], c[1], c[2]};
}
vec3 minus(const vec3& a, const vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec3 cross(const vec3& a, const vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Newell's normal, unit length (zero for a loop without area).
vec3 normal_of(const std::vector<std::array<float, 3>>& corners, const loop& l) {
    vec3 n{};
    for (std::size_t k = 0; k < l.size(); ++k) {
        vec3 a = at(corners, l[k]), b = at(corners, l[(k + 1) % l.size()]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    double length = std::sqrt(dot(n, n));
    return length > 0 ? vec3{n[0] / length, n[1] / length, n[2] / length} : vec3{};
}

// A candidate face is kept only if it is flat and convex well within what the model
// checker asks of a face, so imported models check clean: corners off its plane by at
// most this share of its size, and no turn the wrong way beyond it.
constexpr double flatness = 5e-4;

bool flat_and_convex(const std::vector<std::array<float, 3>>& corners, const loop& l) {
    vec3 n = normal_of(corners, l), centre{};
    for (int i : l)
        for (std::size_t a = 0; a < 3; ++a) centre[a] += at(corners, i)[a] / static_cast<double>(l.size());
    double size = 0, off_plane = 0;
    for (int i : l) {
        vec3 r = minus(at(corners, i), centre);
        size = std::max(size, std::sqrt(dot(r, r)));
        off_plane = std::max(off_plane, std::abs(dot(r, n)));
    }
    if (!(size > 0) || off_plane > flatness * size) return false;
    for (std::size_t k = 0; k < l.size(); ++k) {
        vec3 a = at(corners, l[k]), b = at(corners, l[(k + 1) % l.size()]), c = at(corners, l[(k + 2) % l.size()]);
        if (dot(cross(minus(b, a), minus(c, b)), n) < -flatness * size * size) return false;
    }
    return true;
}

// p holds a -> b, q holds b -> a: the loop round both, from b along p to a, then along q.
loop joined(const loop& p, const loop& q, int a, int b) {
    loop result;
    std::size_t start = 0;
    while (p[start] != b) ++start;
    for (std::size_t k = 0; k < p.size(); ++k) result.push_back(p[(start + k) % p.size()]);  // b ... a
    std::size_t from = 0;
    while (q[from] != a) ++from;
    for (std::size_t k = 1; k + 1 < q.size(); ++k) result.push_back(q[(from + k) % q.size()]);  // after a, before b
    return result;
}

bool visits_a_corner_twice(const loop& l) {
    for (std::size_t i = 0; i < l.size(); ++i)
        for (std::size_t j = i + 1; j < l.size(); ++j)
            if (l[i] == l[j]) return true;
    return false;
}

}  // namespace

void merge_coplanar(const std::vector<std::array<float, 3>>& corners, std::vector<loop>& loops) {
    std::map<std::pair<int, int>, std::size_t> owner;  // directed edge -> loop holding it
    for (std::size_t i = 0; i < loops.size(); ++i)
        for (std::size_t k = 0; k < loops[i].size(); ++k) owner[{loops[i][k], loops[i][(k + 1) % loops[i].size()]}] = i;
    std::vector<bool> alive(loops.size(), true);

    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            for (std::size_t k = 0; alive[i] && k < loops[i].size(); ++k) {
                int a = loops[i][k], b = loops[i][(k + 1) % loops[i].size()];
                auto other = owner.find({b, a});
                if (other == owner.end() || other->second == i) continue;
                std::size_t j = other->second;
                loop candidate = joined(loops[i], loops[j], a, b);
                if (visits_a_corner_twice(candidate) || !flat_and_convex(corners, candidate)) continue;
                owner.erase({a, b});
                owner.erase({b, a});
                for (std::size_t m = 0; m < candidate.size(); ++m)
                    owner[{candidate[m], candidate[(m + 1) % candidate.size()]}] = i;
                loops[i] = candidate;
                alive[j] = false;
                loops[j].clear();
                merged = true;
                k = static_cast<std::size_t>(-1);  // the loop changed: look at all its edges again
            }
        }
    }
    std::vector<loop> kept;
    for (std::size_t i = 0; i < loops.size(); ++i)
        if (alive[i]) kept.push_back(loops[i]);
    loops = kept;
}

void start_at_a_turn(const std::vector<std::array<float, 3>>& corners, std::vector<loop>& loops) {
    for (loop& l : loops) {
        std::size_t n = l.size(), best = 0;
        double best_turn = -1;
        for (std::size_t k = 0; k < n; ++k) {
            vec3 a = at(corners, l[k]), b = at(corners, l[(k + 1) % n]), c = at(corners, l[(k + 2) % n]);
            vec3 t = cross(minus(c, b), minus(a, b));
            double turn = dot(t, t);
            if (turn > best_turn) {
                best_turn = turn;
                best = k;
            }
        }
        loop rotated;
        for (std::size_t k = 0; k < n; ++k) rotated.push_back(l[(best + k) % n]);
        l = rotated;
    }
}
