// Writes the bundled example arm, examples/robot.dat, to standard output:
//   make_example_robot > examples/robot.dat
// Each object is a closed prism given as corner loops that run counter-clockwise seen
// from outside; the winged-edge records are derived from those loops, so the file's
// orientation and links are right by construction.
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct point {
    double x, y, z;
};

struct solid {
    std::vector<point> corners;
    std::vector<std::vector<int>> loops;  // corner indices, counter-clockwise from outside
};

constexpr double pi = 3.14159265358979323846;

// A prism whose ends are regular n-gons: ring(k) gives corner k of an end, and the two
// ends are joined by quadrilateral sides. The first ring is the end the axis leaves.
template <typename Ring>
solid prism(int n, Ring ring) {
    solid s;
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k < n; ++k) s.corners.push_back(ring(end, k));
    std::vector<int> first, second;
    for (int k = 0; k < n; ++k) {
        first.push_back(n - 1 - k);  // seen from outside the first end, the ring runs backwards
        second.push_back(n + k);
        int next = (k + 1) % n;
        s.loops.push_back({k, next, n + next, n + k});
    }
    s.loops.push_back(second);
    s.loops.push_back(first);
    return s;
}

// The base: an octagonal column around the z axis, below the shoulder joint.
solid base() {
    constexpr int sides = 8;
    constexpr double radius = 16.0, bottom = -36.0, top = -8.0;
    return prism(sides, [&](int end, int k) {
        double a = 2.0 * pi * (k + 0.5) / sides;
        return point{radius * std::cos(a), radius * std::sin(a), end == 0 ? bottom : top};
    });
}

// A link: a hexagonal bar along x from x0 to x1, tapering from radius r0 to r1.
solid link(double x0, double x1, double r0, double r1) {
    constexpr int sides = 6;
    return prism(sides, [&](int end, int k) {
        double a = 2.0 * pi * k / sides;
        double r = end == 0 ? r0 : r1;
        // Counter-clockwise seen from +x: y then z.
        return point{end == 0 ? x0 : x1, r * std::cos(a), r * std::sin(a)};
    });
}

struct edge_record {
    int vertex0, vertex1, next0, next1, face0, face1;
};

void write_object(const solid& s) {
    // One edge record per pair of opposite half-edges: face0 walks vertex0 -> vertex1,
    // face1 walks vertex1 -> vertex0.
    std::vector<edge_record> edges;
    std::vector<std::vector<int>> loop_edges(s.loops.size());
    for (std::size_t f = 0; f < s.loops.size(); ++f) {
        const std::vector<int>& loop = s.loops[f];
        for (std::size_t k = 0; k < loop.size(); ++k) {
            int a = loop[k], b = loop[(k + 1) % loop.size()];
            int found = -1;
            for (std::size_t e = 0; e < edges.size(); ++e)
                if (edges[e].vertex0 == b && edges[e].vertex1 == a) found = static_cast<int>(e);
            if (found < 0) {
                edges.push_back({a, b, -1, -1, static_cast<int>(f), -1});
                found = static_cast<int>(edges.size()) - 1;
            } else {
                edges[static_cast<std::size_t>(found)].face1 = static_cast<int>(f);
            }
            loop_edges[f].push_back(found);
        }
    }
    for (std::size_t f = 0; f < s.loops.size(); ++f) {
        const std::vector<int>& around = loop_edges[f];
        for (std::size_t k = 0; k < around.size(); ++k) {
            edge_record& e = edges[static_cast<std::size_t>(around[k])];
            int next = around[(k + 1) % around.size()];
            (e.face1 == static_cast<int>(f) ? e.next1 : e.next0) = next;
        }
    }

    std::printf("0\n%zu\n", s.loops.size());
    for (std::size_t f = 0; f < s.loops.size(); ++f)
        std::printf("%d %d\n", loop_edges[f][0], f + 1 < s.loops.size() ? static_cast<int>(f + 1) : -1);
    std::printf("%zu\n", edges.size());
    for (const edge_record& e : edges)
        std::printf("%d %d\n%d %d %d %d\n", e.vertex0, e.vertex1, e.next0, e.next1, e.face0, e.face1);
    std::printf("%zu\n", s.corners.size());
    for (const point& p : s.corners) {
        // Rounded to 3 decimals; +0.0 keeps "-0.000" out of the file.
        std::printf("%.3f %.3f %.3f\n", std::round(p.x * 1000) / 1000 + 0.0, std::round(p.y * 1000) / 1000 + 0.0,
                    std::round(p.z * 1000) / 1000 + 0.0);
    }
}

}  // namespace

int main() {
    const std::array<solid, 3> arm{
        base(),
        link(-7.0, 47.0, 7.0, 6.0),  // link 1: from behind the shoulder to past joint 2 at x = 40
        link(34.0, 75.0, 5.0, 3.5),  // link 2: from joint 2 outward, tapering to the tip
    };
    std::printf("%zu\n", arm.size());
    for (const solid& s : arm) write_object(s);
    return 0;
}
