// How a URDF robot becomes the viewer's arm: which three joints are its base, joint 1 and
// joint 2, the pose it is shown in at the viewer's 0,0,0, and the one rigid map and scale
// that take the robot's root frame to model units. The mapping is exact, so that anyone
// can work it out by hand:
//   z       the first joint's axis, the way that has a non-negative z in the root frame;
//   pose    every joint at 0 but the second, which is turned, by the smaller angle (at a
//           tie, the positive one), until the perpendicular from its axis to the third
//           axis is at right angles to the first axis. The perpendicular is taken through
//           the third joint's origin: axes a fraction of a degree from parallel meet far
//           away, but the upper arm is where the joints are;
//   origin  the point of the second axis nearest the first axis;
//   x       along that perpendicular, toward the third axis; y = z x x;
//   scale   40 over the length of the perpendicular, so the elbow lands at (40, 0, 0).
// Object 0 holds the links the second joint does not move, object 1 those it moves and
// the third does not, object 2 those the third moves.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "urdf/urdf_robot.h"

namespace urdf {

constexpr double axis_tolerance_degrees = 1;  // how far the axes may be from the viewer's
constexpr double shoulder_miss_share = 0.01;  // of the upper arm's length: a miss worth a warning

// The joints named (base, joint 1, joint 2; empty names: chosen by their axes, as
// arm_joints.h says). False, with why, if they cannot be found, do not turn, or do not
// lie on one path from the root in that order, or if the robot has no arm, or several,
// that the axes would choose.
bool choose_joints(const urdf_robot& robot, const std::vector<std::string>& names, std::array<int, 3>& joints,
                   std::string& why);

struct arm_mapping {
    std::array<int, 3> joints{};  // the robot's joints for the base, joint 1 and joint 2
    double reference_angle = 0;   // of the second joint, radians, in the shown pose
    vec3 x = vec3::Zero(), y = vec3::Zero(), z = vec3::Zero(),
         origin = vec3::Zero();                    // the model's axes and origin in the root frame
    double upper_arm = 0;                          // from the second axis to the third, URDF units
    double scale = 0;                              // model units per URDF unit
    double shoulder_miss = 0;                      // how far the second axis misses the first, URDF units
    std::array<bool, 3> same_direction{};          // the viewer's positive turn is the joint's own
    affine_map to_model = affine_map::Identity();  // root frame to model units
    std::vector<affine_map> link_frames;           // each link's frame in the root frame, in the shown pose
    std::vector<int> object_of_link;               // 0, 1 or 2
};

// Works the mapping out. False, with why, if the axes are too far from the viewer's (the
// second more than 1 degree from a right angle to the first, the third more than 1
// degree from parallel to the second), an axis has no direction, or the second and third
// axes are no distance apart.
bool map_arm(const urdf_robot& robot, const std::array<int, 3>& joints, arm_mapping& mapping, std::string& why);

}  // namespace urdf
