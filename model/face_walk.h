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

// Walks face f's boundary from its start edge, listing each edge visited. Returns true
// if the walk came back to the start edge; false if it met a missing link or would pass
// max_corners edges (no_edge then counts the edges listed so far).
bool walk_face(const face* f, int& no_edge, edge_buffer& walked);
