// quorvane-model import ROBOT.urdf: a URDF robot into a three-object model in one run.
// The robot is read and placed (urdf/robot_import.h), and the three objects fitted to
// the tables together and written.
#pragma once

#include <string>

#include "urdf/robot_import.h"

namespace quorvane_model {

using urdf::urdf_options;

// Returns the exit status: 0 written; 1 refused, with one line saying why, or not written;
// 2 the output is one of the files the import reads.
int import_urdf(const urdf_options& options, const std::string& out);

}  // namespace quorvane_model
