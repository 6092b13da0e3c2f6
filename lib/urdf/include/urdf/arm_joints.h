// Which of a robot's joints become the viewer's base, joint 1 and joint 2 when the user
// does not name them, chosen as a person would, by the axes (all joints at 0, in the root
// frame), along each path down from the root:
//   the base    the first turning (revolute or continuous) joint;
//   joint 1     the next turning joint whose axis is within 1 degree of a right angle to
//               the base's;
//   joint 2     the next turning joint after that whose axis is within 1 degree of
//               parallel to joint 1's, at a distance from it (the upper arm).
// Turning joints passed over (a roll joint between shoulder and elbow, as on most 7-axis
// arms) are held at 0. One arm found in the whole tree is the arm, whatever other
// branches (a head, wheels, fingers) hold; several, or none, refuse with a --joints line
// to paste. And, for --arm-only, which branches of the base lead off through joints of
// their own.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "urdf/urdf_robot.h"

namespace urdf {

// The arm by the rule above; false with why (one line) if the robot has none or several.
bool choose_arm_by_axes(const urdf_robot& robot, std::array<int, 3>& joints, std::string& why);

// The turning joints on the path from the root to joint 2 that are none of the three:
// the viewer holds them at 0. Each with where it stands: "before the base", "between the
// base and joint 1", "between joint 1 and joint 2".
struct held_joint {
    int joint;
    const char* where;
};
std::vector<held_joint> held_joints(const urdf_robot& robot, const std::array<int, 3>& joints);

// The links of object 0 that hang off the arm's chain through a joint that moves (any but
// fixed) and is not on the path from the root to joint 1: another arm, a head, wheels.
// Their object becomes -1; returns the joints where each such branch leaves, in tree
// order.
std::vector<int> leave_out_branches(const urdf_robot& robot, const std::array<int, 3>& joints,
                                    std::vector<int>& object_of_link);
// The same joints, without changing anything: what --arm-only would leave out.
std::vector<int> branches_off_the_arm(const urdf_robot& robot, const std::array<int, 3>& joints,
                                      const std::vector<int>& object_of_link);

}  // namespace urdf
