// Reads model text as the file format defines it into each object's faces, given as
// corner loops in boundary-walk order. It serves the tests' expectations, so it trusts
// well-formed input and throws std::runtime_error on anything it cannot follow.
#pragma once

#include <string>
#include <vector>

#include "scene_math.h"

using polygon = std::vector<vec3>;
using object_faces = std::vector<polygon>;  // in face-list order

std::vector<object_faces> read_model_faces(const std::string& text);

std::string read_text_file(const std::string& path);
