// The fixed camera and the arm's joint transforms, worked out from first principles in
// double precision, independently of the viewer's GL calls, for tests to compare with.
#pragma once

#include <array>
#include <cmath>

namespace view_math {

using mat4 = std::array<double, 16>;  // column-major, as GL keeps matrices
using vec3 = std::array<double, 3>;
constexpr double pi = 3.14159265358979323846;

inline mat4 multiply(const mat4& a, const mat4& b) {
    mat4 r{};
    for (std::size_t col = 0; col < 4; ++col)
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t k = 0; k < 4; ++k) r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return r;
}

inline mat4 translation(double x, double y, double z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// Rotation by degrees about a unit axis, the right-hand way, as glRotate defines it.
inline mat4 rotation(double degrees, const vec3& a) {
    double c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180), t = 1 - c;
    return {t * a[0] * a[0] + c,        t * a[0] * a[1] + s * a[2], t * a[0] * a[2] - s * a[1], 0,
            t * a[0] * a[1] - s * a[2], t * a[1] * a[1] + c,        t * a[1] * a[2] + s * a[0], 0,
            t * a[0] * a[2] + s * a[1], t * a[1] * a[2] - s * a[0], t * a[2] * a[2] + c,        0,
            0, 0, 0, 1};
}

inline vec3 normalized(const vec3& v) {
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

inline vec3 cross(const vec3& a, const vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Perspective of 30 degrees vertically, near 10, far 1000.
inline mat4 projection(double aspect) {
    double f = 1 / std::tan(15.0 * pi / 180), n = 10, far = 1000;
    return {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0, 2 * far * n / (n - far), 0};
}

// The eye at (200, 200, 100) looking at the origin, world z upright on screen.
inline mat4 camera_view() {
    vec3 eye{200, 200, 100};
    vec3 forward = normalized({-eye[0], -eye[1], -eye[2]});
    vec3 side = normalized(cross(forward, {0, 0, 1}));
    vec3 up = cross(side, forward);
    mat4 view{side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
              side[2], up[2], -forward[2], 0, 0,       0,     0,           1};
    return multiply(view, translation(-eye[0], -eye[1], -eye[2]));
}

// World transforms of the three objects for a pose: base about z; joint 1 about -y at
// the origin; joint 2 about -y through (40, 0, 0).
inline std::array<mat4, 3> object_transforms(double base, double joint1, double joint2) {
    mat4 m0 = rotation(base, {0, 0, 1});
    mat4 m1 = multiply(m0, rotation(joint1, {0, -1, 0}));
    mat4 m2 = multiply(multiply(multiply(m1, translation(40, 0, 0)), rotation(joint2, {0, -1, 0})),
                       translation(-40, 0, 0));
    return {m0, m1, m2};
}

inline std::array<double, 4> transform(const mat4& m, const vec3& p) {
    std::array<double, 4> r{};
    for (std::size_t row = 0; row < 4; ++row) r[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return r;
}

// Window position (pixels from the lower left) of a world point in a width x height window.
inline std::array<double, 2> window_position(const vec3& world, int width, int height) {
    std::array<double, 4> clip = transform(multiply(projection(double(width) / height), camera_view()), world);
    return {(clip[0] / clip[3] + 1) * width / 2, (clip[1] / clip[3] + 1) * height / 2};
}

}  // namespace view_math
