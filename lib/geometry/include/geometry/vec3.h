// The toolkit's vector: Eigen's three doubles. Model corners are floats; everything
// measured is done in double. An Eigen vector made without a value holds no value:
// code that wants zero says vec3::Zero().
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <Eigen/Core>
#include <Eigen/Geometry>

namespace geometry {

using vec3 = Eigen::Vector3d;

constexpr double pi = 3.14159265358979323846;
constexpr double degrees_per_radian = 180 / pi;

// a scaled to unit length, or zero where it has none (Eigen's normalized() leaves a
// length that is not finite to spread NaN).
inline vec3 unit(const vec3& a) {
    double l = a.norm();
    return l > 0 && std::isfinite(l) ? vec3(a / l) : vec3::Zero();
}

// The viewer's plain triples (a model corner in floats, a sum in doubles) as vectors.
inline vec3 to_vec3(const std::array<float, 3>& c) {
    return Eigen::Map<const Eigen::Vector3f>(c.data()).cast<double>();
}
inline vec3 to_vec3(const std::array<double, 3>& c) { return Eigen::Map<const vec3>(c.data()); }

// The vector in 32-bit floats, as a model file holds a corner; and the vector with each
// coordinate rounded so, kept in doubles.
inline std::array<float, 3> to_floats(const vec3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline vec3 rounded_to_floats(const vec3& v) { return v.cast<float>().cast<double>(); }

// Exact lexicographic order, for sorting and for keys: Eigen vectors have no operator<.
struct lexicographic_less {
    bool operator()(const vec3& a, const vec3& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

}  // namespace geometry
