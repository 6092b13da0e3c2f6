// Writes a loaded model as a Wavefront OBJ file, for viewing in any mesh tool.
#pragma once

// Every object becomes a named OBJ object (object0, object1, ...), with the faces its
// face list reaches, in list order, corners in walk order, so a mesh tool's normals come
// out as the viewer's. Writes to a temporary file and renames it into place; returns
// false, leaving nothing behind, if that fails.
bool export_obj(const char* source_name, const char* out_path);
