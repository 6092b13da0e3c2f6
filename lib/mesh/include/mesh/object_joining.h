// The objects of an import of several mesh files. Each part of a file is an object of its
// own, unless there are more parts than the viewer holds objects: a fit, which takes any
// shape, then fits each file's parts as one object, each part a group of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mesh/mesh_placement.h"

namespace mesh {

// One file's parts, each placed as an object.
struct file_objects {
    std::string name;  // how messages name the file, and the object its parts join into
    std::vector<mesh_object> parts;
};

std::size_t part_count(const std::vector<file_objects>& files);

// Whether the files' parts are more than the viewer's objects.
bool more_parts_than_objects(const std::vector<file_objects>& files);

// The file's parts as one object named after the file, each part a group of it. The
// triangles the files held add up; slivers left out were noted with their parts.
mesh_object joined_parts(const file_objects& file);

// The objects in file order: every part, or with join_each_file one object a file. A
// file with no parts placed gives none.
std::vector<mesh_object> objects_of_files(const std::vector<file_objects>& files, bool join_each_file);

}  // namespace mesh
