// OBJ output. Vertex numbers in OBJ count from 1 over the whole file, which is exactly a
// vertex's table position plus one, since every object's vertices are written in order.
#include "modelfile/obj_export.h"

#include <cstdio>

#include "model/face_walk.h"
#include "model/model_records.h"
#include "model/robot_store.h"

namespace modelfile {

bool write_obj(std::FILE* out, const char* source_name) {
    std::fprintf(out, "# %s, exported by quorvane-model: faces in list order, corners in walk order\n", source_name);
    for (int i = 0; i < no_object; ++i) {
        const object_record& o = object_records[static_cast<std::size_t>(i)];
        std::fprintf(out, "o object%d\n", i);
        for (int k = 0; k < o.no_v; ++k) {
            const vertex& v = vertices[static_cast<std::size_t>(o.vertex_base + k)];
            std::fprintf(out, "v %.9g %.9g %.9g\n", double{v.xyz[0]}, double{v.xyz[1]}, double{v.xyz[2]});
        }
        for (const face* f = objects[static_cast<std::size_t>(i)]; f != nullptr; f = f->next) {
            edge_buffer walked;
            int n = 0;
            walk_face(f, n, walked);
            if (n < 3) continue;  // no area: the viewer does not draw it either
            std::fputc('f', out);
            for (int k = 0; k < n; ++k) {
                const vertex* v = corner_of(walked[static_cast<std::size_t>(k)], f);
                std::fprintf(out, " %td", v - vertices.data() + 1);
            }
            std::fputc('\n', out);
        }
    }
    return std::ferror(out) == 0;
}

}  // namespace modelfile
