// The corners of a face as the viewer walks them, and the one normal it lights the face
// by. Newell's sum lives here too, the one copy of it: the viewer's fallback normal and
// the tools' geometry both take it, so that a tool judges a face as the viewer draws it.
#pragma once

#include <array>
#include <cstddef>

#include "model/face_walk.h"
#include "model/robot_store.h"

using corner = std::array<float, 3>;
using corner_buffer = std::array<corner, max_corners>;

// Walks face f (see walk_face) into its corners, one per edge visited, in walk order.
bool get_face_vertices(const face* f, int& no_vertex, corner_buffer& vertex_data);

// The unit normal of a walked face: (C - B) x (A - B) from its first three corners A, B,
// C; where that has no usable length (collinear or overflowing corners), the normal of
// the whole polygon. Returns false if the face has no area at all (or fewer than 3
// corners): such a face is not drawn.
bool face_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal);

// The two halves of face_normal: from the first three corners only, and from the whole
// polygon by Newell's method. Each returns false where its normal has no usable length.
bool corner_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal);
bool polygon_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal);

// Newell's sum over the first n corners of a closed polygon, in double so that corners
// near the float range cannot overflow it: twice the polygon's area times its normal.
template <class Corners>
std::array<double, 3> newell_sum(const Corners& corners, std::size_t n) {
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const auto& a = corners[k];
        const auto& b = corners[(k + 1) % n];
        x += (static_cast<double>(a[1]) - b[1]) * (static_cast<double>(a[2]) + b[2]);
        y += (static_cast<double>(a[2]) - b[2]) * (static_cast<double>(a[0]) + b[0]);
        z += (static_cast<double>(a[0]) - b[0]) * (static_cast<double>(a[1]) + b[1]);
    }
    return {x, y, z};
}
