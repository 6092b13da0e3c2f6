// Turns an object's faces into lit GL polygons: each face's boundary is walked through
// the edge records, given one normal (model/face_normal.h), and sent as a GL_POLYGON in
// immediate mode.
#pragma once

#include "model/face_normal.h"

// Emits every face of the face list starting at first (null draws nothing). Sets no
// material and no transform: the caller has.
void draw_object(const face* first);
