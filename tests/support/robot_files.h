// Robots the tests and benchmarks write for themselves: triangle meshes as STL and OBJ
// files, and the URDF of a small pan-lift-elbow arm of known geometry whose parts can be
// changed one at a time.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "mesh_files.h"  // triangle_mesh and box_mesh, defined once for every test

// A tube along x from 0 to length, of the given radius, with closed ends: sides around,
// rings along; 2 * sides * rings + 2 * sides triangles. The radius swells by a tenth
// toward the middle, so that no two rings are alike.
triangle_mesh tube_mesh(int sides, int rings, double radius, double length);

void write_binary_stl(const std::filesystem::path& path, const triangle_mesh& mesh);
// A COLLADA document of the mesh, its coordinates in units of unit_meter metres, with
// up_axis ("Z_UP", "Y_UP") as its asset says; with two cameras of one id and one node
// name, as some exporters write them.
std::string collada_text(const triangle_mesh& mesh, double unit_meter, const std::string& up_axis,
                         bool duplicate_cameras = false);
void write_obj(const std::filesystem::path& path, const triangle_mesh& mesh);
void write_text(const std::filesystem::path& path, const std::string& text);

// The test arm, in metres: a base box (0.2 x 0.16 x 0.09); a turret box on joint pan (about z, at 0.1); an
// upper arm box on joint lift (about y at 0.2 above the turret's frame), 0.3 long and
// tilted 30 degrees up at 0; a forearm on joint elbow (about -y at the upper arm's end)
// of a mesh file (a box 250 x 30 x 30 mm along the forearm's x, in millimetres with a
// scale of 0.001) and a box hand. Each field is URDF text, changed by the tests that
// need another arm.
struct test_arm {
    std::string robot_name = "test_arm";
    std::string pan_limits = "lower=\"-3\" upper=\"3\"";
    std::string shoulder_origin = "0 0 0.2";
    std::string shoulder_axis = "0 1 0";
    std::string lift_limits = "lower=\"-2\" upper=\"2\"";
    std::string elbow_type = "revolute";
    std::string elbow_origin = "0.259807621135332 0 0.15";  // 0.3 along the upper arm
    std::string elbow_axis = "0 -1 0";
    std::string forearm_mesh = "meshes/fore.stl";
    std::string forearm_scale = "0.001 0.001 0.001";
    std::string turret_collision;   // collision elements of the turret, if any
    std::string upper_collision;    // likewise for the upper arm
    std::string forearm_collision;  // and the forearm
    std::string extra;              // more links and joints
};

constexpr double test_arm_upper_length = 0.3;
constexpr double test_arm_tilt_degrees = 30;  // of the upper arm at 0, above the horizontal

std::string urdf_text(const test_arm& arm);

// Writes arm.urdf and the forearm mesh (as binary STL, at meshes/fore.stl) into folder.
void write_test_arm(const std::filesystem::path& folder, const test_arm& arm = {});

// The forearm mesh, in millimetres.
triangle_mesh test_arm_forearm();
