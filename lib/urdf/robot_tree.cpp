// Walking the robot's tree: links come before their children in robot.links, so one pass
// in order gives every frame, and a walk up by parent joints ends at the root.
#include "urdf/robot_tree.h"

#include <algorithm>
#include <cmath>

#include "text/line_format.h"
#include "text/printable_line.h"

namespace urdf {

using namespace geometry;

std::vector<int> joints_down_to(const urdf_robot& robot, int j) {
    std::vector<int> path;
    for (; j >= 0; j = joint_above(robot, j)) path.push_back(j);
    std::reverse(path.begin(), path.end());
    return path;
}

bool is_above(const urdf_robot& robot, int upper, int lower) {
    for (int j = joint_above(robot, lower); j >= 0; j = joint_above(robot, j))
        if (j == upper) return true;
    return false;
}

std::vector<int> links_down_to(const urdf_robot& robot, int l) {
    std::vector<int> path;
    for (; l >= 0;) {
        path.push_back(l);
        int j = robot.link(l).parent_joint;
        l = j < 0 ? -1 : robot.joint(j).parent_link;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

affine_map joint_frame(const urdf_robot& robot, const std::vector<affine_map>& frames, int j) {
    const urdf_joint& joint = robot.joint(j);
    return entry(frames, joint.parent_link) * joint.origin;
}

std::vector<affine_map> link_frames(const urdf_robot& robot, int turned, double angle) {
    std::vector<affine_map> frames(robot.links.size(), affine_map::Identity());
    for (std::size_t l = 1; l < robot.links.size(); ++l) {
        int j = robot.links[l].parent_joint;
        affine_map motion = affine_map::Identity();
        if (j == turned) motion = rotation_about(unit(robot.joint(j).axis), angle);
        frames[l] = joint_frame(robot, frames, j) * motion;
    }
    return frames;
}

vec3 direction_in(const affine_map& frame, const vec3& d) { return unit(frame.linear() * d); }

double off_right_angle(const vec3& a, const vec3& b) {
    return std::asin(std::fmin(1.0, std::fabs(a.dot(b)))) * degrees_per_radian;
}

double off_parallel(const vec3& a, const vec3& b) {
    return std::asin(std::fmin(1.0, a.cross(b).norm())) * degrees_per_radian;
}

affine_map rotation_about(const vec3& a, double angle) { return affine_map(Eigen::AngleAxisd(angle, a)); }

std::string joint_name(const urdf_robot& robot, int j) { return text::printable_line(robot.joint(j).name, 80); }
std::string link_name(const urdf_robot& robot, int l) { return text::printable_line(robot.link(l).name, 80); }
std::string link_name(const urdf_robot& robot, std::size_t l) { return text::printable_line(robot.links[l].name, 80); }

std::string rounded_text(double value, int places) {
    if (!(std::abs(value) < 1e9)) return text::formatted("%.6g", value);
    std::string s = text::formatted("%.*f", places, value);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string degrees_text(double degrees) { return rounded_text(degrees, 2); }
std::string degrees_of_radians(double radians) { return degrees_text(radians * degrees_per_radian); }
std::string radians_text(double radians) { return rounded_text(radians, 6); }

}  // namespace urdf
