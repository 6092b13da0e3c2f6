// Where each record of the last model file read came from: the file's own object-local
// indices and the lines they were on. The reader fills these beside the store; messages
// and the model checker read them. Drawing never does.
#pragma once

#include <array>
#include <cstdint>

#include "model/robot_store.h"

struct object_record {
    std::int32_t first_face;
    int first_face_line;
    int face_base, edge_base, vertex_base;  // where the object's slices begin in the tables
    std::int32_t no_f, no_e, no_v;
};

struct face_record {
    std::int32_t edge_index;
    std::int32_t next_index;  // -1 ends the face list
    int line;
};

struct edge_record {
    std::array<std::int32_t, 2> vertex_index;
    std::array<std::int32_t, 2> next_index;
    std::array<std::int32_t, 2> face_index;
    int vertex_line;  // the line holding vertex0 and vertex1
    int link_line;    // the line holding next0, next1, face0 and face1
};

extern std::array<object_record, MAX_OBJECT> object_records;
extern std::array<face_record, MAX_FACE> face_records;
extern std::array<edge_record, MAX_EDGE> edge_records;
extern std::array<int, MAX_VERTEX> vertex_lines;
extern int object_count_line;
extern int trailing_line;  // line of the first token after the last object; 0 if none
