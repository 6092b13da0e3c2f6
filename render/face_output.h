// Turns an object's faces into lit GL polygons: each face's boundary is walked through
// the edge records, given one normal, and sent as a GL_POLYGON in immediate mode.
#pragma once

#include <array>

#include "model/robot_store.h"

// The corner buffer of one face walk; a boundary longer than this is not drawn.
constexpr int max_corners = 100;

using corner = std::array<float, 3>;
using corner_buffer = std::array<corner, max_corners>;

// Walks face f from its start edge, writing one corner per edge visited. Returns true
// if the walk came back to the start edge; false if it met a missing link or would
// pass max_corners (no_vertex then counts the corners gathered so far).
bool get_face_vertices(const face* f, int& no_vertex, corner_buffer& vertex_data);

// The unit normal of a walked face: (C - B) x (A - B) from its first three corners A, B,
// C; where that has no usable length (collinear or overflowing corners), the normal of
// the whole polygon by Newell's method. Returns false if the face has no area at all
// (or fewer than 3 corners): such a face is not drawn.
bool face_normal(const corner_buffer& vertex_data, int no_vertex, corner& normal);

// Emits every face of the face list starting at first (null draws nothing). Sets no
// material and no transform: the caller has.
void draw_object(const face* first);
