// Matrix arithmetic for the expected pictures.
#include "scene_math.h"

#include <cmath>

using namespace geometry;

mat4 identity() {
    mat4 t{};
    for (std::size_t i = 0; i < 4; ++i) t.m[i][i] = 1.0;
    return t;
}

// Row i of a times column j of b, so transform_point(a * b, p) equals transform_point(a,
// transform_point(b, p)).
mat4 operator*(const mat4& a, const mat4& b) {
    mat4 t{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t k = 0; k < 4; ++k) t.m[i][j] += a.m[i][k] * b.m[k][j];
    return t;
}

mat4 translation(const vec3& offset) {
    mat4 t = identity();
    // The offset sits in the fourth column, where transform_point adds it after the rotation part.
    for (int i = 0; i < 3; ++i) t.m[static_cast<std::size_t>(i)][3] = offset[i];
    return t;
}

// Rodrigues' rotation about the unit axis. For 90 degrees about z, c = 0 and s = 1 give rows {0,
// -1, 0} and {1, 0, 0}, taking x to y.
mat4 rotation(double degrees, const vec3& axis) {
    const vec3 u = unit(axis);
    const double x = u[0], y = u[1], z = u[2];
    double c = std::cos(degrees * pi / 180.0), s = std::sin(degrees * pi / 180.0), k = 1.0 - c;
    mat4 t = identity();
    t.m[0] = {x * x * k + c, x * y * k - z * s, x * z * k + y * s, 0.0};
    t.m[1] = {y * x * k + z * s, y * y * k + c, y * z * k - x * s, 0.0};
    t.m[2] = {z * x * k - y * s, z * y * k + x * s, z * z * k + c, 0.0};
    return t;
}

mat4 look_at(const vec3& eye, const vec3& center, const vec3& up) {
    vec3 f = unit(center - eye);
    vec3 s = unit(f.cross(up));
    vec3 u = s.cross(f);
    mat4 t = identity();
    // Rows s, u and -f turn the world into the camera's axes, and the fourth column holds minus
    // each row dotted with eye, so eye maps to the origin and center lies along -z.
    t.m[0] = {s[0], s[1], s[2], -s.dot(eye)};
    t.m[1] = {u[0], u[1], u[2], -u.dot(eye)};
    t.m[2] = {-f[0], -f[1], -f[2], f.dot(eye)};
    return t;
}

vec3 transform_point(const mat4& t, const vec3& p) {
    return transform_direction(t, p) + vec3{t.m[0][3], t.m[1][3], t.m[2][3]};
}

vec3 transform_direction(const mat4& t, const vec3& d) {
    vec3 r = vec3::Zero();
    for (int i = 0; i < 3; ++i) {
        const std::array<double, 4>& row = t.m[static_cast<std::size_t>(i)];
        r[i] = row[0] * d[0] + row[1] * d[1] + row[2] * d[2];
    }
    return r;
}
