// Triangle meshes the tests make and write in the formats modelling tools use: boxes and
// prisms, solids of revolution and extrusions, and parts shaped like those of a real arm.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/vec3.h"

using mesh_point = std::array<double, 3>;

// A mesh as triangles over shared corners, counter-clockwise seen from outside.
struct triangle_mesh {
    std::vector<mesh_point> corners;
    std::vector<std::array<int, 3>> faces;
};

// The mesh's corners as the toolkit's vectors.
std::vector<geometry::vec3> corners_as_vectors(const triangle_mesh& mesh);

triangle_mesh box_mesh(const mesh_point& low, const mesh_point& high);

// An n-sided prism along z from 0 to height, every side split into two triangles and
// each end fanned from its first corner.
triangle_mesh prism_mesh(int n, double radius, double height);

// The same prism with each end fanned from a corner at its centre.
triangle_mesh centre_fanned_prism(int n, double radius, double height);

// A profile of (radius, z) points, from the axis to the axis, turned about z in the given
// number of segments.
triangle_mesh revolved(const std::vector<std::array<double, 2>>& profile, int segments);

// An outline in the xy plane (counter-clockwise, any simple polygon) raised from z = 0 to
// thickness.
triangle_mesh extruded(const std::vector<std::array<double, 2>>& outline, double thickness);

// Parts shaped like those of a real arm, some thousands of triangles each, in millimetres.
triangle_mesh l_bracket();             // a bent plate with a rounded corner
triangle_mesh flanged_cylinder();      // a tube with a wide flange at one end
triangle_mesh tapered_link();          // a flat link narrowing to a rounded end
triangle_mesh motor_housing();         // a can with a thin shaft out of one end
triangle_mesh t_bracket();             // a bar across a stem, the inside corners rounded
triangle_mesh pedestal_with_turret();  // a round pedestal, a box turret on it off its axis
triangle_mesh flanged_motor();         // a can on a wide flange, a shaft out of its top

// The mesh moved, then with every triangle's corners in the order given.
triangle_mesh moved(triangle_mesh mesh, const mesh_point& by);
triangle_mesh scaled(triangle_mesh mesh, double factor);  // about the origin

std::string as_obj(const triangle_mesh& mesh, const std::string& object_name = "");
std::string as_stl(const triangle_mesh& mesh);         // ASCII
std::string as_binary_stl(const triangle_mesh& mesh);  // binary, each triangle with its own corners
std::string as_ply(const triangle_mesh& mesh);         // ASCII
