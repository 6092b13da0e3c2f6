// Where the viewer must put things, worked out here from its documented behaviour and
// not from its code: the fixed camera, the perspective, and each object's placement for
// a pose of the arm.
#pragma once

#include <iosfwd>

#include "scene_math.h"

using geometry::vec3;

struct arm_pose {
    int base;    // degrees about world z
    int joint1;  // degrees about (0, -1, 0) through the origin
    int joint2;  // degrees about (0, -1, 0) through (40, 0, 0) of link 1
};

// Poses compare whole and print as "(base, joint1, joint2)" in test messages.
bool operator==(const arm_pose& a, const arm_pose& b);
std::ostream& operator<<(std::ostream& out, const arm_pose& p);

constexpr double view_angle_degrees = 30.0;  // vertical
constexpr double view_near = 10.0;
constexpr double view_far = 1000.0;

// World to eye space: eye (200, 200, 100) looking at the origin, world z upright on screen.
mat4 view_transform();

// Model to world space for object 0 (base), 1 (link 1) or 2 (link 2).
mat4 object_transform(const arm_pose& pose, int object);

// Eye to clip space for a window of the given aspect (width / height), as gluPerspective.
mat4 projection(double aspect);

// Where a world point lands in a width x height window: x from the left, y from the
// bottom, in pixels, as GL's window coordinates.
std::array<double, 2> window_position(vec3 world, int width, int height);
