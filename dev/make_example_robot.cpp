// Writes the bundled example arm, examples/robot.dat, to standard output:
//   make_example_robot > examples/robot.dat
// Each object is a closed solid given as corner loops that run counter-clockwise seen
// from outside; the winged-edge records are derived from those loops, so the file's
// orientation and links are right by construction.
//
// The parts are shaped so that neighbouring ones never pass into each other: link 1 hangs
// beside the base's turret, clear of the plinth below it from -30 to 90 degrees of joint
// 1, and link 2 swings in a slot of link 1's fork, clear of the fork's root from -150 to
// 150 degrees of joint 2. No two faces of one solid lie in one plane, so a round trip
// through a mesh format gives the same faces back.
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/vec3.h"
#include "modelfile/solid_writer.h"

using namespace geometry;
using namespace modelfile;

namespace {

using point = std::array<float, 3>;

// Coordinates are kept to thousandths, so the file reads as plainly as it was designed.
point rounded(double x, double y, double z) {
    auto round = [](double v) { return static_cast<float>(std::round(v * 1000) / 1000); };
    return {round(x), round(y), round(z)};
}

// The base: an octagonal plinth around the z axis whose top stays below link 1's sweep,
// and on its -y side a turret that rises past the shoulder axis and narrows toward its
// top. The turret's front wall is the plane through two plinth corners, beside link 1.
solid base() {
    constexpr int sides = 8;
    constexpr double radius = 16.0, bottom = -36.0, plinth_top = -18.0, turret_top = 9.0;
    constexpr double turret_narrowing = 0.5;  // the turret's top is its foot scaled about the front wall's middle
    // Corner k at (k + 1/2) * 45 degrees: corners 4 and 7 at y = -6.12 bound the turret's front.
    auto at = [&](int k) {
        double a = 2.0 * pi * (k + 0.5) / sides;
        return std::array<double, 2>{radius * std::cos(a), radius * std::sin(a)};
    };
    constexpr int first_turret = 4, last_turret = 7;
    const double wall_y = at(first_turret)[1];

    solid s;
    for (int k = 0; k < sides; ++k) s.corners.push_back(rounded(at(k)[0], at(k)[1], bottom));      // 0..7
    for (int k = 0; k < sides; ++k) s.corners.push_back(rounded(at(k)[0], at(k)[1], plinth_top));  // 8..15
    for (int k = first_turret; k <= last_turret; ++k)                                              // 16..19
        s.corners.push_back(
            rounded(turret_narrowing * at(k)[0], wall_y + turret_narrowing * (at(k)[1] - wall_y), turret_top));
    auto foot = [](int k) { return sides + k; };
    auto crown = [](int k) { return 2 * sides + k - first_turret; };

    std::vector<int> underside, plinth_face, turret_face;
    for (int k = 0; k < sides; ++k) {
        underside.push_back(sides - 1 - k);
        s.loops.push_back({k, (k + 1) % sides, foot((k + 1) % sides), foot(k)});
    }
    s.loops.push_back(underside);
    for (int k = last_turret; k != first_turret + 1; k = (k + 1) % sides) plinth_face.push_back(foot(k));
    s.loops.push_back(plinth_face);  // the plinth's top, in front of the turret
    for (int k = first_turret; k <= last_turret; ++k) {
        turret_face.push_back(crown(k));
        if (k < last_turret) s.loops.push_back({foot(k), foot(k + 1), crown(k + 1), crown(k)});
    }
    s.loops.push_back({foot(first_turret), crown(first_turret), crown(last_turret), foot(last_turret)});  // front wall
    s.loops.push_back(turret_face);
    return s;
}

// Link 1: a bar from behind the shoulder to past joint 2 at x = 40, tapering in height,
// with a fork at its outer end: a slot through it from top to bottom, |y| < slot_half,
// from root_x onward, that link 2 swings in. Beside the slot the prongs' tops drop a
// little toward their tips and toward their outer sides, so no prong face lies in the
// plane of the bar's top; the bar's top reaches the prongs along a short bevel.
solid link1() {
    constexpr double back = -8.0, root_x = 18.0, tip = 47.0, bevel_x = 12.0;
    constexpr double half_width = 5.0, slot_half = 3.25;
    constexpr double back_height = 6.5, tip_height = 5.0;  // half heights of the bar's top plane
    constexpr double prong_drop = 1.0;                     // how far a prong's inner tip lies below that plane
    auto height = [&](double x) { return back_height + (tip_height - back_height) * (x - back) / (tip - back); };
    // A prong's top leaves the bar's top plane along the bevel, from (bevel_x, -half_width)
    // to (root_x, -slot_half), and tilts away from it: prong_drop below it at the inner tip
    // corner, and lower in proportion at the outer one, which lies farther from the bevel.
    const double inner_tip_height = height(tip) - prong_drop;
    const double outer_tip_height = height(tip) - prong_drop * (tip - bevel_x) / (tip - root_x);

    // The top half's corners, y < 0 first, then the same mirrored to y > 0; each with its
    // mirror below at -z.
    const std::array<std::array<double, 3>, 5> half{{
        {back, -half_width, height(back)},
        {bevel_x, -half_width, height(bevel_x)},
        {root_x, -slot_half, height(root_x)},
        {tip, -slot_half, inner_tip_height},
        {tip, -half_width, outer_tip_height},
    }};
    constexpr int n = static_cast<int>(half.size());
    solid s;
    for (int below = 0; below < 2; ++below)
        for (int side = 0; side < 2; ++side)
            for (const auto& c : half)
                s.corners.push_back(rounded(c[0], side == 0 ? c[1] : -c[1], below == 0 ? c[2] : -c[2]));
    // Corner names: t/b top or bottom, m/p the -y or +y side, then the index in `half`.
    auto t = [](int side, int i) { return side * n + i; };
    auto b = [](int side, int i) { return 2 * n + side * n + i; };
    constexpr int m = 0, p = 1;
    s.loops = {
        {t(m, 0), t(m, 1), t(m, 2), t(p, 2), t(p, 1), t(p, 0)},  // the bar's top
        {b(m, 0), b(p, 0), b(p, 1), b(p, 2), b(m, 2), b(m, 1)},  // the bar's underside
        {t(m, 1), t(m, 4), t(m, 3), t(m, 2)},                    // the -y prong's top
        {t(p, 1), t(p, 2), t(p, 3), t(p, 4)},                    // the +y prong's top
        {b(m, 1), b(m, 2), b(m, 3), b(m, 4)},                    // the -y prong's underside
        {b(p, 1), b(p, 4), b(p, 3), b(p, 2)},                    // the +y prong's underside
        {t(m, 0), t(p, 0), b(p, 0), b(m, 0)},                    // the back end
        {t(m, 0), b(m, 0), b(m, 1), b(m, 4), t(m, 4), t(m, 1)},  // the -y side
        {t(p, 0), t(p, 1), t(p, 4), b(p, 4), b(p, 1), b(p, 0)},  // the +y side
        {t(m, 4), b(m, 4), b(m, 3), t(m, 3)},                    // the -y prong's tip
        {t(p, 4), t(p, 3), b(p, 3), b(p, 4)},                    // the +y prong's tip
        {t(m, 2), t(m, 3), b(m, 3), b(m, 2)},                    // the slot's -y wall
        {t(p, 2), b(p, 2), b(p, 3), t(p, 3)},                    // the slot's +y wall
        {t(m, 2), b(m, 2), b(p, 2), t(p, 2)},                    // the slot's root
    };
    return s;
}

// Link 2: a bar along x from behind joint 2 to the tip, narrow enough for the slot, its
// section a rectangle with chamfered corners that shrinks toward the tip.
solid link2() {
    constexpr double back = 34.0, tip = 75.0, tip_scale = 0.75;
    constexpr double half_width = 2.75, half_height = 4.5, chamfer = 1.25;
    // The section's corners counter-clockwise seen from +x: (y, z).
    const std::array<std::array<double, 2>, 8> section{{
        {half_width, -half_height + chamfer},
        {half_width, half_height - chamfer},
        {half_width - chamfer, half_height},
        {-half_width + chamfer, half_height},
        {-half_width, half_height - chamfer},
        {-half_width, -half_height + chamfer},
        {-half_width + chamfer, -half_height},
        {half_width - chamfer, -half_height},
    }};
    constexpr int n = static_cast<int>(section.size());
    solid s;
    for (int end = 0; end < 2; ++end) {
        double scale = end == 0 ? 1.0 : tip_scale;
        for (const auto& c : section) s.corners.push_back(rounded(end == 0 ? back : tip, scale * c[0], scale * c[1]));
    }
    std::vector<int> back_end, tip_end;
    for (int k = 0; k < n; ++k) {
        back_end.push_back(n - 1 - k);  // seen from outside the back end, the ring runs backwards
        tip_end.push_back(n + k);
        int next = (k + 1) % n;
        s.loops.push_back({k, next, n + next, n + k});
    }
    s.loops.push_back(tip_end);
    s.loops.push_back(back_end);
    return s;
}

}  // namespace

int main() {
    write_solids(stdout, {base(), link1(), link2()});
    return 0;
}
