// Looks over a model the reader has loaded, as a modelling tool would: is each object a
// closed surface whose faces are flat, convex and turned outward, are its records linked
// the way its walks use them, and is anything left unused. Adds a warning for each doubt
// and returns a summary per object.
#pragma once

#include <array>
#include <vector>

#include "check/diagnostics.h"
#include "geometry/vec3.h"

namespace check {

struct object_summary {
    int listed_faces;
    bool closed;    // every edge walked once each way by listed faces, corners in step
    double volume;  // meaningful only when closed; negative when faces point inward
    geometry::vec3 low = geometry::vec3::Zero(),
                   high = geometry::vec3::Zero();  // bounding box of the object's vertices
};

std::vector<object_summary> survey_model(diagnostics& d);

}  // namespace check
