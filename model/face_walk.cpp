// The boundary walk.
#include "model/face_walk.h"

bool walk_face(const face* f, int& no_edge, edge_buffer& walked) {
    no_edge = 0;
    const edge* start = f->edge;
    const edge* e = start;
    while (e != nullptr && corner_of(e, f) != nullptr && no_edge < max_corners) {
        walked[static_cast<std::size_t>(no_edge++)] = e;
        e = next_of(e, f);
        if (e == start) return true;
    }
    return false;
}
