// glBegin ... glEnd. Each vertex is lit and projected as it comes, with the normal current
// at that moment, so a normal given once before a face's first corner serves all of its
// corners, as in GL. At glEnd the primitive goes to WebGL, a polygon as a triangle fan
// from its first corner, which covers a convex polygon exactly.
#include <GL/gl.h>

#include "fixed_function.h"

namespace {

// Far above the viewer's 100 corners a face; corners past it are dropped.
constexpr int max_vertices = 1024;

bool inside_begin = false;
GLenum webgl_mode = GL_TRIANGLE_FAN;
vector3 current_normal{0.0F, 0.0F, 1.0F};
std::array<float, max_vertices * floats_per_vertex> primitive;
int no_vertex = 0;

// WebGL draws points, lines, triangles, strips and fans under GL 1.x's own numbers; a
// polygon becomes a fan. Quadrilaterals the viewer never sends.
bool webgl_mode_of(GLenum mode, GLenum& out) {
    if (mode == GL_POLYGON) {
        out = GL_TRIANGLE_FAN;
        return true;
    }
    out = mode;
    return mode <= GL_TRIANGLE_FAN;
}

}  // namespace

void glBegin(GLenum mode) {
    inside_begin = webgl_mode_of(mode, webgl_mode);
    no_vertex = 0;
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { current_normal = {x, y, z}; }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!inside_begin || no_vertex == max_vertices) return;
    const matrix4& modelview = modelview_matrix();
    vector4 eye_position = transform(modelview, {x, y, z, 1.0F});
    vector4 clip_position = transform(projection_matrix(), eye_position);
    vector4 color = vertex_color(eye_position, eye_normal(modelview, current_normal));
    float* out = &primitive[static_cast<std::size_t>(no_vertex * floats_per_vertex)];
    for (std::size_t k = 0; k < 4; ++k) {
        out[k] = clip_position[k];
        out[4 + k] = color[k];
    }
    ++no_vertex;
}

void glEnd() {
    if (inside_begin && no_vertex > 0) draw_vertices(webgl_mode, primitive.data(), no_vertex);
    inside_begin = false;
    no_vertex = 0;
}
