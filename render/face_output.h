// Turns an object's faces into lit GL polygons: each face's boundary is walked through
// the edge records, given one normal, and sent as a GL_POLYGON in immediate mode.
#pragma once

#include <array>

#include "model/face_walk.h"
#include "model/robot_store.h"

using corner = std::array<float, 3>;
using corner_buffer = std::array<corner, max_corners>;

// Walks face f (see walk_face) into its corners, one per edge visited, in walk order.
bool get_face_vertices(const face* f, int& no_vertex, corner_buffer& vertex_data);

// The unit normal of a walked face: (C - B) x (A - B) from its first three corners A, B,
// C; where that has no usable length (collinear or overflowing corners), the normal of
// the whole polygon. Returns false if the face has no area at all (or fewer than 3
// corners): such a face is not drawn.
bool face_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal);

// The two halves of face_normal: from the first three corners only, and from the whole
// polygon by Newell's method. Each returns false where its normal has no usable length.
bool corner_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal);
bool polygon_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal);

// Emits every face of the face list starting at first (null draws nothing). Sets no
// material and no transform: the caller has.
void draw_object(const face* first);
