// Gathering corners into grid cells, with a hash table of its own: the cells a surface
// touches are few next to the grid's, and a million corners pass through it in a blink.
#include "geometry/surface_reduction.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

constexpr std::uint64_t empty_key = ~std::uint64_t{0};

// Cells along each axis are numbered in 21 bits: keys fit 64 bits.
constexpr double most_cells_per_axis = 2097151;

std::uint64_t mix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

}  // namespace

float_mesh reduce_surface(const float_mesh& mesh, std::size_t target, double& cell) {
    std::array<double, 3> low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const auto& c : mesh.corners)
        for (std::size_t a = 0; a < 3; ++a)
            if (std::isfinite(c[a])) {
                low[a] = std::min(low[a], double{c[a]});
                high[a] = std::max(high[a], double{c[a]});
            }
    double area = 0;
    for (const auto& t : mesh.triangles) {
        const auto& a = mesh.corners[t[0]];
        const auto& b = mesh.corners[t[1]];
        const auto& c = mesh.corners[t[2]];
        std::array<double, 3> u{double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2]};
        std::array<double, 3> v{double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2]};
        double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
        double twice = std::sqrt(x * x + y * y + z * z);
        if (std::isfinite(twice)) area += twice / 2;
    }
    // A surface in cells of side c crosses about area / c^2 of them, and its reduced
    // mesh has about two triangles per cell crossed.
    double side = 0;
    for (std::size_t a = 0; a < 3; ++a) side = std::max(side, high[a] - low[a]);
    cell = target > 0 && area > 0 ? std::sqrt(2 * area / static_cast<double>(target)) : side;
    cell = std::max(cell, side / most_cells_per_axis);
    if (!(cell > 0) || !std::isfinite(cell)) return mesh;

    std::size_t slots = 1;
    while (slots < 2 * std::min(mesh.corners.size(), 4 * target) + 1) slots *= 2;
    std::vector<std::uint64_t> keys(slots, empty_key);
    std::vector<std::uint32_t> cell_of_slot(slots);
    std::vector<std::array<double, 4>> sums;  // per cell: the corners' sum and count
    std::vector<std::uint32_t> cell_of_corner(mesh.corners.size());
    float_mesh out;
    std::vector<std::uint32_t> kept_as(mesh.corners.size(), 0);
    std::vector<bool> finite(mesh.corners.size(), true);
    for (std::size_t k = 0; k < mesh.corners.size(); ++k) {
        const auto& c = mesh.corners[k];
        finite[k] = std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
        if (!finite[k]) continue;
        std::uint64_t key = 0;
        for (std::size_t a = 0; a < 3; ++a)
            key = key << 21 |
                  static_cast<std::uint64_t>(std::min(most_cells_per_axis, std::floor((c[a] - low[a]) / cell)));
        std::size_t slot = mix(key) & (slots - 1);
        while (keys[slot] != empty_key && keys[slot] != key) slot = (slot + 1) & (slots - 1);
        if (keys[slot] == empty_key) {
            if (sums.size() + 1 > slots / 2) return mesh;  // far more cells than a surface of this area crosses
            keys[slot] = key;
            cell_of_slot[slot] = static_cast<std::uint32_t>(sums.size());
            sums.push_back({0, 0, 0, 0});
        }
        std::array<double, 4>& s = sums[cell_of_slot[slot]];
        s = {s[0] + c[0], s[1] + c[1], s[2] + c[2], s[3] + 1};
        cell_of_corner[k] = cell_of_slot[slot];
    }
    for (const auto& s : sums)
        out.corners.push_back(
            {static_cast<float>(s[0] / s[3]), static_cast<float>(s[1] / s[3]), static_cast<float>(s[2] / s[3])});
    // Non-finite corners stay, each as its own corner, so that the caller sees them.
    for (std::size_t k = 0; k < mesh.corners.size(); ++k)
        if (!finite[k]) {
            kept_as[k] = static_cast<std::uint32_t>(out.corners.size());
            out.corners.push_back(mesh.corners[k]);
        }
    auto index = [&](std::uint32_t k) { return finite[k] ? cell_of_corner[k] : kept_as[k]; };
    for (const auto& t : mesh.triangles) {
        std::array<std::uint32_t, 3> r{index(t[0]), index(t[1]), index(t[2])};
        if (r[0] != r[1] && r[1] != r[2] && r[2] != r[0]) out.triangles.push_back(r);
    }
    return out;
}

}  // namespace geometry
