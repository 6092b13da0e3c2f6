// The camera and the joint transforms of the arm.
#include "arm_geometry.h"

#include <cmath>
#include <ostream>

using namespace geometry;

namespace {
const vec3 joint_axis{0.0, -1.0, 0.0};  // a positive angle turns +x toward +z
// Link 2 turns about this point, given in link 1's frame before joint 1's rotation.
const vec3 joint2_pivot{40.0, 0.0, 0.0};
}  // namespace

bool operator==(const arm_pose& a, const arm_pose& b) {
    return a.base == b.base && a.joint1 == b.joint1 && a.joint2 == b.joint2;
}

std::ostream& operator<<(std::ostream& out, const arm_pose& p) {
    return out << "(" << p.base << ", " << p.joint1 << ", " << p.joint2 << ")";
}

mat4 view_transform() {
    // (-1, -1, 4) has length sqrt(1 + 1 + 16) = sqrt(18), so up is a unit vector, and its dot with
    // the view direction (-200, -200, -100) is 200 + 200 - 400 = 0, so it is square to it.
    const vec3 up = (1.0 / std::sqrt(18.0)) * vec3{-1.0, -1.0, 4.0};
    return look_at({200.0, 200.0, 100.0}, {0.0, 0.0, 0.0}, up);
}

mat4 object_transform(const arm_pose& pose, int object) {
    // Every object takes the base turn, and points are transformed by the rightmost factor first.
    mat4 t = rotation(pose.base, {0.0, 0.0, 1.0});
    if (object >= 1) t = t * rotation(pose.joint1, joint_axis);
    // Moving the pivot to the origin, rotating, then moving it back makes joint 2 turn about (40,
    // 0, 0) rather than about the origin.
    if (object >= 2) t = t * translation(joint2_pivot) * rotation(pose.joint2, joint_axis) * translation(-joint2_pivot);
    return t;
}

mat4 projection(double aspect) {
    // f is the cotangent of half the vertical angle: 1 / tan(15 degrees), about 3.732.
    double f = 1.0 / std::tan(view_angle_degrees * pi / 360.0);
    return {
        {{{f / aspect, 0, 0, 0},
          {0, f, 0, 0},
          {0, 0, (view_far + view_near) / (view_near - view_far), 2 * view_far * view_near / (view_near - view_far)},
          {0, 0, -1, 0}}}};
}

std::array<double, 2> window_position(vec3 world, int width, int height) {
    vec3 eye = transform_point(view_transform(), world);
    const mat4 p = projection(static_cast<double>(width) / height);
    // The projection has no off-diagonal terms in its x and y rows and sets w to -z, so only these
    // three products are needed.
    double x = p.m[0][0] * eye[0], y = p.m[1][1] * eye[1], w = -eye[2];
    // Divided by w, x and y fall in -1..1, and that range maps to 0..width and 0..height; a point
    // on the view axis lands at (width / 2, height / 2).
    return {(x / w + 1) * width / 2, (y / w + 1) * height / 2};
}
