// A URDF robot as plain values: its links with their visual and collision shapes, and
// the joints between them, read from the file with urdfdom. Everything after reading
// works on these values only, so urdfdom's types stay in urdf_robot.cpp.
#pragma once

#include <string>
#include <vector>

#include "mesh/mesh_placement.h"
#include "xacro/expand.h"

namespace urdf {

using geometry::vec3;
using mesh::affine_map;

// One visual or collision shape of a link.
struct urdf_shape {
    enum class kind {
        mesh,
        box,
        cylinder,
        sphere
    };
    kind shape = kind::box;
    affine_map origin = affine_map::Identity();  // the shape's frame in its link's frame (rigid)
    std::string file;                            // mesh: the file name as the URDF writes it
    vec3 scale{1, 1, 1};                         // mesh: its scale along x, y, z
    vec3 size = vec3::Zero();                    // box: its sizes along x, y, z
    double radius = 0;                           // cylinder, sphere
    double length = 0;                           // cylinder: along its z, centred on its origin
};

struct urdf_link {
    std::string name;
    std::vector<urdf_shape> visuals;
    std::vector<urdf_shape> collisions;
    int parent_joint = -1;          // index into the robot's joints; -1 for the root
    std::vector<int> child_joints;  // likewise, in urdfdom's order (by joint name)
};

struct urdf_joint {
    enum class kind {
        revolute,
        continuous,
        prismatic,
        fixed,
        floating,
        planar
    };
    std::string name;
    kind type = kind::fixed;
    int parent_link = -1;  // indices into the robot's links
    int child_link = -1;
    affine_map origin = affine_map::Identity();  // the joint's frame in its parent link's frame (rigid)
    vec3 axis{1, 0, 0};    // in the joint's frame, its largest component made 1 (or 0 0 0 as written)
    bool limited = false;  // revolute and prismatic joints: lower and upper apply
    double lower = 0, upper = 0;
    std::string mimics;  // the joint this one follows (<mimic joint="...">), or ""
};

inline bool turns(const urdf_joint& j) {
    return j.type == urdf_joint::kind::revolute || j.type == urdf_joint::kind::continuous;
}

// A joint that follows another (a balancing cylinder's, a gripper's second finger) is
// passive: it is never one the user turns.
inline bool turns_by_itself(const urdf_joint& j) { return turns(j) && j.mimics.empty(); }

struct urdf_robot {
    std::string name;
    std::vector<urdf_link> links;  // the root first, then the tree depth first
    std::vector<urdf_joint> joints;

    // By the tree's own indices, which the links and joints hold as ints.
    const urdf_link& link(int l) const { return links[static_cast<std::size_t>(l)]; }
    const urdf_joint& joint(int j) const { return joints[static_cast<std::size_t>(j)]; }
};

// Reads and parses path; a file that uses xacro is expanded first with xacro_options, and
// files_read gets every file the expansion read (its includes and YAML documents).
// Otherwise why holds one line: cannot_open, the system's reason; refused, malformed XML
// (with the parser's message and place), what stopped the xacro expansion (its place, then
// the chain of includes and macro calls that led there, a line each), what urdfdom finds
// wrong, or a number that is not finite.
enum class urdf_read {
    read,
    cannot_open,
    refused
};
urdf_read read_urdf(const std::string& path, const xacro::expansion_options& xacro_options, urdf_robot& robot,
                    std::string& why, std::vector<std::string>& files_read);

}  // namespace urdf
