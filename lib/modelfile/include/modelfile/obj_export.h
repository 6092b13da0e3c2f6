// Writes a loaded model as a Wavefront OBJ file, for viewing in any mesh tool.
#pragma once

#include <cstdio>

namespace modelfile {

// Every object becomes a named OBJ object (object0, object1, ...), with the faces its
// face list reaches, in list order, corners in walk order, so a mesh tool's normals come
// out as the viewer's. Returns false if writing failed.
bool write_obj(std::FILE* out, const char* source_name);

}  // namespace modelfile
