// import --fit's last step but writing: every object fitted as a union of convex pieces
// (or kept as it is), the tables shared among them, and each choice measured against
// the object's own surface for the report.
#pragma once

#include <vector>

#include "geometry/exact_solid.h"
#include "mesh/mesh_placement.h"
#include "modelfile/model_output.h"
#include "modelfile/solid_writer.h"

namespace modelfile {

using geometry::exact_solid;
using mesh::mesh_object;

// Fits the objects, or refuses, adding each object's problem to messages, or why the
// objects cannot share the tables. exact[i] is object i's own shape where has_exact[i].
bool fit_to_tables(const std::vector<mesh_object>& meshes, const std::vector<exact_solid>& exact,
                   const std::vector<bool>& has_exact, std::vector<solid>& solids, std::vector<fit_note>& notes,
                   std::vector<std::string>& messages);

}  // namespace modelfile
