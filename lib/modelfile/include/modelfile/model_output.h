// The last steps of every import but writing: objects become solids (each exactly as it
// is, or fitted to the tables), and a written model file is checked to be one the viewer
// is sure to load.
#pragma once

#include <string>
#include <vector>

#include "mesh/mesh_placement.h"
#include "modelfile/solid_writer.h"

namespace modelfile {

using geometry::vec3;
using mesh::mesh_object;

// What the report says of an object beside its counts.
struct fit_note {
    std::string summary;       // "exact", or the fit's pieces and its error on the part's surface
    std::string against_hull;  // a fit's distance from the part's convex hull, for a line of its own
};

// A point as the reports print it: "(x, y, z)".
std::string point_text(const vec3& p);

// True if each closed shell of s (a fit's piece) encloses volume for its own size, as a
// fit makes every piece: the check a written fit must pass.
bool every_piece_has_volume(const solid& s);

// The solids for the objects, exactly or fitted, with a note for each. A fit reduces very
// large objects (reduce_for_fitting), on a copy. False if any is refused. messages gets,
// in order, the lines the user is to read about the objects: every refused object's
// problem, and notes (an exact object's faces turned outward).
bool make_solids(const std::vector<mesh_object>& meshes, bool fit, std::vector<solid>& solids,
                 std::vector<fit_note>& notes, std::vector<std::string>& messages);

// What is wrong with the model just written at path from solids, or "" if nothing: it
// must load in the viewer, a fit must draw no warning from the checker (but for the
// object count), and each of a fit's pieces must be a closed solid with volume. Anything
// found is a fault of the tool, never the user's.
std::string written_model_fault(const std::string& path, bool fit, const std::vector<solid>& solids);

}  // namespace modelfile
