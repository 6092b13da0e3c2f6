// Brings meshes from modelling tools (OBJ, STL, PLY, glTF and the rest Assimp reads) into
// a model file: each mesh becomes one closed solid whose coplanar triangles are merged
// into convex faces, turned to face outward, with its winged-edge links built.
#pragma once

#include <array>
#include <string>
#include <vector>

struct mesh_source {
    std::string path;
    double scale = 1.0;                  // applied first
    std::array<double, 3> translate{};   // then this
};

// Each source file, or each named object within one, becomes the next model object, in
// order (the first is the base). Refuses, with a message naming the object, a mesh that
// is not a closed surface turned one way or that does not fit the tables. Writes out_path
// through a temporary file, so a failed import leaves no half-written model. Returns
// false when refused or not written.
bool import_meshes(const std::vector<mesh_source>& sources, const char* out_path);
