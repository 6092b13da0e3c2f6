// Walking an object's faces for the tests.
#include "walked_faces.h"

#include <cstddef>

#include "model/face_walk.h"

std::vector<walked_face> walked_faces(int object) {
    std::vector<walked_face> walked;
    int listed = 0;
    for (const face* f = objects[static_cast<std::size_t>(object)]; f != nullptr && listed < MAX_FACE;
         f = f->next, ++listed) {
        edge_buffer buffer;
        int n = 0;
        walked_face w;
        w.closed = walk_face(f, n, buffer);
        for (int k = 0; k < n; ++k) {
            const edge* e = buffer[static_cast<std::size_t>(k)];
            const vertex* v = corner_of(e, f);
            w.corners.push_back({v->xyz[0], v->xyz[1], v->xyz[2]});
            w.edges.push_back(e);
        }
        walked.push_back(w);
    }
    return walked;
}
