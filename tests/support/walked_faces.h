// The faces of an object of the loaded model, each walked as the viewer walks it: the one
// walk over a face list that the tests share.
#pragma once

#include <vector>

#include "geometry/vec3.h"
#include "model/robot_store.h"

struct walked_face {
    std::vector<geometry::vec3> corners;  // in walk order
    std::vector<const edge*> edges;       // the edges walked, one per corner
    bool closed = false;                  // the walk came back to its first edge
};

// Object `object`'s face list, in list order (at most MAX_FACE faces).
std::vector<walked_face> walked_faces(int object);
