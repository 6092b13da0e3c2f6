// Choosing the arm's joints in the robot's tree, and the geometry of the mapping.
#include "urdf/arm_mapping.h"

#include <cmath>
#include <cstdio>

#include "text/printable_line.h"
#include "urdf/arm_joints.h"
#include "urdf/robot_tree.h"
#include "view/view_geometry.h"

namespace urdf {

using namespace geometry;
using namespace mesh;
using namespace text;

namespace {

// The second joint's two candidate turns count as equal within this (radians): a robot
// whose upper arm stands exactly upright at 0 then turns the positive way, not whichever
// way rounding favours.
constexpr double tie_radians = 1e-9;
// Axes nearer than this share of the distance between the joints' origins lie on one line.
constexpr double zero_distance_share = 1e-9;

bool find_named(const urdf_robot& robot, const std::vector<std::string>& names, std::array<int, 3>& joints,
                std::string& why) {
    const char* roles[] = {"the base", "joint 1", "joint 2"};
    for (std::size_t k = 0; k < 3; ++k) {
        joints[k] = -1;
        for (std::size_t j = 0; j < robot.joints.size(); ++j)
            if (robot.joints[j].name == names[k]) joints[k] = static_cast<int>(j);
        if (joints[k] < 0) {
            why = "--joints: the robot has no joint named " + printable_line(names[k], 80);
            return false;
        }
        if (!turns(robot.joint(joints[k]))) {
            why = "--joints: joint " + printable_line(names[k], 80) + ", for " + roles[k] +
                  ", is not revolute or continuous: the viewer's joints turn";
            return false;
        }
        if (const std::string& leader = robot.joint(joints[k]).mimics; !leader.empty()) {
            why = "--joints: joint " + printable_line(names[k], 80) + ", for " + roles[k] + ", follows joint " +
                  printable_line(leader, 80) + " (<mimic>): name the joint it follows, which the viewer turns";
            return false;
        }
    }
    for (std::size_t k = 0; k < 2; ++k)
        if (!is_above(robot, joints[k], joints[k + 1])) {
            why = "--joints: joint " + printable_line(names[k + 1], 80) + " is not below joint " +
                  printable_line(names[k], 80) +
                  ": the base, joint 1 and joint 2 must lie on one path from the root, in that order";
            return false;
        }
    return true;
}

}  // namespace

bool choose_joints(const urdf_robot& robot, const std::vector<std::string>& names, std::array<int, 3>& joints,
                   std::string& why) {
    return names.empty() ? choose_arm_by_axes(robot, joints, why) : find_named(robot, names, joints, why);
}

namespace {

// The three joints' axes and points in the root frame, at rest.
struct joint_lines {
    std::array<vec3, 3> point{}, axis{};
    std::array<std::string, 3> name;  // base, shoulder, elbow
};

bool lines_of(const urdf_robot& robot, const std::array<int, 3>& joints, joint_lines& lines, std::string& why) {
    const char* roles[] = {"base", "shoulder", "elbow"};
    std::vector<affine_map> rest = link_frames(robot, -1, 0);
    for (std::size_t k = 0; k < 3; ++k) {
        affine_map frame = joint_frame(robot, rest, joints[k]);
        lines.point[k] = frame.translation();
        lines.axis[k] = direction_in(frame, robot.joint(joints[k]).axis);
        lines.name[k] = joint_name(robot, joints[k]);
        if (lines.axis[k] == vec3::Zero()) {
            why = std::string("the ") + roles[k] + " joint " + lines.name[k] +
                  " has no axis direction (its axis is 0 0 0)";
            return false;
        }
    }
    return true;
}

// The viewer's joints: the shoulder square to the base, the elbow parallel to the shoulder.
bool axes_match_the_viewers(const joint_lines& lines, std::string& why) {
    const auto& [base, shoulder, elbow] = lines.name;
    double off_right = off_right_angle(lines.axis[0], lines.axis[1]);
    if (off_right > axis_tolerance_degrees) {
        why = "the shoulder axis (" + shoulder + ") is " + degrees_text(off_right) +
              " degrees from a right angle to the base axis (" + base +
              "); the viewer's joints need it within 1 degree";
        return false;
    }
    double off_line = off_parallel(lines.axis[1], lines.axis[2]);
    if (off_line > axis_tolerance_degrees) {
        why = "the elbow axis (" + elbow + ") is " + degrees_text(off_line) +
              " degrees from parallel to the shoulder axis (" + shoulder +
              "); the viewer's joints need it within 1 degree";
        return false;
    }
    return true;
}

// Turning the shoulder by t takes arm to arm cos t + (axis x arm) sin t; its part along
// the base axis is a cos t + b sin t, which is 0 at atan2(-a, b) and half a turn on. Of
// the two, the smaller turn; of a tie, the positive one.
double level_turn(const vec3& base_axis, const vec3& shoulder_axis, const vec3& arm) {
    double a = base_axis.dot(arm), b = base_axis.dot(shoulder_axis.cross(arm));
    double t = std::atan2(-a, b);
    double other = t > 0 ? t - pi : t + pi;
    if (std::fabs(std::fabs(t) - std::fabs(other)) <= tie_radians)
        t = std::fmax(t, other);
    else if (std::fabs(other) < std::fabs(t))
        t = other;
    return t;
}

// The model's frame: z up the base axis, x along the upper arm as shown, the origin on the
// shoulder axis nearest the base axis (the axes are far from parallel).
void place_model_frame(const joint_lines& lines, const vec3& arm, arm_mapping& m) {
    const auto& point = lines.point;
    const auto& axis = lines.axis;
    double t = m.reference_angle;
    m.z = axis[0][2] >= 0 ? axis[0] : -axis[0];
    vec3 arm_shown = std::cos(t) * arm + std::sin(t) * axis[1].cross(arm);
    m.x = unit(arm_shown - arm_shown.dot(m.z) * m.z);
    m.y = m.z.cross(m.x);

    vec3 w = point[1] - point[0];
    double c = axis[0].dot(axis[1]), d = axis[0].dot(w), e = axis[1].dot(w);
    double along_shoulder = (c * d - e) / (1 - c * c);
    double along_base = (d - c * e) / (1 - c * c);
    m.origin = point[1] + along_shoulder * axis[1];
    m.shoulder_miss = (m.origin - (point[0] + along_base * axis[0])).norm();
}

}  // namespace

bool map_arm(const urdf_robot& robot, const std::array<int, 3>& chosen, arm_mapping& m, std::string& why) {
    const std::array<int, 3> joints = chosen;  // chosen may be m's own
    m = arm_mapping{};
    m.joints = joints;
    joint_lines lines;
    if (!lines_of(robot, joints, lines, why) || !axes_match_the_viewers(lines, why)) return false;
    const auto& point = lines.point;
    const auto& axis = lines.axis;

    // The upper arm: from the shoulder axis to the elbow joint's origin, square to the shoulder axis.
    vec3 reach = point[2] - point[1];
    vec3 arm = reach - reach.dot(axis[1]) * axis[1];
    m.upper_arm = arm.norm();
    if (!(m.upper_arm > zero_distance_share * reach.norm()) || !(m.upper_arm > 0)) {
        why = "the elbow axis (" + lines.name[2] + ") lies on the shoulder axis (" + lines.name[1] +
              "): there is no distance between them for the upper arm";
        return false;
    }
    m.reference_angle = level_turn(axis[0], axis[1], arm);
    place_model_frame(lines, arm, m);

    m.scale = joint2_pivot_x / m.upper_arm;
    if (!std::isfinite(m.scale)) {
        why =
            "the upper arm, from " + lines.name[1] + " to " + lines.name[2] + ", is too short to scale to the viewer's";
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        const vec3& row = k == 0 ? m.x : k == 1 ? m.y : m.z;
        for (int i = 0; i < 3; ++i) m.to_model.linear()(k, i) = m.scale * row[i];
        m.to_model.translation()(k) = -m.scale * row.dot(m.origin);
    }

    // The viewer turns the base about +z and its joints about -y.
    vec3 elbow_axis_shown = rotation_about(axis[1], m.reference_angle) * axis[2];
    m.same_direction = {axis[0][2] >= 0, axis[1].dot(m.y) < 0, elbow_axis_shown.dot(m.y) < 0};

    m.link_frames = link_frames(robot, joints[1], m.reference_angle);
    m.object_of_link.assign(robot.links.size(), 0);
    for (std::size_t l = 1; l < robot.links.size(); ++l) {
        int j = robot.links[l].parent_joint;
        m.object_of_link[l] = j == joints[1]   ? 1
                              : j == joints[2] ? 2
                                               : entry(m.object_of_link, robot.joint(j).parent_link);
    }
    return true;
}

}  // namespace urdf
