// The boundary walk.
#include "model/face_walk.h"

walk_stop trace_face(const face* f, int& no_edge, edge_buffer& walked) {
    no_edge = 0;
    const edge* start = f->edge;
    if (start == nullptr) return {walk_end::missing_next, nullptr};
    // An edge is listed only after its corner is found, so every listed edge gives one; a loop
    // that never comes back to the start edge ends as too_long after max_corners edges.
    for (const edge* e = start; no_edge < max_corners;) {
        if (corner_of(e, f) == nullptr) return {walk_end::missing_corner, e};
        walked[static_cast<std::size_t>(no_edge++)] = e;
        const edge* next = next_of(e, f);
        if (next == nullptr) return {walk_end::missing_next, e};
        if (next == start) return {walk_end::closed, nullptr};
        e = next;
    }
    return {walk_end::too_long, nullptr};
}
