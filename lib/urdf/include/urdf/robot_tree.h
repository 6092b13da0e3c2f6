// The robot's tree as the arm's code walks it, in one place: each joint's parent link and
// each link's parent joint, the joints above a joint on its way to the root, every link's
// frame with the joints at 0 (or one of them turned), a joint's axis in the root frame;
// and the names and angles as messages give them. Indices are the tree's ints, -1 for
// none, read through urdf_robot's accessors.
#pragma once

#include <string>
#include <vector>

#include "urdf/urdf_robot.h"

namespace urdf {

// An entry of a table kept per link, per joint or per object, by the tree's int index.
template <typename Table>
decltype(auto) entry(Table& table, int i) {
    return table[static_cast<std::size_t>(i)];
}

// The joint above joint j (the parent joint of its parent link), or -1 at the root.
inline int joint_above(const urdf_robot& robot, int j) { return robot.link(robot.joint(j).parent_link).parent_joint; }

// The joints from the root down to joint j, j last.
std::vector<int> joints_down_to(const urdf_robot& robot, int j);

// True if joint upper lies on the path from the root to joint lower, above it.
bool is_above(const urdf_robot& robot, int upper, int lower);

// The links from the root down to link l, l last.
std::vector<int> links_down_to(const urdf_robot& robot, int l);

// Every link's frame in the root frame: every joint at 0, but turned at angle (radians)
// about its axis if it is given.
std::vector<affine_map> link_frames(const urdf_robot& robot, int turned = -1, double angle = 0);

// Joint j's own frame in the root frame, given the links' frames.
affine_map joint_frame(const urdf_robot& robot, const std::vector<affine_map>& frames, int j);

// A direction d of a frame in the root frame, as a unit vector (0 0 0 stays 0).
vec3 direction_in(const affine_map& frame, const vec3& d);

// How far two unit axes are, in degrees, from a right angle and from parallel.
double off_right_angle(const vec3& a, const vec3& b);
double off_parallel(const vec3& a, const vec3& b);

// The turn by angle (radians) about the unit axis a, through the origin.
affine_map rotation_about(const vec3& a, double angle);

// Names as every message of the import gives them: printable, at most 80 characters.
std::string joint_name(const urdf_robot& robot, int j);
std::string link_name(const urdf_robot& robot, int l);
std::string link_name(const urdf_robot& robot, std::size_t l);

// Numbers as a person reads them: to the given count of places without trailing zeros or
// a minus sign on 0 ("1.7", "90", "-0.5"), and one too large for that (a limit of 1e308)
// in six significant digits; angles in degrees to 0.01, in radians to 1e-6.
std::string rounded_text(double value, int places);
std::string degrees_text(double degrees);
std::string degrees_of_radians(double radians);
std::string radians_text(double radians);

}  // namespace urdf
