// Face walks, face normals and polygon output for one object.
#include "render/face_output.h"

#include <GL/gl.h>

void draw_object(const face* first) {
    corner_buffer vertex_data;
    int no_vertex = 0;
    corner normal;
    // A face list is at most MAX_FACE long; the bound keeps a corrupt list from spinning.
    int listed = 0;
    for (const face* f = first; f != nullptr && listed < MAX_FACE; f = f->next, ++listed) {
        if (!get_face_vertices(f, no_vertex, vertex_data)) continue;
        if (!face_normal(vertex_data, no_vertex, normal)) continue;
        glBegin(GL_POLYGON);
        glNormal3f(normal[0], normal[1], normal[2]);
        for (int k = 0; k < no_vertex; ++k) {
            const corner& v = vertex_data[static_cast<std::size_t>(k)];
            glVertex3f(v[0], v[1], v[2]);
        }
        glEnd();
    }
}
