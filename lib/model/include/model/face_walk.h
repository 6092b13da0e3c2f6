// The boundary walk of a face through the winged-edge records: the one rule by which the
// reader checks a model, drawing turns faces into polygons, and the tools read them.
#pragma once

#include <array>

#include "model/robot_store.h"

// The longest boundary a face may have: drawing's corner buffer holds this many corners.
constexpr int max_corners = 100;

using edge_buffer = std::array<const edge*, max_corners>;

// The corner an edge gives the face being walked, and the edge after it on that face.
// Only face1 is compared: any other face, face0 or not, walks the vertex0/next0 side.
inline const vertex* corner_of(const edge* e, const face* f) { return e->face1 == f ? e->vertex1 : e->vertex0; }
inline const edge* next_of(const edge* e, const face* f) { return e->face1 == f ? e->next1 : e->next0; }

// How a walk ended, and where it stopped when it did not close.
enum class walk_end {
    closed,          // back at the start edge
    missing_corner,  // at: an edge that gives this face no corner
    missing_next,    // at: an edge with no next edge on this face (or the face has no start edge: at is null)
    too_long,        // past max_corners edges without coming back
};

struct walk_stop {
    walk_end end;
    const edge* at;
};

// Walks face f's boundary from its start edge, listing each edge visited in walked and
// counting them in no_edge (so far, when the walk does not close).
walk_stop trace_face(const face* f, int& no_edge, edge_buffer& walked);

// The same, only asking whether the walk came back to its start edge.
inline bool walk_face(const face* f, int& no_edge, edge_buffer& walked) {
    return trace_face(f, no_edge, walked).end == walk_end::closed;
}
