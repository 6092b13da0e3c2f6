// Face walks into corners, and the normal the viewer lights each face by.
#include "model/face_normal.h"

#include <cmath>

bool get_face_vertices(const face* f, int& no_vertex, corner_buffer& vertex_data) {
    edge_buffer walked;
    bool closed = walk_face(f, no_vertex, walked);
    // The walk's edges are turned into corners even when it does not close, with no_vertex
    // counting those walked so far; trace_face lists only edges that give a corner, so corner_of
    // is not null here.
    for (int k = 0; k < no_vertex; ++k)
        vertex_data[static_cast<std::size_t>(k)] = corner_of(walked[static_cast<std::size_t>(k)], f)->xyz;
    return closed;
}

namespace {

bool unit_normal(double x, double y, double z, double length, corner& normal) {
    // The negated test also refuses a NaN length; on false, normal is left as it was.
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    normal = {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
    return true;
}

}  // namespace

bool polygon_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal) {
    auto [x, y, z] = newell_sum(vertex_data, static_cast<std::size_t>(no_vertex));
    return unit_normal(x, y, z, std::sqrt(x * x + y * y + z * z), normal);
}

bool corner_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal) {
    if (no_vertex < 3) return false;
    const corner& a = vertex_data[0];
    const corner& b = vertex_data[1];
    const corner& c = vertex_data[2];
    // With A = (1, 0, 0), B = (0, 0, 0) and C = (0, 1, 0): vec0 = (0, 1, 0), vec1 = (1, 0, 0), and
    // n = (0, 0, -1).
    corner vec0{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    corner vec1{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    corner n{vec0[1] * vec1[2] - vec0[2] * vec1[1], vec0[2] * vec1[0] - vec0[0] * vec1[2],
             vec0[0] * vec1[1] - vec0[1] * vec1[0]};
    float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];  // in float, then widened
    // Large corners can overflow squared to infinity, which unit_normal refuses, so face_normal
    // falls back to the polygon normal summed in double.
    double length = std::sqrt(static_cast<double>(squared));
    return unit_normal(n[0], n[1], n[2], length, normal);
}

bool face_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal) {
    // The polygon normal is computed only when the three-corner normal fails.
    return no_vertex >= 3 &&
           (corner_normal(vertex_data, no_vertex, normal) || polygon_normal(vertex_data, no_vertex, normal));
}
