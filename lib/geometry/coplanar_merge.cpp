// Greedy merging of coplanar neighbours. Two loops that share the edge a -> b (in one)
// and b -> a (in the other) join into one loop running round both; the join is kept only
// if the result is flat, convex and visits no corner twice. Then every corner whose
// loops all lie in one plane round it gives way to the ring of those loops, if that ring
// is itself flat and convex.
#include "geometry/coplanar_merge.h"

#include <map>
#include <utility>

#include "geometry/polygon_shape.h"

namespace geometry {

namespace {

using edge_owner = std::map<std::pair<int, int>, std::size_t>;  // directed edge -> loop holding it

std::vector<vec3> corners_of(const std::vector<vec3>& corners, const loop& l) {
    std::vector<vec3> p;
    for (int i : l) p.push_back(corners[static_cast<std::size_t>(i)]);
    return p;
}

bool visits_a_corner_twice(const loop& l) {
    for (std::size_t i = 0; i < l.size(); ++i)
        for (std::size_t j = i + 1; j < l.size(); ++j)
            if (l[i] == l[j]) return true;
    return false;
}

bool acceptable(const std::vector<vec3>& corners, const loop& l) {
    return l.size() >= 3 && !visits_a_corner_twice(l) && flat_and_convex(corners_of(corners, l));
}

// Two faces of a thin solid may lie within the flatness tolerance of one plane while
// facing opposite ways; only faces that face alike may join.
bool facing_alike(const std::vector<vec3>& corners, const loop& p, const loop& q) {
    return newell_normal(corners_of(corners, p)).dot(newell_normal(corners_of(corners, q))) > 0.5;
}

// l rotated to start at corner c (which it holds).
loop starting_at(const loop& l, int c) {
    std::size_t at = 0;
    while (l[at] != c) ++at;
    loop r;
    for (std::size_t k = 0; k < l.size(); ++k) r.push_back(l[(at + k) % l.size()]);
    return r;
}

// p holds a -> b, q holds b -> a: the loop round both, from b along p to a, then along q.
loop joined(const loop& p, const loop& q, int a, int b) {
    loop result = starting_at(p, b);  // b ... a
    loop rest = starting_at(q, a);    // a ... b
    result.insert(result.end(), rest.begin() + 1, rest.end() - 1);
    return result;
}

void own(edge_owner& owner, const loop& l, std::size_t i) {
    for (std::size_t k = 0; k < l.size(); ++k) owner[{l[k], l[(k + 1) % l.size()]}] = i;
}
void disown(edge_owner& owner, const loop& l) {
    for (std::size_t k = 0; k < l.size(); ++k) owner.erase({l[k], l[(k + 1) % l.size()]});
}

// Joins pairs of neighbours until no join is acceptable. Returns true if any was made.
bool join_pairs(const std::vector<vec3>& corners, std::vector<loop>& loops, std::vector<bool>& alive,
                edge_owner& owner) {
    bool any = false;
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            for (std::size_t k = 0; alive[i] && k < loops[i].size(); ++k) {
                int a = loops[i][k], b = loops[i][(k + 1) % loops[i].size()];
                auto other = owner.find({b, a});
                if (other == owner.end() || other->second == i) continue;
                std::size_t j = other->second;
                loop candidate = joined(loops[i], loops[j], a, b);
                if (!facing_alike(corners, loops[i], loops[j]) || !acceptable(corners, candidate)) continue;
                disown(owner, loops[i]);
                disown(owner, loops[j]);
                loops[i] = candidate;
                own(owner, loops[i], i);
                alive[j] = false;
                loops[j].clear();
                merged = any = true;
                k = static_cast<std::size_t>(-1);  // the loop changed: look at all its edges again
            }
        }
    }
    return any;
}

// The loops round corner v, in order, if they close a fan round it: each contributes its
// path from the corner after v to the corner before v, and those paths chain into a ring.
bool ring_round(int v, std::size_t first, const std::vector<loop>& loops, const edge_owner& owner,
                std::vector<std::size_t>& fan, loop& ring) {
    fan.clear();
    ring.clear();
    std::size_t current = first;
    for (std::size_t guard = 0; guard <= loops.size(); ++guard) {
        loop path = starting_at(loops[current], v);  // v, after ... before
        fan.push_back(current);
        ring.insert(ring.end(), path.begin() + (fan.size() == 1 ? 1 : 2), path.end());
        auto next = owner.find({v, path.back()});  // the loop across the edge before -> v
        if (next == owner.end()) return false;     // v is on the surface's border
        if (next->second == first) {
            ring.pop_back();  // the last path ends where the first began
            return fan.size() > 1;
        }
        for (std::size_t f : fan)
            if (f == next->second) return false;
        current = next->second;
    }
    return false;
}

// Replaces each fan of loops round a corner by its ring where the ring is acceptable.
bool remove_inner_corners(const std::vector<vec3>& corners, std::vector<loop>& loops, std::vector<bool>& alive,
                          edge_owner& owner) {
    bool any = false;
    std::vector<std::size_t> fan;
    loop ring;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        for (std::size_t k = 0; alive[i] && k < loops[i].size(); ++k) {
            int v = loops[i][k];
            if (!ring_round(v, i, loops, owner, fan, ring) || !acceptable(corners, ring)) continue;
            bool alike = true;
            for (std::size_t f : fan) alike = alike && facing_alike(corners, loops[i], loops[f]);
            if (!alike) continue;
            for (std::size_t f : fan) disown(owner, loops[f]);
            for (std::size_t f : fan)
                if (f != i) {
                    alive[f] = false;
                    loops[f].clear();
                }
            loops[i] = ring;
            own(owner, loops[i], i);
            any = true;
            k = static_cast<std::size_t>(-1);
        }
    }
    return any;
}

}  // namespace

void merge_coplanar(const std::vector<vec3>& corners, std::vector<loop>& loops) {
    edge_owner owner;
    for (std::size_t i = 0; i < loops.size(); ++i) own(owner, loops[i], i);
    std::vector<bool> alive(loops.size(), true);
    join_pairs(corners, loops, alive, owner);
    while (remove_inner_corners(corners, loops, alive, owner) && join_pairs(corners, loops, alive, owner)) {
    }
    std::vector<loop> kept;
    for (std::size_t i = 0; i < loops.size(); ++i)
        if (alive[i]) kept.push_back(loops[i]);
    loops = kept;
}

void start_at_a_turn(const std::vector<vec3>& corners, std::vector<loop>& loops) {
    for (loop& l : loops) {
        std::size_t n = l.size(), best = 0;
        double best_turn = -1;
        for (std::size_t k = 0; k < n; ++k) {
            const vec3& a = corners[static_cast<std::size_t>(l[k])];
            const vec3& b = corners[static_cast<std::size_t>(l[(k + 1) % n])];
            const vec3& c = corners[static_cast<std::size_t>(l[(k + 2) % n])];
            vec3 t = (c - b).cross(a - b);
            double turn = t.dot(t);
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

void drop_unused_corners(std::vector<vec3>& corners, std::vector<loop>& loops) {
    std::map<int, int> renumbered;
    std::vector<vec3> used;
    for (loop& l : loops)
        for (int& i : l) {
            auto [at, added] = renumbered.try_emplace(i, static_cast<int>(used.size()));
            if (added) used.push_back(corners[static_cast<std::size_t>(i)]);
            i = at->second;
        }
    corners = used;
}

}  // namespace geometry
