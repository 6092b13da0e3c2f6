// Where the viewer must put things, worked out here from its documented behaviour and
// not from its code: the fixed camera, the perspective, and each object's placement for
// a pose of the arm.
#pragma once

#include "scene_math.h"

struct arm_pose {
    int base;    // degrees about world z
    int joint1;  // degrees about (0, -1, 0) through the origin
    int joint2;  // degrees about (0, -1, 0) through (40, 0, 0) of link 1
};

constexpr double field_of_view_degrees = 30.0;  // vertical
constexpr double near_plane = 10.0;
constexpr double far_plane = 1000.0;

// World to eye space: eye (200, 200, 100) looking at the origin, world z upright on screen.
mat4 view_transform();

// Model to world space for object 0 (base), 1 (link 1) or 2 (link 2).
mat4 object_transform(const arm_pose& pose, int object);
