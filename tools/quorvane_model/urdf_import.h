// quorvane-model import ROBOT.urdf: a URDF robot into a three-object model in one run.
// The robot is read, its arm mapped onto the viewer's (arm_mapping.h), every link's
// shapes placed in the shown pose and gathered into the base, link 1 and link 2, and
// the three fitted to the tables together.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mesh/mesh_placement.h"

struct urdf_options {
    std::string path;                          // the URDF
    std::vector<std::string> joint_names;      // --joints: none, or the base, joint 1 and joint 2
    bool collision = false;                    // take the collision shapes, not the visual ones
    bool arm_only = false;                     // leave out the base's branches that move by joints of their own
    std::vector<std::string> package_folders;  // --package-path, in order
    std::map<std::string, std::string> named_packages;  // --package-path NAME=DIR
    std::string out;                           // -o
};

// Returns the exit status: 0 written; 1 refused, with one line saying why, or not written;
// 2 the output is one of the meshes the robot names.
int import_urdf(const urdf_options& options);

// The robot's three objects as the import places them (base, link 1, link 2), each
// link's shapes a group of its own, without fitting or writing anything: for measuring
// a model against the robot's own surface. Returns the status the import would have
// refused with (printing its one line), or 0.
int place_urdf_robot(const urdf_options& options, std::vector<mesh_object>& objects);
