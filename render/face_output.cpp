// Face walks, face normals and polygon output for one object.
#include "render/face_output.h"

#include <GL/gl.h>

#include <cmath>

// Fills vertex_data with the xyz of the corner that each walked edge gives face f, for the first
// no_vertex edges that walk_face produced, and passes on walk_face's result, on which draw_object
// skips the face.
bool get_face_vertices(const face* f, int& no_vertex, corner_buffer& vertex_data) {
    edge_buffer walked;
    bool closed = walk_face(f, no_vertex, walked);
    for (int k = 0; k < no_vertex; ++k)
        vertex_data[static_cast<std::size_t>(k)] = corner_of(walked[static_cast<std::size_t>(k)], f)->xyz;
    return closed;
}

namespace {

// !(length > 0.0) also catches NaN, so a zero, negative, NaN or infinite length returns false and
// leaves normal as it was; the division is done in double and only the result is narrowed to
// float.
bool unit_normal(double x, double y, double z, double length, corner& normal) {
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    normal = {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
    return true;
}

}  // namespace

// Newell's method, in double so that corners near the float range cannot overflow it.
bool polygon_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal) {
    double x = 0.0, y = 0.0, z = 0.0;
    for (int k = 0; k < no_vertex; ++k) {
        const corner& a = vertex_data[static_cast<std::size_t>(k)];
        // The modulo closes the loop from the last corner back to the first and needs no_vertex >
        // 0, which face_normal ensures. For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the
        // third edge adds to z, (1 - 0) * (1 + 1) = 2, twice the area, which normalizes to (0, 0,
        // 1).
        const corner& b = vertex_data[static_cast<std::size_t>((k + 1) % no_vertex)];
        x += (static_cast<double>(a[1]) - b[1]) * (static_cast<double>(a[2]) + b[2]);
        y += (static_cast<double>(a[2]) - b[2]) * (static_cast<double>(a[0]) + b[0]);
        z += (static_cast<double>(a[0]) - b[0]) * (static_cast<double>(a[1]) + b[1]);
    }
    return unit_normal(x, y, z, std::sqrt(x * x + y * y + z * z), normal);
}

bool corner_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal) {
    if (no_vertex < 3) return false;
    const corner& a = vertex_data[0];
    const corner& b = vertex_data[1];
    const corner& c = vertex_data[2];
    corner vec0{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    corner vec1{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    corner n{vec0[1] * vec1[2] - vec0[2] * vec1[1], vec0[2] * vec1[0] - vec0[0] * vec1[2],
             vec0[0] * vec1[1] - vec0[1] * vec1[0]};
    // A sum too large for float becomes infinity and collinear corners give 0; either way
    // unit_normal refuses, and face_normal then falls back to polygon_normal.
    float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];  // in float, then widened
    double length = std::sqrt(static_cast<double>(squared));
    return unit_normal(n[0], n[1], n[2], length, normal);
}

bool face_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal) {
    return no_vertex >= 3 &&
           (corner_normal(vertex_data, no_vertex, normal) || polygon_normal(vertex_data, no_vertex, normal));
}

void draw_object(const face* first) {
    corner_buffer vertex_data;
    int no_vertex = 0;
    corner normal;
    // A face list is at most MAX_FACE long; the bound keeps a corrupt list from spinning.
    int listed = 0;
    for (const face* f = first; f != nullptr && listed < MAX_FACE; f = f->next, ++listed) {
        // no_vertex and vertex_data are reused from face to face; only the first no_vertex entries
        // belong to the current face.
        if (!get_face_vertices(f, no_vertex, vertex_data)) continue;
        if (!face_normal(vertex_data, no_vertex, normal)) continue;
        glBegin(GL_POLYGON);
        // The one normal is set before any vertex, so the whole polygon is lit flat.
        glNormal3f(normal[0], normal[1], normal[2]);
        for (int k = 0; k < no_vertex; ++k) {
            const corner& v = vertex_data[static_cast<std::size_t>(k)];
            glVertex3f(v[0], v[1], v[2]);
        }
        glEnd();
    }
}
