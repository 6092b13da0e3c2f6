// Vector and matrix arithmetic for the expected pictures.
#include "scene_math.h"

#include <cmath>

vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 operator*(double s, vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
double dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(vec3 v) { return std::sqrt(dot(v, v)); }
vec3 normalized(vec3 v) { return (1.0 / length(v)) * v; }

mat4 identity() {
    mat4 t{};
    for (std::size_t i = 0; i < 4; ++i) t.m[i][i] = 1.0;
    return t;
}

mat4 operator*(const mat4& a, const mat4& b) {
    mat4 t{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t k = 0; k < 4; ++k) t.m[i][j] += a.m[i][k] * b.m[k][j];
    return t;
}

mat4 translation(vec3 offset) {
    mat4 t = identity();
    t.m[0][3] = offset.x;
    t.m[1][3] = offset.y;
    t.m[2][3] = offset.z;
    return t;
}

mat4 rotation(double degrees, vec3 axis) {
    vec3 u = normalized(axis);
    double c = std::cos(degrees * pi / 180.0), s = std::sin(degrees * pi / 180.0), k = 1.0 - c;
    mat4 t = identity();
    t.m[0] = {u.x * u.x * k + c, u.x * u.y * k - u.z * s, u.x * u.z * k + u.y * s, 0.0};
    t.m[1] = {u.y * u.x * k + u.z * s, u.y * u.y * k + c, u.y * u.z * k - u.x * s, 0.0};
    t.m[2] = {u.z * u.x * k - u.y * s, u.z * u.y * k + u.x * s, u.z * u.z * k + c, 0.0};
    return t;
}

mat4 look_at(vec3 eye, vec3 center, vec3 up) {
    vec3 f = normalized(center - eye);
    vec3 s = normalized(cross(f, up));
    vec3 u = cross(s, f);
    mat4 t = identity();
    t.m[0] = {s.x, s.y, s.z, -dot(s, eye)};
    t.m[1] = {u.x, u.y, u.z, -dot(u, eye)};
    t.m[2] = {-f.x, -f.y, -f.z, dot(f, eye)};
    return t;
}

vec3 transform_point(const mat4& t, vec3 p) {
    return transform_direction(t, p) + vec3{t.m[0][3], t.m[1][3], t.m[2][3]};
}

vec3 transform_direction(const mat4& t, vec3 d) {
    return {t.m[0][0] * d.x + t.m[0][1] * d.y + t.m[0][2] * d.z, t.m[1][0] * d.x + t.m[1][1] * d.y + t.m[1][2] * d.z,
            t.m[2][0] * d.x + t.m[2][1] * d.y + t.m[2][2] * d.z};
}
