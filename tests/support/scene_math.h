// Matrix arithmetic, enough to work out independently of the viewer where its camera and
// joints put each corner of a model. Vectors are the toolkit's own (geometry/vec3.h);
// the matrices stay here, apart from the viewer's code, so the tests' camera and joint
// sums never share its mistakes.
#pragma once

#include <array>

#include "geometry/vec3.h"

using geometry::vec3;

// A 4x4 affine transform, row-major, acting on column vectors as GL's matrices do; a
// product a * b applies b first, as glMultMatrix does.
struct mat4 {
    std::array<std::array<double, 4>, 4> m;
};

mat4 identity();
mat4 operator*(const mat4& a, const mat4& b);
mat4 translation(const vec3& offset);  // as glTranslate
// As glRotate: counter-clockwise seen from the axis tip.
mat4 rotation(double degrees, const vec3& axis);
mat4 look_at(const vec3& eye, const vec3& center, const vec3& up);  // as gluLookAt
vec3 transform_point(const mat4& t, const vec3& p);
vec3 transform_direction(const mat4& t, const vec3& d);  // rotation part only: the transforms here are rigid
