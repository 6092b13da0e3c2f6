// The rule's walk goes down the tree once, carrying along each path the joints chosen so
// far; where a path completes an arm it stops. Closest joints, for a refusal, are the
// three on one path whose axes are nearest the viewer's, the worse of their two angles
// the measure.
#include "urdf/arm_joints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/name_list.h"
#include "text/printable_line.h"
#include "urdf/arm_mapping.h"
#include "urdf/robot_tree.h"

namespace urdf {

using namespace geometry;
using namespace mesh;
using namespace text;

namespace {

// Axes nearer than this share of the distance between the joints' origins lie on one line.
constexpr double zero_distance_share = 1e-9;
// Turning joints on one path that the search for the closest three looks at: far more
// than any arm has, and a bound on what a long chain costs.
constexpr std::size_t closest_search_depth = 32;
constexpr std::size_t options_shown = 4;       // --joints lines in a refusal
constexpr double no_upper_arm_penalty = 1000;  // degrees: more than any two angles

// Each joint's origin and unit axis in the root frame, all joints at 0; a zero axis stays 0.
struct joint_line {
    vec3 point = vec3::Zero(), axis = vec3::Zero();
};

std::vector<joint_line> joint_lines(const urdf_robot& robot) {
    const std::vector<affine_map> rest = link_frames(robot);
    std::vector<joint_line> lines(robot.joints.size());
    for (std::size_t j = 0; j < robot.joints.size(); ++j) {
        affine_map frame = joint_frame(robot, rest, static_cast<int>(j));
        lines[j] = {frame.translation(), direction_in(frame, robot.joints[j].axis)};
    }
    return lines;
}

// Whether the second joint's origin lies away from the first joint's axis.
bool apart(const joint_line& first, const joint_line& second) {
    vec3 reach = second.point - first.point;
    vec3 across = reach - reach.dot(first.axis) * first.axis;
    return across.norm() > zero_distance_share * reach.norm() && across.norm() > 0;
}

bool usable(const std::vector<joint_line>& lines, const urdf_robot& robot, int joint) {
    return turns_by_itself(robot.joint(joint)) && entry(lines, joint).axis != vec3::Zero();
}

std::string joints_option(const urdf_robot& robot, const std::array<int, 3>& j) {
    return "--joints " + joint_name(robot, j[0]) + "," + joint_name(robot, j[1]) + "," + joint_name(robot, j[2]);
}

// The link where the paths from the root to two links part.
int parting_link(const urdf_robot& robot, int a, int b) {
    std::vector<int> pa = links_down_to(robot, a), pb = links_down_to(robot, b);
    std::size_t k = 0;
    while (k + 1 < pa.size() && k + 1 < pb.size() && pa[k + 1] == pb[k + 1]) ++k;
    return pa[k];
}

// Whether a link has a turning joint anywhere below it, for each link.
std::vector<bool> turning_below(const urdf_robot& robot) {
    std::vector<bool> below(robot.links.size(), false);
    for (std::size_t l = robot.links.size(); l-- > 1;) {
        const urdf_joint& joint = robot.joint(robot.links[l].parent_joint);
        if (turns_by_itself(joint) || below[l]) entry(below, joint.parent_link) = true;
    }
    return below;
}

// The arms part where the paths to their last joints do: arms that share a base and a
// shoulder part below the shoulder, not at the base.
std::string several_arms(const urdf_robot& robot, const std::vector<std::array<int, 3>>& arms) {
    int parting = robot.joint(arms[0][2]).parent_link;
    for (const auto& arm : arms) parting = parting_link(robot, parting, robot.joint(arm[2]).parent_link);
    const std::vector<bool> below = turning_below(robot);
    std::vector<std::string> branches;
    for (int j : robot.link(parting).child_joints) {
        const urdf_joint& joint = robot.joint(j);
        if (turns_by_itself(joint) || entry(below, joint.child_link)) branches.push_back(joint_name(robot, j));
    }
    std::string options;
    for (std::size_t k = 0; k < arms.size() && k < options_shown; ++k)
        options += (k == 0 ? "" : " or ") + joints_option(robot, arms[k]);
    if (arms.size() > options_shown) options += " (and " + std::to_string(arms.size() - options_shown) + " more)";
    return "the robot branches at link " + link_name(robot, parting) + " into " + std::to_string(branches.size()) +
           " branches (joints " + name_list(branches) + " lead on), " + std::to_string(arms.size()) +
           " of them with an arm like the viewer's: name one with " + options +
           ", and --arm-only leaves the others out";
}

// Every arm like the viewer's: on each path from the root, the first usable turning joint,
// the next square to it, and the next parallel to that and off its axis. What lies below
// an arm's third joint is its hand, and is not searched. In tree order.
std::vector<std::array<int, 3>> arms_like_the_viewers(const urdf_robot& robot, const std::vector<joint_line>& lines) {
    struct pending {
        int link;
        std::array<int, 3> chosen;  // -1 where not yet chosen
    };
    std::vector<std::array<int, 3>> arms;
    std::vector<pending> stack{{0, {-1, -1, -1}}};
    while (!stack.empty()) {
        pending p = stack.back();
        stack.pop_back();
        const auto& children = robot.link(p.link).child_joints;
        for (auto c = children.rbegin(); c != children.rend(); ++c) {
            int j = *c;
            std::array<int, 3> chosen = p.chosen;
            if (usable(lines, robot, j)) {
                const joint_line& line = entry(lines, j);
                if (chosen[0] < 0) {
                    chosen[0] = j;
                } else if (chosen[1] < 0) {
                    if (off_right_angle(entry(lines, chosen[0]).axis, line.axis) <= axis_tolerance_degrees)
                        chosen[1] = j;
                } else if (off_parallel(entry(lines, chosen[1]).axis, line.axis) <= axis_tolerance_degrees &&
                           apart(entry(lines, chosen[1]), line)) {
                    chosen[2] = j;
                    arms.push_back(chosen);
                    continue;  // an arm: what lies below it is its hand
                }
            }
            stack.push_back({robot.joint(j).child_link, chosen});
        }
    }
    std::sort(arms.begin(), arms.end());  // joints are numbered in tree order
    return arms;
}

// Three turning joints on one path, as close to an arm like the viewer's as any.
struct closest_three {
    std::array<int, 3> joints{-1, -1, -1};
    double score = HUGE_VAL;  // the worse of the two angles, in degrees; lower is closer
};

// What a walk of every path finds where no arm is like the viewer's.
struct turning_paths {
    std::vector<int> longest;  // the most turning joints on one path from the root
    closest_three closest;
};

double arm_score(const joint_line& base, const joint_line& shoulder, const joint_line& elbow) {
    // Three with no upper arm come last, whatever their angles.
    return std::max(off_right_angle(base.axis, shoulder.axis), off_parallel(shoulder.axis, elbow.axis)) +
           (apart(shoulder, elbow) ? 0 : no_upper_arm_penalty);
}

// Every pair of turning joints above the elbow on its path, as its base and shoulder.
void try_as_elbow(const std::vector<joint_line>& lines, const std::vector<int>& path, int elbow,
                  closest_three& closest) {
    if (path.size() >= closest_search_depth) return;
    for (std::size_t a = 0; a < path.size(); ++a)
        for (std::size_t b = a + 1; b < path.size(); ++b) {
            double score = arm_score(entry(lines, path[a]), entry(lines, path[b]), entry(lines, elbow));
            if (score < closest.score) closest = {{path[a], path[b], elbow}, score};
        }
}

turning_paths walk_turning_paths(const urdf_robot& robot, const std::vector<joint_line>& lines) {
    struct step {
        int link;
        std::size_t depth;  // of the turning joints above it on its path
    };
    turning_paths found;
    std::vector<int> path;  // turning joints from the root to the link being entered
    std::vector<step> walk{{0, 0}};
    while (!walk.empty()) {
        step s = walk.back();
        walk.pop_back();
        path.resize(s.depth);
        int j = robot.link(s.link).parent_joint;
        if (j >= 0 && usable(lines, robot, j)) {
            try_as_elbow(lines, path, j, found.closest);
            path.push_back(j);
        }
        if (path.size() > found.longest.size()) found.longest = path;
        const auto& children = robot.link(s.link).child_joints;
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            walk.push_back({robot.joint(*c).child_link, path.size()});
    }
    return found;
}

std::string too_few_turning_joints(const urdf_robot& robot, const std::vector<int>& longest) {
    std::vector<std::string> names;
    for (int k : longest) names.push_back(joint_name(robot, k));
    return "the robot has " + std::to_string(longest.size()) + " revolute or continuous joint" +
           (longest.size() == 1 ? "" : "s") + " on its chain from the root" +
           (longest.empty() ? "" : " (" + name_list(names) + ")") +
           "; the viewer's arm needs three: a base, a shoulder and an elbow";
}

std::string closest_arm(const urdf_robot& robot, const std::vector<joint_line>& lines,
                        const std::array<int, 3>& closest) {
    const joint_line &base = entry(lines, closest[0]), &shoulder = entry(lines, closest[1]),
                     &elbow = entry(lines, closest[2]);
    return "no three of the robot's turning joints make an arm like the viewer's (a base; then a joint within 1 degree "
           "of a right angle to it; then one within 1 degree of parallel to that, away from its axis): the closest "
           "are " +
           joint_name(robot, closest[0]) + ", " + joint_name(robot, closest[1]) + " and " +
           joint_name(robot, closest[2]) + ", " + degrees_text(off_right_angle(base.axis, shoulder.axis)) +
           " degrees from a right angle and " + degrees_text(off_parallel(shoulder.axis, elbow.axis)) +
           " from parallel" + (apart(shoulder, elbow) ? "" : ", the third on the second's axis") + ": " +
           joints_option(robot, closest);
}

// Where no arm is like the viewer's, why: the closest three turning joints on one path,
// or, with fewer than three, the most turning joints any path has.
std::string no_arm(const urdf_robot& robot, const std::vector<joint_line>& lines) {
    const turning_paths found = walk_turning_paths(robot, lines);
    if (found.closest.joints[0] < 0) return too_few_turning_joints(robot, found.longest);
    return closest_arm(robot, lines, found.closest.joints);
}

}  // namespace

bool choose_arm_by_axes(const urdf_robot& robot, std::array<int, 3>& joints, std::string& why) {
    const std::vector<joint_line> lines = joint_lines(robot);
    std::vector<std::array<int, 3>> arms = arms_like_the_viewers(robot, lines);
    if (arms.size() == 1) {
        joints = arms[0];
        return true;
    }
    why = arms.empty() ? no_arm(robot, lines) : several_arms(robot, arms);
    return false;
}

std::vector<held_joint> held_joints(const urdf_robot& robot, const std::array<int, 3>& joints) {
    std::vector<held_joint> held;
    const char* where = "between joint 1 and joint 2";
    for (int j = joint_above(robot, joints[2]); j >= 0; j = joint_above(robot, j)) {
        if (j == joints[1]) {
            where = "between the base and joint 1";
        } else if (j == joints[0]) {
            where = "before the base";
        } else if (turns(robot.joint(j))) {
            held.push_back({j, where});
        }
    }
    std::reverse(held.begin(), held.end());
    return held;
}

namespace {

// For each link, whether every moving joint on its path from the root lies on the arm's
// chain (above joint 1).
std::vector<bool> on_the_chain(const urdf_robot& robot, const std::array<int, 3>& joints) {
    std::vector<bool> chain_joint(robot.joints.size(), false);
    for (int j = joint_above(robot, joints[1]); j >= 0; j = joint_above(robot, j)) entry(chain_joint, j) = true;
    std::vector<bool> kept(robot.links.size(), true);
    for (std::size_t l = 1; l < robot.links.size(); ++l) {
        int j = robot.links[l].parent_joint;
        const urdf_joint& joint = robot.joint(j);
        bool moves = joint.type != urdf_joint::kind::fixed;
        kept[l] = entry(kept, joint.parent_link) && (!moves || entry(chain_joint, j));
    }
    return kept;
}

}  // namespace

std::vector<int> branches_off_the_arm(const urdf_robot& robot, const std::array<int, 3>& joints,
                                      const std::vector<int>& object_of_link) {
    const std::vector<bool> kept = on_the_chain(robot, joints);
    std::vector<int> branches;
    for (std::size_t l = 1; l < robot.links.size(); ++l) {
        const urdf_joint& joint = robot.joint(robot.links[l].parent_joint);
        if (object_of_link[l] == 0 && !kept[l] && entry(kept, joint.parent_link))
            branches.push_back(robot.links[l].parent_joint);
    }
    return branches;
}

std::vector<int> leave_out_branches(const urdf_robot& robot, const std::array<int, 3>& joints,
                                    std::vector<int>& object_of_link) {
    std::vector<int> branches = branches_off_the_arm(robot, joints, object_of_link);
    const std::vector<bool> kept = on_the_chain(robot, joints);
    for (std::size_t l = 0; l < robot.links.size(); ++l)
        if (object_of_link[l] == 0 && !kept[l]) object_of_link[l] = -1;
    return branches;
}

}  // namespace urdf
