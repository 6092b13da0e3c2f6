// Writes the bundled example arm, examples/robot.dat, to standard output:
//   make_example_robot > examples/robot.dat
// Each object is a closed prism given as corner loops that run counter-clockwise seen
// from outside; the winged-edge records are derived from those loops, so the file's
// orientation and links are right by construction.
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model_writer/solid_writer.h"

namespace {

using point = std::array<float, 3>;

// Coordinates are kept to thousandths, so the file reads as plainly as it was designed.
point rounded(double x, double y, double z) {
    auto round = [](double v) { return static_cast<float>(std::round(v * 1000) / 1000); };
    return {round(x), round(y), round(z)};
}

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
        return rounded(radius * std::cos(a), radius * std::sin(a), end == 0 ? bottom : top);
    });
}

// A link: a hexagonal bar along x from x0 to x1, tapering from radius r0 to r1.
solid link(double x0, double x1, double r0, double r1) {
    constexpr int sides = 6;
    return prism(sides, [&](int end, int k) {
        double a = 2.0 * pi * k / sides;
        double r = end == 0 ? r0 : r1;
        // Counter-clockwise seen from +x: y then z.
        return rounded(end == 0 ? x0 : x1, r * std::cos(a), r * std::sin(a));
    });
}

}  // namespace

int main() {
    const std::vector<solid> arm{
        base(),
        link(-7.0, 47.0, 7.0, 6.0),  // link 1: from behind the shoulder to past joint 2 at x = 40
        link(34.0, 75.0, 5.0, 3.5),  // link 2: from joint 2 outward, tapering to the tip
    };
    write_solids(stdout, arm);
    return 0;
}
