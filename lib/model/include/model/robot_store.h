// The robot store: the model's winged-edge tables and the arm's pose, static for the
// whole process. The reader fills the tables once; the pose steps are the only writers
// of the angles; drawing only reads.
#pragma once

#include <array>
#include <cstdint>

#include "view/view_geometry.h"

// Capacities are totals over all objects together, not per object.
constexpr int MAX_OBJECT = 10;
constexpr int MAX_FACE = 50;
constexpr int MAX_EDGE = 100;
constexpr int MAX_VERTEX = 100;

struct face;

// One corner point of the model, in world units.
struct vertex {
    std::array<float, 3> xyz;
};

// One edge of an object's surface. Walking face1's boundary uses vertex1 and next1;
// walking any other face uses vertex0 and next0.
struct edge {
    vertex* vertex0;  // corner contributed when a face other than face1 is walked
    vertex* vertex1;  // corner contributed when face1 is walked
    edge* next0;      // the edge after this one on the boundary of face0 (any face but face1)
    edge* next1;      // the edge after this one on face1's boundary
    face* face0;      // first face beside the edge; stored, never followed
    face* face1;      // second face beside the edge; selects which side a walk takes
};

// One planar convex polygon of an object's surface.
struct face {
    struct edge* edge;  // a boundary edge: the walk starts and ends here
    face* next;         // the next face of the object's face list, or null at its end
};

// objects[i] is the first face of object i's face list, or null for an empty slot.
extern std::array<face*, MAX_OBJECT> objects;
extern std::array<face, MAX_FACE> faces;
extern std::array<edge, MAX_EDGE> edges;
extern std::array<vertex, MAX_VERTEX> vertices;
extern std::int32_t no_object;

// The pose in whole degrees. Steps keep the sign of the dividend (C++'s %), so an
// angle stays within -350..350 and is never folded into 0..359.
extern std::int32_t base_angle;    // turns objects 0, 1, 2 about z
extern std::int32_t joint1_angle;  // turns objects 1, 2 about (0, -1, 0) through the origin
extern std::int32_t joint2_angle;  // turns object 2 about (0, -1, 0) through (40, 0, 0)

void base_angle_plus();
void base_angle_minus();
void joint1_angle_plus();
void joint1_angle_minus();
void joint2_angle_plus();
void joint2_angle_minus();

// Back to the state at process start: empty tables and the rest pose. For tests and
// tools that load several models in one process; the viewer never calls it.
void clear_robot_store();
