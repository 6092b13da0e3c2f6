// Does a robot's arm stay in the viewer's window as the user poses it? A URDF import's
// placement is fixed by the robot's joints, so no --scale can help; what the user can
// use is which poses take part of the arm out of view. Every pose the keys reach (each
// joint in steps of 10 degrees) is tried.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/vec3.h"

namespace check {

using geometry::vec3;

struct arm_framing {
    int poses = 0;                 // poses tried
    int poses_out = 0;             // poses in which some corner leaves the window
    std::array<int, 3> example{};  // the one of them nearest the rest pose
    int object = 0;                // what leaves the window there
    std::string where;             // "the top", "the left side", ..., or "nearer than the camera's near plane"
};

// The base's, link 1's and link 2's corners, in model units at the rest pose.
arm_framing frame_arm(const std::array<std::vector<vec3>, 3>& corners);

}  // namespace check
