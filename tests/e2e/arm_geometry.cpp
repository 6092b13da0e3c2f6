// The camera and the joint transforms of the arm.
#include "arm_geometry.h"

#include <cmath>

namespace {
const vec3 joint_axis{0.0, -1.0, 0.0};  // a positive angle turns +x toward +z
const vec3 joint2_pivot{40.0, 0.0, 0.0};
}  // namespace

mat4 view_transform() {
    const vec3 up = (1.0 / std::sqrt(18.0)) * vec3{-1.0, -1.0, 4.0};
    return look_at({200.0, 200.0, 100.0}, {0.0, 0.0, 0.0}, up);
}

mat4 object_transform(const arm_pose& pose, int object) {
    mat4 t = rotation(pose.base, {0.0, 0.0, 1.0});
    if (object >= 1) t = t * rotation(pose.joint1, joint_axis);
    if (object >= 2)
        t = t * translation(joint2_pivot) * rotation(pose.joint2, joint_axis) * translation(-1.0 * joint2_pivot);
    return t;
}
