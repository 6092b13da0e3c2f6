// Small vector and matrix arithmetic, enough to work out independently of the viewer
// where its camera and joints put each corner of a model.
#pragma once

#include <array>

constexpr double pi = 3.14159265358979323846;

struct vec3 {
    double x, y, z;
};

vec3 operator+(vec3 a, vec3 b);
vec3 operator-(vec3 a, vec3 b);
vec3 operator*(double s, vec3 v);
double dot(vec3 a, vec3 b);
vec3 cross(vec3 a, vec3 b);
double length(vec3 v);
vec3 normalized(vec3 v);

// A 4x4 affine transform, row-major, acting on column vectors as GL's matrices do; a
// product a * b applies b first, as glMultMatrix does.
struct mat4 {
    std::array<std::array<double, 4>, 4> m;
};

mat4 identity();
mat4 operator*(const mat4& a, const mat4& b);
mat4 translation(vec3 offset);                  // as glTranslate
mat4 rotation(double degrees, vec3 axis);       // as glRotate: counter-clockwise seen from the axis tip
mat4 look_at(vec3 eye, vec3 center, vec3 up);   // as gluLookAt
vec3 transform_point(const mat4& t, vec3 p);
vec3 transform_direction(const mat4& t, vec3 d);  // rotation part only: the transforms here are rigid
