// A very large mesh made smaller for fitting, keeping its surface: corners are gathered
// into the cells of a grid and each cell's become one, at their mean; triangles whose
// corners fall into fewer than three cells go. On a finely divided part (a turned housing
// of a million triangles) the surface moves by far less than a cell, and the fit, which
// measures itself against that surface, gets tens of thousands of triangles instead.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace geometry {

// Parts with more triangles than this are reduced; fewer come through as they are.
constexpr std::size_t reduce_above = 100000;

// About how many triangles a reduced part keeps.
constexpr std::size_t reduced_triangles = 60000;

struct float_mesh {
    std::vector<std::array<float, 3>> corners;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// The mesh with its corners gathered into grid cells sized for about `target` triangles
// (never coarser than a 200th of the mesh's largest side, however small the target), and
// how large the cells were. Non-finite corners are kept as they are, for the caller to
// refuse.
float_mesh reduce_surface(const float_mesh& mesh, std::size_t target, double& cell);

}  // namespace geometry
