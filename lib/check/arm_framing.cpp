// The sweep of the viewer's poses. The base turns about z, link 1 about -y through the
// origin, link 2 about -y through (40, 0, 0) of link 1; a positive angle swings +x
// toward +z.
#include "check/arm_framing.h"

#include <cmath>
#include <cstdlib>

#include "check/camera_framing.h"
#include "geometry/vec3.h"
#include "model/robot_store.h"
#include "view/view_geometry.h"

namespace check {

using namespace geometry;

namespace {

constexpr int steps = 360 / step_degrees;  // the viewer's poses of one joint

// How far a pose is from the rest pose, to name the simplest one: first how many joints
// are turned, then by how much in all.
int turned(const std::array<int, 3>& pose) {
    int joints = 0, degrees = 0;
    for (int a : pose) {
        int folded = std::abs(a);
        joints += folded != 0;
        degrees += folded;
    }
    return joints * 1000 + degrees;
}

}  // namespace

arm_framing frame_arm(const std::array<std::vector<vec3>, 3>& corners) {
    std::array<double, steps> c{}, s{};
    for (int k = 0; k < steps; ++k) {
        c[static_cast<std::size_t>(k)] = std::cos(k * step_degrees * pi / 180);
        s[static_cast<std::size_t>(k)] = std::sin(k * step_degrees * pi / 180);
    }
    arm_framing f;
    int best = 0;
    for (int b = 0; b < steps; ++b)
        for (int j1 = 0; j1 < steps; ++j1)
            for (int j2 = 0; j2 < steps; ++j2) {
                ++f.poses;
                int object = -1;
                std::string where;
                for (std::size_t o = 0; o < 3 && object < 0; ++o)
                    for (const vec3& corner : corners[o]) {
                        vec3 p = corner;
                        if (o == 2) {  // about joint 2, then on with link 1
                            const double cc = c[static_cast<std::size_t>(j2)], ss = s[static_cast<std::size_t>(j2)];
                            double x = p[0] - joint2_pivot_x;
                            p = {joint2_pivot_x + x * cc - p[2] * ss, p[1], x * ss + p[2] * cc};
                        }
                        if (o >= 1) {
                            const double cc = c[static_cast<std::size_t>(j1)], ss = s[static_cast<std::size_t>(j1)];
                            p = {p[0] * cc - p[2] * ss, p[1], p[0] * ss + p[2] * cc};
                        }
                        const double cc = c[static_cast<std::size_t>(b)], ss = s[static_cast<std::size_t>(b)];
                        p = {p[0] * cc - p[1] * ss, p[0] * ss + p[1] * cc, p[2]};
                        double right = 0, up = 0;
                        if (!view_position(p, right, up)) {
                            where = "comes nearer the camera than its near plane";
                        } else if (std::fabs(right) > 1 || std::fabs(up) > 1) {
                            where =
                                std::fabs(up) >= std::fabs(right)
                                    ? (up > 0 ? "leaves the window at the top" : "leaves the window at the bottom")
                                    : (right > 0 ? "leaves the window on the right" : "leaves the window on the left");
                        } else {
                            continue;
                        }
                        object = static_cast<int>(o);
                        break;
                    }
                if (object < 0) continue;
                std::array<int, 3> pose{b * step_degrees, j1 * step_degrees, j2 * step_degrees};
                for (int& a : pose) a = a > 180 ? a - 360 : a;  // as the keys reach it from 0 the shorter way
                if (f.poses_out++ == 0 || turned(pose) < best) {
                    best = turned(pose);
                    f.example = pose;
                    f.object = object;
                    f.where = where;
                }
            }
    return f;
}

}  // namespace check
