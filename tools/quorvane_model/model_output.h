// The last steps of every import: objects become solids (each exactly as it is, or
// fitted to the tables), the solids become a model file the viewer is sure to load, and
// the user learns what was made: each object's faces, box and, for a fit, its error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mesh_placement.h"
#include "model_writer/solid_writer.h"

// The placement the camera-framing advice may suggest changing (import's --scale and
// --translate); URDF imports place by the robot and leave it empty, and are told instead
// which of the viewer's poses take the arm out of view.
struct framing_hint {
    bool applies = false;
    double scale = 1;
    vec3 translate{};
    bool robot = false;
};

// What the report says of an object beside its counts.
struct fit_note {
    std::string summary;       // "exact", or the fit's pieces and its error on the part's surface
    std::string against_hull;  // a fit's distance from the part's convex hull, for a line of its own
};

// True if each closed shell of s (a fit's piece) encloses volume for its own size, as a
// fit makes every piece: the check a written fit must pass.
bool every_piece_has_volume(const solid& s);

// The solids for the objects, exactly or fitted, with a note for each. A fit reduces very
// large objects (reduce_for_fitting), on a copy. False, with every
// object's problem printed, if any is refused.
bool make_solids(const std::vector<mesh_object>& meshes, bool fit, std::vector<solid>& solids,
                 std::vector<fit_note>& notes);

// Builds, writes and reports. Returns the exit status: 0 written; 1 refused (every
// object's problem is printed, and nothing else) or not written. before_report, if
// given, prints what the caller has to say once every check that can refuse has passed:
// only a failure to put the finished file in place can follow it.
int write_model_from(std::vector<mesh_object> meshes, bool fit, const std::string& out_path,
                     const framing_hint& hint, const std::function<void()>& before_report = {});
