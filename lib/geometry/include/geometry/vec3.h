// The toolkit's one small vector type: three doubles, with the handful of operations
// the geometry needs. Model corners are floats; everything measured is done in double.
#pragma once

#include <array>
#include <cmath>

namespace geometry {

using vec3 = std::array<double, 3>;

constexpr double pi = 3.14159265358979323846;
constexpr double degrees_per_radian = 180 / pi;

inline vec3 operator+(const vec3& a, const vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline vec3 operator-(const vec3& a, const vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline vec3 operator*(double s, const vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double dot(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline vec3 cross(const vec3& a, const vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const vec3& a) { return std::sqrt(dot(a, a)); }
inline double squared_length(const vec3& a) { return dot(a, a); }

// a scaled to unit length, or zero where it has none.
inline vec3 unit(const vec3& a) {
    double l = length(a);
    return l > 0 && std::isfinite(l) ? vec3{a[0] / l, a[1] / l, a[2] / l} : vec3{};
}

inline vec3 to_vec3(const std::array<float, 3>& c) { return {c[0], c[1], c[2]}; }

}  // namespace geometry
